// A text as a JSON string literal, for the estates and API requests the tests
// write by hand.
#pragma once

#include <string>

namespace support {

// A JSON string literal of a text (quotes and escapes).
std::string jsonQuote(const std::string& text);

}  // namespace support
