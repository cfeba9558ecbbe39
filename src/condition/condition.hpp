// Alert conditions as Orion stores them: either markup (an XML condition
// document, optionally after "Core.Dynamic ") or SQL-like text. This is the one
// place that tells the two apart; the redacting rewrite of a whole condition
// and its readable form (readable.hpp) both start here.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace condition {

// The function from a literal to its replacement that the rewriting readers
// are given (redaction hands in its keyed tokens). Its results hold only
// lower-case letters, digits and one hyphen; "" maps to "".
using TokenFn = std::function<std::string(std::string_view)>;

// Where the markup of `condition` starts: after leading blanks (space, tab,
// CR, LF) and an optional "Core.Dynamic ". nullopt when no "<" stands there,
// which makes it a text condition.
std::optional<size_t> markupStart(std::string_view condition);

// Rewrites one alert condition so that every literal value becomes its token:
// the markup goes to the XML redactor (xml.hpp), plain text and the text after
// the markup to the text scanner (text.hpp). What stands before the markup is
// kept as it is.
base::Result<std::string> redactCondition(std::string_view value, const TokenFn& token);

}  // namespace condition
