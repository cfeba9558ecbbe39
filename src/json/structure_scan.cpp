#include "json/structure_scan.hpp"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define TARNWICK_SCAN_SSE2 1
// AVX2 code is left out of the Windows build: GCC there cannot align the stack
// for the 32-byte values that AVX2 code may spill.
#if defined(__GNUC__) && !defined(_WIN32)
#define TARNWICK_SCAN_AVX2 1
#endif
#endif

namespace json {
namespace {

// The bytes of one block of 64 that are quotes, backslashes, opening and
// closing brackets (bit i for byte i).
struct Masks {
  uint64_t quote, backslash, open, close;
};

struct PortableClassify {
  Masks operator()(const char* b) const {
    Masks m{0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
      const char c = b[i];
      const uint64_t bit = uint64_t(1) << i;
      if (c == '"') m.quote |= bit;
      if (c == '\\') m.backslash |= bit;
      if (c == '{' || c == '[') m.open |= bit;
      if (c == '}' || c == ']') m.close |= bit;
    }
    return m;
  }
};

#if TARNWICK_SCAN_SSE2
// '{' and '[' differ only in the bit 0x20, as do '}' and ']': with that bit
// set, one comparison finds both.
struct Sse2Classify {
  Masks operator()(const char* b) const {
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
    const __m128i fold = _mm_set1_epi8(0x20);
    Masks m{0, 0, 0, 0};
    for (unsigned i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
      const __m128i f = _mm_or_si128(v, fold);
      const unsigned shift = 16 * i;
      m.quote |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << shift;
      m.backslash |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash)))) << shift;
      m.open |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(f, open)))) << shift;
      m.close |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(f, close)))) << shift;
    }
    return m;
  }
};
#endif

#if TARNWICK_SCAN_AVX2
struct Avx2Classify {
  __attribute__((target("avx2"))) Masks operator()(const char* b) const {
    const __m256i quote = _mm256_set1_epi8('"'), backslash = _mm256_set1_epi8('\\');
    const __m256i open = _mm256_set1_epi8('{'), close = _mm256_set1_epi8('}');
    const __m256i fold = _mm256_set1_epi8(0x20);
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    const __m256i flo = _mm256_or_si256(lo, fold), fhi = _mm256_or_si256(hi, fold);
    auto bits = [](__m256i a, __m256i b) __attribute__((target("avx2"))) {
      return uint64_t(uint32_t(_mm256_movemask_epi8(a))) |
             uint64_t(uint32_t(_mm256_movemask_epi8(b))) << 32;
    };
    return Masks{
        bits(_mm256_cmpeq_epi8(lo, quote), _mm256_cmpeq_epi8(hi, quote)),
        bits(_mm256_cmpeq_epi8(lo, backslash), _mm256_cmpeq_epi8(hi, backslash)),
        bits(_mm256_cmpeq_epi8(flo, open), _mm256_cmpeq_epi8(fhi, open)),
        bits(_mm256_cmpeq_epi8(flo, close), _mm256_cmpeq_epi8(fhi, close)),
    };
  }
};
#endif

// Bit i of the result is the parity of bits 0 to i of x.
uint64_t prefixXor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// The bytes escaped by a backslash (the byte after an odd run of backslashes),
// given the block's backslashes; `carry` (1 when the block's first byte is
// escaped) becomes that of the next block, for a block of `len` bytes.
uint64_t escapedBytes(uint64_t backslash, uint64_t& carry, unsigned len) {
  if (backslash == 0) {
    const uint64_t escaped = carry;
    carry = 0;
    return escaped;
  }
  constexpr uint64_t kOdd = 0xAAAAAAAAAAAAAAAAull;
  // The first byte, when escaped, is a plain byte, even a backslash.
  const uint64_t potential = backslash & ~carry;
  // Subtracting the backslashes from the odd positions (each shifted onto the
  // byte after it) borrows through each run up to the byte after it: that
  // byte's bit then tells whether the run began at an even or an odd position
  // and ended at one of the other parity, i.e. whether its length is odd.
  const uint64_t codes = (((potential << 1) | kOdd) - potential) ^ kOdd;
  const uint64_t escaped = codes ^ (backslash | carry);
  const uint64_t escaping = codes & backslash;  // backslashes that escape the next byte
  carry = (escaping >> (len - 1)) & 1;
  return escaped;
}

