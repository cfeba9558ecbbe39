// The MAC under the keyed tokens, on every platform's implementation: the
// HMAC-SHA256 test vectors of RFC 4231, and the secure random source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redact/hmac.hpp"

namespace {

// Writes two lowercase digits a byte, high half first, so 0xb0 gives "b0", the same form as the
// expected strings below.
std::string hex(const unsigned char* p, size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 0x0f]);
  }
  return out;
}

// The length comes from the view, so the terminating zero of a literal does not become part of the
// key.
std::vector<unsigned char> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<unsigned char> repeated(unsigned char b, size_t n) {
  // The parentheses matter: with braces, n and b would be taken as a list of two elements instead
  // of a count and a value.
  return std::vector<unsigned char>(n, b);
}

struct Vector {
  const char* name;
  std::vector<unsigned char> key;
  std::string data;
  std::string mac;  // hexadecimal; test case 5 gives only the first 128 bits
};

std::vector<Vector> rfc4231() {
  std::vector<unsigned char> key4;
  // Both ends are included, so the key is the 25 bytes 0x01 to 0x19.
  for (unsigned char b = 0x01; b <= 0x19; ++b) key4.push_back(b);
  return {
      {"case 1", repeated(0x0b, 20), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"case 2: key shorter than the length of the output", bytes("Jefe"),
       "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"case 3: combined length of key and data over 64 bytes", repeated(0xaa, 20),
       std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"case 4", key4, std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"case 5: truncation to 128 bits", repeated(0x0c, 20), "Test With Truncation",
       "a3b6167473100ee06e0c796c2955552b"},
      {"case 6: key larger than the block size", repeated(0xaa, 131),
       "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"case 7: key and data larger than the block size", repeated(0xaa, 131),
       "This is a test using a larger than block-size key and a larger than block-size data. "
       "The key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
}

TEST(Hmac, Rfc4231TestVectors) {
  for (const auto& v : rfc4231()) {
    // Adds the case name to a failure below, which would otherwise show only two hex strings.
    SCOPED_TRACE(v.name);
    redact::Mac mac{};
    // Stops the test on failure, since comparing a MAC that was not computed would only add noise.
    ASSERT_TRUE(redact::hmacSha256(v.key, v.data, mac));
    // Compares only as many bytes as the expected text holds: 64 digits check all 32 bytes, the 32
    // digits of case 5 check the first 16.
    EXPECT_EQ(hex(mac.data(), v.mac.size() / 2), v.mac);
  }
}

// The key of a pass is 32 bytes, the data may be empty or hold any byte.
TEST(Hmac, EmptyDataAndZeroBytes) {
  std::vector<unsigned char> key = repeated(0x5a, 32);
  redact::Mac empty{}, zero{}, zeroAgain{};
  ASSERT_TRUE(redact::hmacSha256(key, "", empty));
  // The explicit length keeps the zero byte. From the literal alone the view would be empty, and
  // this MAC would equal the one for empty data.
  ASSERT_TRUE(redact::hmacSha256(key, std::string_view("\0", 1), zero));
  ASSERT_TRUE(redact::hmacSha256(key, std::string_view("\0", 1), zeroAgain));
  // An implementation that stopped at a zero byte would see both inputs as empty and fail here.
  EXPECT_NE(empty, zero);
  EXPECT_EQ(zero, zeroAgain);
}

TEST(SecureRandom, FillsEveryRequestAfresh) {
  // Both vectors start as 32 zero bytes, so the last check catches a call that reports success
  // without writing. Two honest draws are equal with a chance of 1 in 2^256, which is no source of
  // flaky runs.
  std::vector<unsigned char> a(32), b(32);
  ASSERT_TRUE(redact::secureRandom(a).has_value());
  ASSERT_TRUE(redact::secureRandom(b).has_value());
  EXPECT_NE(a, b);
  EXPECT_NE(a, std::vector<unsigned char>(32, 0));
}

}  // namespace
