// An estate document decoded for a test: a refusal fails the test with the
// reader's text and gives an empty estate.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "estate/document_json.hpp"

namespace support {

inline estate::Estate decodedEstate(const std::string& text) {
  auto d = estate::decodeEstate(text);
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().text);
  return d ? *d : estate::Estate{};
}

}  // namespace support
