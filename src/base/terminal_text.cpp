#include "base/terminal_text.hpp"

#include "base/text.hpp"

namespace base {

std::string terminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
      ++i;
      continue;
    }
    if (c < 0x80) {
      // A control character (never a quote or a backslash, which print).
      if (std::string_view e = shortEscape(c); !e.empty()) {
        out += e;
      } else {
        out += "\\x";  // other C0 characters and DEL
        appendHex(out, c, 2);
      }
      ++i;
      continue;
    }
    Rune r = decodeUTF8(text, i);
    if (r.len == 0) {
      out += "\\x";
      appendHex(out, c, 2);
      ++i;
    } else if (r.cp <= 0x9F) {
      out += "\\u00";
      appendHex(out, r.cp, 2);
      i += r.len;
    } else {
      out.append(text.substr(i, r.len));
      i += r.len;
    }
  }
  return out;
}

}  // namespace base
