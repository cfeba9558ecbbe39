// The checkpoint's record digest: any change of a record's bytes, or of where
// its two texts meet, gives another digest.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "extract/journal_record.hpp"

namespace {

TEST(RecordDigest, EveryBitAndTheBoundaryCount) {
  // Lengths around the eight-byte steps, so that whole words and tails are both covered.
  for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(23)}) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(char('a' + i % 26));
    const uint64_t base = extract::recordDigest("SELECT 1", text);
    std::set<uint64_t> seen{base};
    for (size_t i = 0; i < length; ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string changed = text;
        changed[i] = char(changed[i] ^ (1 << bit));
        EXPECT_TRUE(seen.insert(extract::recordDigest("SELECT 1", changed)).second)
            << "length " << length << ", byte " << i << ", bit " << bit;
      }
    }
    // A zero byte added at the end is a change too.
    EXPECT_NE(extract::recordDigest("SELECT 1", text + '\0'), base) << length;
  }
  const struct {
    const char* first;
    const char* second;
  } splits[] = {{"", "abcdefghij"}, {"abcde", "fghij"}, {"abcdefgh", "ij"}, {"abcdefghij", ""}};
  std::set<uint64_t> digests;
  for (const auto& s : splits) {
    EXPECT_TRUE(digests.insert(extract::recordDigest(s.first, s.second)).second) << s.first;
  }
}

TEST(RecordDigest, TheLineGivesKindLengthsAndDigest) {
  const std::string line = extract::recordLine('P', "SELECT 1", "{}");
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(extract::recordDigest("SELECT 1", "{}")));
  EXPECT_EQ(line, std::string("P 8 2 ") + hex + "\n");
}

}  // namespace
