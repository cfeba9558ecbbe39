// The 64-bit digest: any change of the bytes, or of where the two texts meet,
// gives another digest; its hex form is 16 lower-case digits.
#include "base/digest.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Digest64, EveryBitAndTheBoundaryCount) {
  // Lengths around the eight-byte steps, so that whole words and tails are both covered.
  for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(23)}) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(char('a' + i % 26));
    const uint64_t base = base::digest64("SELECT 1", text);
    std::set<uint64_t> seen{base};
    for (size_t i = 0; i < length; ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string changed = text;
        changed[i] = char(changed[i] ^ (1 << bit));
        EXPECT_TRUE(seen.insert(base::digest64("SELECT 1", changed)).second)
            << "length " << length << ", byte " << i << ", bit " << bit;
      }
    }
    // A zero byte added at the end is a change too.
    EXPECT_NE(base::digest64("SELECT 1", text + '\0'), base) << length;
  }
  const struct {
    const char* first;
    const char* second;
  } splits[] = {{"", "abcdefghij"}, {"abcde", "fghij"}, {"abcdefgh", "ij"}, {"abcdefghij", ""}};
  std::set<uint64_t> digests;
  for (const auto& s : splits) {
    EXPECT_TRUE(digests.insert(base::digest64(s.first, s.second)).second) << s.first;
  }
}

TEST(Digest64, IsTheSameOnEveryMachine) {
  // A journal and the name of a checkpoint made on one machine are read on
  // another: the values are fixed, whatever the byte order.
  const struct {
    const char* first;
    const char* second;
    const char* hex;
  } cases[] = {
      {"", "", "a2e69fdb465fa564"},
      {"SELECT 1", "{}", "3fb24768df832c95"},
      {"SELECT NodeID FROM Orion.Nodes", R"({"results":[]})", "c5475454041b86ec"},
  };
  for (const auto& c : cases) {
    std::string hex;
    base::appendHex64(hex, base::digest64(c.first, c.second));
    EXPECT_EQ(hex, c.hex) << c.first;
  }
  // A text with no bytes behind it at all (an empty row identity) is the
  // empty text.
  EXPECT_EQ(base::digest64(std::string_view(), std::string_view()), base::digest64("", ""));
  std::string hex;
  base::appendHex64(hex, 0x0123456789abcdefull);
  EXPECT_EQ(hex, "0123456789abcdef");
}

}  // namespace
