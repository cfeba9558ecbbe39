/*
 * Builds the line that precedes a journal record's two texts: kind, both byte lengths in decimal,
 * and a digest in hex. The digest is computed from the same two texts in the same order, so
 * swapping them changes the line.
 */
#include "extract/journal_record.hpp"

#include <charconv>

namespace extract {

uint64_t recordDigest(std::string_view first, std::string_view second) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (std::string_view part : {first, second}) {
    for (unsigned char c : part) {
      h ^= c;
      h *= 0x100000001b3ull;
    }
    h ^= 0xff;  // the boundary between the two texts counts
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string recordLine(char kind, std::string_view first, std::string_view second) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string line;
  line.reserve(64);
  line.push_back(kind);
  for (size_t length : {first.size(), second.size()}) {
    char text[24];
    line.push_back(' ');
    line.append(text, std::to_chars(text, text + sizeof text, length).ptr);
  }
  line.push_back(' ');
  uint64_t digest = recordDigest(first, second);
  // From the top four bits down, giving always 16 digits, leading zeros included.
  for (int shift = 60; shift >= 0; shift -= 4) line.push_back(kDigits[(digest >> shift) & 15]);
  line.push_back('\n');
  return line;
}

}  // namespace extract
