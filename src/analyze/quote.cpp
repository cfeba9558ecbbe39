/*
 * Builds the quoted text in one pass, decoding a character at a time and choosing the first form
 * that fits: raw byte, short escape, the character itself, or a numeric escape as wide as its code
 * point needs.
 */
#include "analyze/quote.hpp"

#include <cstdint>

#include "base/text.hpp"

namespace analyze {
namespace {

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
  // The mask drops the plane and the lowest bit, so one test covers the last two code points of
  // every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
  if ((r & 0xFFFE) == 0xFFFE) return false;  // U+xxFFFE and U+xxFFFF
  for (const auto& g : kNotPrinted) {
    if (r >= g.lo && r <= g.hi) return false;
  }
  return true;
}

}  // namespace

std::string quoteText(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    base::Rune r = base::decodeUTF8(s, i);
    // Length zero marks an invalid sequence. Stepping over one byte keeps the loop moving and lets
    // decoding resume at the next.
    if (r.len == 0) {
      out += "\\x";
      base::appendHex(out, static_cast<unsigned char>(s[i]), 2);
      ++i;
      continue;
    }
    // Has to precede the printable test, which would let a quote or backslash through bare.
    if (std::string_view e = base::shortEscape(r.cp); !e.empty()) {
      out += e;
    } else if (printable(r.cp)) {
      out.append(s.substr(i, r.len));
    } else if (r.cp < 0x20 || r.cp == 0x7F) {
      out += "\\x";
      base::appendHex(out, uint32_t(r.cp), 2);
    } else if (r.cp < 0x10000) {
      out += "\\u";
      base::appendHex(out, uint32_t(r.cp), 4);
    } else {
      out += "\\U";
      base::appendHex(out, uint32_t(r.cp), 8);
    }
    i += r.len;
  }
  out.push_back('"');
  return out;
}

}  // namespace analyze
