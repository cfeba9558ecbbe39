/*
 * Walks UTF-8 text by byte position, with decodeUTF8 or charLen telling how far each character
 * reaches, to compare, count, cut, check and repair it; the other helpers build or trim strings
 * byte by byte. A byte that does not decode moves the position by one, so loops that go on past it
 * still end. No state is kept between calls. cutChars and trimAsciiSpace return views into their
 * argument, whose bytes must outlive the result.
 */
#include "base/text.hpp"

namespace base {

namespace {

// One character of `s` at `i`, folded as equalFold folds it, and `i` moved past
// it; a byte that does not start valid UTF-8 stands for itself, negated.
int32_t foldNext(std::string_view s, size_t& i) {
  Rune r = decodeUTF8(s, i);
  // Negative, so it can never match a code point: the lone byte 0xE9 gives -233, while U+00E9
  // gives 233.
  if (r.len == 0) return -int32_t(static_cast<unsigned char>(s[i++]));
  i += r.len;
  if (r.cp < 0x80) return asciiLower(char(r.cp));
  if (r.cp == 0x212A) return 'k';  // KELVIN SIGN
  if (r.cp == 0x017F) return 's';  // LATIN SMALL LETTER LONG S
  return int32_t(r.cp);
}

}  // namespace

void appendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC: its top 4 bits, then two groups of 6.
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::string hexUpper(const unsigned char* p, size_t n, bool colons) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (colons && i > 0) out.push_back(':');
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

// The byte lengths are not compared first, since equal texts can differ in them: the Kelvin sign
// takes three bytes, k one. Hence also a position for each side.
bool equalFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (foldNext(a, i) != foldNext(b, j)) return false;
  }
  // If only one side is used up, it is merely a prefix of the other.
  return i == a.size() && j == b.size();
}

size_t charCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += charLen(s, i)) ++n;
  return n;
}

std::string_view cutChars(std::string_view s, size_t maxChars) {
  // A character takes at least one byte, so a text of no more than maxChars bytes needs no
  // decoding.
  if (s.size() <= maxChars) return s;
  size_t i = 0, n = 0;
  while (i < s.size() && n < maxChars) {
    i += charLen(s, i);
    ++n;
  }
  return s.substr(0, i);
}

std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += sep;
    out += items[i];
  }
  return out;
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

std::string_view shortEscape(char32_t c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\v':
      return "\\v";
    default:
      return {};
  }
}

void appendHex(std::string& out, uint32_t v, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Highest digit first; bits above the digits asked for are dropped. With digits 2, 0x1b is
  // shifted by 4, then 0, giving "1b". More than 8 digits would shift past the width of v.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out.push_back(kHex[(v >> shift) & 0xF]);
}

bool validUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = decodeUTF8(s, i).len;
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string replaceInvalidUTF8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out.push_back(s[i++]);
      continue;
    }
    size_t n = decodeUTF8(s, i).len;
    if (n == 0) {
      out += "\xef\xbf\xbd";
      // Only one byte is passed, so a sequence cut short, such as E2 82, yields two replacement
      // characters.
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string_view trimAsciiSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t b = s.find_first_not_of(kSpace);
  // Empty or all space: substr would throw on npos. Past this point find_last_not_of always finds
  // a character.
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

}  // namespace base