template <class Classify>
ScanStep scanBlocks(StructureScan& s, const char* p, size_t n) {
  const Classify classify;
  char tail[64];
  for (size_t at = 0; at < n;) {
    const unsigned len = n - at < 64 ? unsigned(n - at) : 64u;
    const char* b = p + at;
    if (len < 64) {
      // The last bytes of the chunk, in a block of their own.
      std::memcpy(tail, b, len);
      std::memset(tail + len, ' ', 64 - len);
      b = tail;
    }
    const Masks m = classify(b);
    const uint64_t valid = len == 64 ? ~uint64_t(0) : (uint64_t(1) << len) - 1;
    const uint64_t escaped = escapedBytes(m.backslash & valid, s.escaped, len);
    const uint64_t quotes = m.quote & ~escaped & valid;
    // Inside a text: from its opening quote up to, not including, its closing one.
    const uint64_t inText = prefixXor(quotes) ^ s.inText;
    uint64_t brackets = (m.open | m.close) & ~(inText | escaped) & valid;
    while (brackets != 0) {
      const unsigned i = unsigned(std::countr_zero(brackets));
      const char c = b[i];
      if (c == '{' || c == '[') {
        if (s.depth == kMaxScanDepth) return {ScanEnd::TooDeep, at + i};
        s.closers[s.depth++] = char(c + 2);  // '{' + 2 is '}', '[' + 2 is ']'
      } else {
        if (s.depth == 0 || s.closers[s.depth - 1] != c) return {ScanEnd::Mismatch, at + i};
        if (--s.depth == 0) return {ScanEnd::Closed, at + i + 1};
      }
      brackets &= brackets - 1;
    }
    s.inText = uint64_t(0) - ((inText >> (len - 1)) & 1);
    at += len;
  }
  return {ScanEnd::More, n};
}

ScanStep scanPortable(StructureScan& s, const char* p, size_t n) {
  return scanBlocks<PortableClassify>(s, p, n);
}

#if TARNWICK_SCAN_SSE2
ScanStep scanSse2(StructureScan& s, const char* p, size_t n) {
  return scanBlocks<Sse2Classify>(s, p, n);
}
#endif

#if TARNWICK_SCAN_AVX2
// Everything called from here is compiled into it, and so for AVX2.
__attribute__((target("avx2"), flatten)) ScanStep scanAvx2(StructureScan& s, const char* p,
                                                           size_t n) {
  return scanBlocks<Avx2Classify>(s, p, n);
}

bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

bool scanPathAvailable(ScanPath path) {
  switch (path) {
    case ScanPath::Portable:
      return true;
    case ScanPath::Sse2:
#if TARNWICK_SCAN_SSE2
      return true;
#else
      return false;
#endif
    case ScanPath::Avx2:
#if TARNWICK_SCAN_AVX2
      return hasAvx2();
#else
      return false;
#endif
  }
  return false;
}

ScanPath bestScanPath() {
  if (scanPathAvailable(ScanPath::Avx2)) return ScanPath::Avx2;
  if (scanPathAvailable(ScanPath::Sse2)) return ScanPath::Sse2;
  return ScanPath::Portable;
}

ScanStep scanStructure(ScanPath path, StructureScan& s, const char* p, size_t n) {
  switch (path) {
#if TARNWICK_SCAN_AVX2
    case ScanPath::Avx2:
      return scanAvx2(s, p, n);
#endif
#if TARNWICK_SCAN_SSE2
    case ScanPath::Sse2:
      return scanSse2(s, p, n);
#endif
    default:
      return scanPortable(s, p, n);
  }
}

const char* findQuoteOrBackslash(ScanPath path, const char* p, const char* e) {
#if TARNWICK_SCAN_SSE2
  if (path != ScanPath::Portable) {
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    while (e - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned hit = unsigned(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))));
      if (hit != 0) return p + std::countr_zero(hit);
      p += 16;
    }
  }
#else
  (void)path;
#endif
  while (p < e && *p != '"' && *p != '\\') ++p;
  return p;
}

}  // namespace json
