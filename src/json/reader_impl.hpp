// The parser behind json::Reader and json::Value: simdjson's On-Demand API.
// Only the json library's own sources include this.
#pragma once

#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.hpp"

namespace json {

static_assert(kPadding >= simdjson::SIMDJSON_PADDING);
static_assert(kMaxDepth == simdjson::DEFAULT_MAX_DEPTH);

struct Parser::Impl {
  simdjson::ondemand::parser parser;
};

struct Value {
  simdjson::ondemand::value v;
};

struct Reader {
  simdjson::ondemand::parser* parser = nullptr;
  const char* end = nullptr;  // end of the text
  Strictness strictness = Strictness::Document;
  std::string scratch;  // unescaped texts, reused
  size_t depth = 0;     // objects and lists open
  // Keys of the fields being decoded, outermost first.
  std::vector<std::string_view> path;
  // The first value of the wrong type or out of range.
  std::optional<base::Error> refused;
  // Start of the part of the text not yet handed back to the system; null when
  // the text stays untouched.
  const char* keep = nullptr;
};

}  // namespace json
