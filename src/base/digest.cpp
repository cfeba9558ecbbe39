#include "base/digest.hpp"

#include <bit>
#include <cstring>

namespace base {
namespace {

// One step of the digest: a word taken in (MurmurHash3's 64-bit block mix).
uint64_t mix(uint64_t h, uint64_t word) {
  word *= 0x87c37b91114253d5ull;
  word = std::rotl(word, 31);
  word *= 0x4cf5ad432745937full;
  h ^= word;
  return std::rotl(h, 27) * 5 + 0x52dce729;
}

// The 64-bit finaliser of MurmurHash3: every bit of `h` reaches every bit.
uint64_t finish(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

// The bytes at `p` as a little-endian word, whatever the machine.
// An empty text may have no bytes at all (a null pointer): none are read.
uint64_t loadLittle(const char* p, size_t n) {
  unsigned char b[8] = {};
  if (n > 0) std::memcpy(b, p, n);
  uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = (w << 8) | b[i];
  return w;
}

}  // namespace

uint64_t digest64(std::string_view first, std::string_view second) {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (std::string_view part : {first, second}) {
    const char* p = part.data();
    size_t n = part.size();
    for (; n >= 8; p += 8, n -= 8) h = mix(h, loadLittle(p, 8));
    h = mix(h, loadLittle(p, n));
    h = mix(h, part.size());  // the boundary between the two texts counts
  }
  return finish(h);
}

void appendHex64(std::string& out, uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 15]);
}

}  // namespace base
