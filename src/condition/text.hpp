// Text alert conditions: the scanner that rewrites their literals.
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "condition/condition.hpp"

namespace condition {

// The scanner for SQL-like condition text: quoted literals and bare words become
// tokens; delimiters, the keywords and the four field names stay.
base::Result<std::string> redactTextCondition(std::string_view value, const TokenFn& token);

// True for a word the scanner keeps: a keyword in any case or one of the field names.
bool keptWord(std::string_view word);

}  // namespace condition
