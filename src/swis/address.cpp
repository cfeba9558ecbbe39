/*
 * Turns the text of an IPv4 or IPv6 address into its bytes in network order, or into nothing when
 * any character does not fit. Both parsers go through the text once and check each bound before
 * they store a byte. The IPv6 parser hands a dotted tail to the IPv4 one, and opens up the "::"
 * only at the end, when the number of bytes after it is known.
 */
#include "swis/address.hpp"

#include <algorithm>

namespace swis {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::array<uint8_t, 4>> parseIPv4(std::string_view text) {
  std::array<uint8_t, 4> out{};
  size_t octets = 0;
  bool sawDigit = false;
  unsigned value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (sawDigit && value == 0) return std::nullopt;  // a leading zero
      value = value * 10 + unsigned(c - '0');
      if (value > 255) return std::nullopt;
      if (!sawDigit) {
        if (++octets > 4) return std::nullopt;
        sawDigit = true;
      }
      // Stored again after every digit, so the octet is complete whenever a dot or the end of the
      // text follows.
      out[octets - 1] = uint8_t(value);
    } else if (c == '.' && sawDigit) {
      if (octets == 4) return std::nullopt;
      sawDigit = false;
      value = 0;
    } else {
      return std::nullopt;
    }
  }
  // The digit check refuses a text that ends in a dot, such as "1.2.3.4.", which has its four
  // octets by then.
  if (octets < 4 || !sawDigit) return std::nullopt;
  return out;
}

std::optional<std::array<uint8_t, 16>> parseIPv6(std::string_view text) {
  std::array<uint8_t, 16> out{};
  size_t at = 0;          // bytes filled
  size_t gap = SIZE_MAX;  // where "::" stands, in bytes
  size_t i = 0;
  if (text.empty()) return std::nullopt;
  // A leading colon must be the first of "::".
  if (text[0] == ':') {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    i = 1;
  }
  size_t groupStart = i;
  size_t digits = 0;
  unsigned value = 0;
  while (i < text.size()) {
    char c = text[i++];
    if (int d = hexValue(c); d >= 0) {
      if (digits == 4) return std::nullopt;
      value = (value << 4) | unsigned(d);
      ++digits;
      continue;
    }
    if (c == ':') {
      // Remembers where the next group's text starts, so that a dotted quad can be read again from
      // its first digit.
      groupStart = i;
      if (digits == 0) {
        if (gap != SIZE_MAX) return std::nullopt;  // a second "::"
        gap = at;
        continue;
      }
      if (i == text.size()) return std::nullopt;  // a trailing single colon
      if (at + 2 > out.size()) return std::nullopt;
      out[at++] = uint8_t(value >> 8);
      out[at++] = uint8_t(value);
      digits = 0;
      value = 0;
      continue;
    }
    // The digits before the dot were taken as hexadecimal and are dropped here. The quad must be
    // the rest of the text, so the loop ends with it.
    if (c == '.' && at + 4 <= out.size()) {
      auto v4 = parseIPv4(text.substr(groupStart));
      if (!v4) return std::nullopt;
      std::copy(v4->begin(), v4->end(), out.begin() + ptrdiff_t(at));
      at += 4;
      digits = 0;
      break;
    }
    return std::nullopt;
  }
  if (digits > 0) {
    if (at + 2 > out.size()) return std::nullopt;
    out[at++] = uint8_t(value >> 8);
    out[at++] = uint8_t(value);
  }
  if (gap != SIZE_MAX) {
    if (at == out.size()) return std::nullopt;  // "::" standing for no group at all
    size_t tail = at - gap;
    // Moves the bytes after the gap to the end, backward because the ranges may overlap. For
    // "1::2", gap is 2 and at is 4: bytes 2 and 3 go to 14 and 15, then bytes 2 to 13 become zero.
    std::copy_backward(out.begin() + ptrdiff_t(gap), out.begin() + ptrdiff_t(at), out.end());
    std::fill(out.begin() + ptrdiff_t(gap), out.end() - ptrdiff_t(tail), uint8_t(0));
    at = out.size();
  }
  if (at != out.size()) return std::nullopt;
  return out;
}

}  // namespace swis
