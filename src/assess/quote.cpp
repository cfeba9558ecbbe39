/*
 * Turns arbitrary bytes into a double-quoted, printable text. The input is decoded one UTF-8
 * sequence at a time: printable characters are copied as they are, the others become backslash
 * escapes, and bytes that are not valid UTF-8 are written out singly in hex. Bad input therefore
 * never makes quoting fail.
 */
#include "assess/quote.hpp"

#include <cstdint>

namespace assess {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Decodes the UTF-8 sequence at s[i]; returns its length, or 0 when invalid.
size_t decodeRune(std::string_view s, size_t i, char32_t& r) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  // The bounds check comes first, so a sequence cut off by the end of the text is invalid rather
  // than read past the end.
  auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  unsigned char c = b(i);
  if (c < 0x80) {
    r = c;
    return 1;
  }
  // Lead bytes 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
  // have a one-byte form. Example: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
  if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
    r = char32_t(c & 0x1F) << 6 | (b(i + 1) & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
    r = char32_t(c & 0x0F) << 12 | char32_t(b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
    // Refuses overlong forms (E0 80 80 would decode to 0) and the UTF-16 surrogates.
    if (r < 0x800 || (r >= 0xD800 && r <= 0xDFFF)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    r = char32_t(c & 0x07) << 18 | char32_t(b(i + 1) & 0x3F) << 12 |
        char32_t(b(i + 2) & 0x3F) << 6 | (b(i + 3) & 0x3F);
    // F4 also starts sequences above the last code point: F4 90 80 80 would be 0x110000.
    if (r < 0x10000 || r > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

struct Range {
  char32_t lo, hi;
};

// Characters outside letters, marks, numbers, punctuation and symbols (other
// than the blank): controls, space and line separators, format characters,
// private use and non-characters.
constexpr Range kNotPrinted[] = {
    {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
    {0xE000, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
};

bool printable(char32_t r) {
  if ((r & 0xFFFE) == 0xFFFE) return false;  // U+xxFFFE and U+xxFFFF
  for (const auto& g : kNotPrinted) {
    if (r >= g.lo && r <= g.hi) return false;
  }
  return true;
}

// Writes the highest digit first, padded with zeros to `digits`: 0x1F with 4 digits gives "001f".
void appendHex(std::string& out, uint32_t v, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out.push_back(kHex[(v >> shift) & 0xF]);
}

}  // namespace

std::string quoteText(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    char32_t r = 0;
    size_t n = decodeRune(s, i, r);
    if (n == 0) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[i]), 2);
      // Skips just the one bad byte, so that valid text right after it survives: E2 82 41 becomes
      // \xe2\x82A.
      ++i;
      continue;
    }
    switch (r) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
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
      case '\v':
        out += "\\v";
        break;
      default:
        if (printable(r)) {
          out.append(s.substr(i, n));
        } else if (r < 0x20 || r == 0x7F) {
          out += "\\x";
          appendHex(out, uint32_t(r), 2);
        } else if (r < 0x10000) {
          out += "\\u";
          appendHex(out, uint32_t(r), 4);
        } else {
          out += "\\U";
          appendHex(out, uint32_t(r), 8);
        }
    }
    i += n;
  }
  out.push_back('"');
  return out;
}

}  // namespace assess
