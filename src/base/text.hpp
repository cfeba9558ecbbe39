// Text helpers on UTF-8 byte strings: decoding, joining, ASCII letter case and
// the backslash escapes that quoted forms share.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Scanning text eight bytes at a time (on little-endian machines, where the
// first byte of a text is the lowest byte of its word).
inline constexpr bool kWordScan = std::endian::native == std::endian::little;

// The eight bytes at `p`, which must be readable.
inline uint64_t loadWord(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Marks (high bit) the bytes of `w` equal to `c`. Exact for the lowest marked
// byte, which is the only one to look at: a borrow can mark bytes above it.
inline uint64_t bytesEqual(uint64_t w, unsigned char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kHigh;
}

// Marks the bytes of `w` below `c` (at most 0x80), exact for the lowest as above.
inline uint64_t bytesBelow(uint64_t w, unsigned char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  return (w - kOnes * c) & ~w & kHigh;
}

// The position of the lowest marked byte of a non-zero mark.
inline size_t firstMarked(uint64_t marks) {
  return size_t(std::countr_zero(marks)) >> 3;
}

// Puts `s` in `out`. A string that holds its characters inline and is given a
// longer text by assign() reserves room for at least 30; a record's field gets
// exactly the room its text needs instead (a third less heap for the common
// 16 to 23 characters of host and interface names).
inline void assignText(std::string& out, std::string_view s) {
  if (s.size() > out.capacity()) {
    out = std::string(s);
  } else {
    out.assign(s);
  }
}

// Appends the UTF-8 form of a code point.
void appendUTF8(std::string& out, uint32_t cp);

// Bytes as upper-case hex digits, with a colon between bytes when `colons`
// (the form certificate tools show fingerprints in).
std::string hexUpper(const unsigned char* p, size_t n, bool colons);

// One character decoded from UTF-8.
struct Rune {
  char32_t cp = 0;
  size_t len = 0;  // bytes taken; 0 when the bytes are not valid UTF-8
};

// Decodes the sequence that starts at s[i] (i < s.size()). Overlong forms,
// surrogates, code points above U+10FFFF, stray continuation bytes and
// sequences cut short are not valid: len 0, and the caller decides what the
// byte stands for.
inline Rune decodeUTF8(std::string_view s, size_t i) {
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
    return {};
  }
  if (s.size() - i < len) return {};
  for (size_t k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, len};
}

// Bytes taken by the character at s[i]; an invalid byte is one character.
inline size_t charLen(std::string_view s, size_t i) {
  if (static_cast<unsigned char>(s[i]) < 0x80) return 1;
  size_t n = decodeUTF8(s, i).len;
  return n == 0 ? 1 : n;
}

// True when `s` is valid UTF-8 throughout (decodeUTF8 takes every sequence).
bool validUTF8(std::string_view s);

// `s` with every byte that is not valid UTF-8 replaced by U+FFFD, as the JSON
// writer writes it.
std::string replaceInvalidUTF8(std::string_view s);

// `s` without ASCII spaces, tabs, CRs and LFs at either end (no other white
// space: not VT, FF or any non-ASCII space).
std::string_view trimAsciiSpace(std::string_view s);

// The characters of `s`, an invalid byte counting as one.
size_t charCount(std::string_view s);

// The first `maxChars` characters of `s`, never cutting one in two.
std::string_view cutChars(std::string_view s, size_t maxChars);

// `items` with `sep` between each two.
std::string join(const std::vector<std::string>& items, std::string_view sep);

// ASCII letters to the other case; every other byte unchanged.
inline char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
inline char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
std::string asciiUpper(std::string_view s);

// Equal when ASCII letters are compared without regard to case; every other
// byte must be equal.
inline bool asciiEqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// Equal under simple case folding, as far as it reaches ASCII: ASCII letters
// in either case, the Kelvin sign as k and the long s as s; every other
// character, and each byte that is not valid UTF-8, must be equal.
bool equalFold(std::string_view a, std::string_view b);

// The two-character escape that C, Go and JSON string literals share for
// `c`: \" \\ \b \f \n \r \t, and \a \v, which JSON lacks. Empty for any other
// character.
std::string_view shortEscape(char32_t c);

// `v` as `digits` lowercase hexadecimal digits, appended to `out`.
void appendHex(std::string& out, uint32_t v, int digits);

}  // namespace base
