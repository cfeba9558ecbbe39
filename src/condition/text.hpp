// Alert conditions: the dispatch between markup and text, and the text scanner.
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "redact/token.hpp"

namespace redact {

// Rewrites one alert condition so that every literal value becomes its token:
// markup (after leading blanks and an optional "Core.Dynamic ") goes to the XML
// redactor, plain text and the text after the markup to the text scanner.
base::Result<std::string> redactCondition(std::string_view value, const TokenFn& token);

// The scanner for SQL-like condition text: quoted literals and bare words become
// tokens; delimiters, the keywords and the four field names stay.
base::Result<std::string> redactTextCondition(std::string_view value, const TokenFn& token);

// True for a word the scanner keeps: a keyword in any case or one of the field names.
bool keptWord(std::string_view word);

}  // namespace redact
