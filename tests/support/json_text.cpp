/*
 * Escapes a text byte by byte: the quote, the backslash and bytes below 0x20 become escape
 * sequences, and the rest is copied, so UTF-8 letters pass through as they are.
 */
#include "support/json_text.hpp"

#include <cstdio>

namespace support {

std::string jsonQuote(const std::string& s) {
  std::string out = "\"";
  out.reserve(s.size() + 2);
  // Unsigned, so that a byte such as 0xC3 does not turn negative and pass for a control character.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace support
