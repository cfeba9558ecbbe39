#include "condition/unicode.hpp"

namespace condition {

Rune decodeRune(std::string_view s, size_t i) {
  constexpr Rune bad{0xFFFD, 1};
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  size_t len;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return bad;
  }
  if (s.size() - i < len) return bad;
  for (size_t k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return bad;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
  return {cp, len};
}

std::optional<std::string> asciiUpper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    Rune r = decodeRune(s, i);
    i += r.len;
    if (r.cp < 0x80) {
      char c = static_cast<char>(r.cp);
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    } else if (r.cp == 0x0131) {  // dotless i
      out.push_back('I');
    } else if (r.cp == 0x017F) {  // long s
      out.push_back('S');
    } else {
      return std::nullopt;
    }
  }
  return out;
}

bool isSpace(char32_t cp) {
  switch (cp) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool isBlank(std::string_view s) {
  return trimSpace(s).empty();
}

std::string_view trimSpace(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    Rune r = decodeRune(s, begin);
    if (!isSpace(r.cp) || (r.cp == 0xFFFD && r.len == 1)) break;
    begin += r.len;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last character.
    size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
      --start;
    Rune r = decodeRune(s, start);
    if (start + r.len != end) {
      r = {0xFFFD, 1};
      start = end - 1;
    }
    if (!isSpace(r.cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace condition
