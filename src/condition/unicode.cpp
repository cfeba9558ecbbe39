/*
 * Decodes, upper-cases and trims UTF-8 text for the condition scanners. Everything here reads
 * characters through decodeRune, whose length of at least 1 keeps the loops advancing on malformed
 * input.
 */
#include "condition/unicode.hpp"

namespace condition {

base::Rune decodeRune(std::string_view s, size_t i) {
  base::Rune r = base::decodeUTF8(s, i);
  if (r.len == 0) return {0xFFFD, 1};
  return {r.cp, r.len};
}

std::optional<std::string> upperIfASCII(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    base::Rune r = decodeRune(s, i);
    i += r.len;
    if (r.cp < 0x80) {
      out.push_back(base::asciiUpper(static_cast<char>(r.cp)));
    } else if (r.cp == 0x0131) {  // dotless i
      // Two input bytes become one, so the result can be shorter than the input.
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
    base::Rune r = decodeRune(s, begin);
    if (!isSpace(r.cp) || (r.cp == 0xFFFD && r.len == 1)) break;
    begin += r.len;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last character.
    size_t start = end - 1;
    // Passes over at most three continuation bytes, the most a UTF-8 character has. For E3 80 80
    // (U+3000) it stops at E3.
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
      --start;
    base::Rune r = decodeRune(s, start);
    // The decoded character must end exactly at `end`. Otherwise the last byte is stray and counts
    // as U+FFFD, which is not white space, so trimming stops there.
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
