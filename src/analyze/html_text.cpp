#include "analyze/html_text.hpp"

#include "base/text.hpp"

namespace analyze {

namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

// The characters that set or change the direction of the text after them:
// embeddings, overrides, isolates and marks. A name holding one could show
// "exe.evil" as something else.
bool bidiControl(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
         cp == 0x200F || cp == 0x061C;
}

}  // namespace

void appendEscaped(std::string& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      base::Rune r = base::decodeUTF8(s, i);
      // C1 controls are as out of place in a page as C0 ones.
      if (r.len == 0 || (r.cp >= 0x80 && r.cp < 0xA0)) {
        out.append(kReplacement);
        i += r.len == 0 ? 1 : r.len;
      } else if (bidiControl(r.cp)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out.append("[U+");
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(r.cp >> shift) & 15]);
        out.append("]");
        i += r.len;
      } else {
        out.append(s.substr(i, r.len));
        i += r.len;
      }
      continue;
    }
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      case '\t':
      case '\n':
      case '\r':
        out.push_back(char(c));
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out.append(kReplacement);
        } else {
          out.push_back(char(c));
        }
    }
    ++i;
  }
}

void appendIsolated(std::string& out, std::string_view s) {
  out.append("\xe2\x81\xa8");  // U+2068 FIRST STRONG ISOLATE
  appendEscaped(out, s);
  out.append("\xe2\x81\xa9");  // U+2069 POP DIRECTIONAL ISOLATE
}

std::string escapeHTML(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  appendEscaped(out, s);
  return out;
}

std::string cutText(std::string_view s, size_t maxChars) {
  const std::string_view cut = base::cutChars(s, maxChars);
  if (cut.size() == s.size()) return std::string(s);
  std::string out(cut);
  out.append("\xe2\x80\xa6");  // …
  return out;
}

void appendCell(std::string& page, std::string_view s, size_t maxChars) {
  // Each text in an element of its own that isolates its direction: a
  // right-to-left text does not carry what follows it in the cell.
  const size_t n = base::charCount(s);
  page += "<bdi>";
  if (n <= maxChars) {
    appendEscaped(page, s);
    page += "</bdi>";
    return;
  }
  appendEscaped(page, cutText(s, maxChars));
  page += "</bdi> <span class=\"more\">(" + num(n) + " characters)</span>";
}

}  // namespace analyze
