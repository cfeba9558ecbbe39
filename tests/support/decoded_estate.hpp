// An estate document decoded for a test: a refusal fails the test with the
// reader's text and gives an empty estate.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "estate/document_json.hpp"

namespace support {

inline estate::Estate decodedEstate(const std::string& text) {
  auto d = estate::decodeEstate(text);
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().text);
  if (!d) return {};
  return std::move(*d);  // as decoded: a copy would size every text anew
}

}  // namespace support
