// The shared text helpers at the edges of UTF-8 and of case folding.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/text.hpp"

namespace {

TEST(DecodeUTF8, ValidAndInvalidSequences) {
  struct Case {
    std::string bytes;
    char32_t cp;
    size_t len;  // 0: not valid
  } cases[] = {
      {"a", 'a', 1},
      {std::string("\0", 1), 0, 1},
      {"\x7f", 0x7F, 1},
      {"\xc2\x80", 0x80, 2},
      {"\xc3\xa9x", 0xE9, 2},
      {"\xe0\xa0\x80", 0x800, 3},
      {"\xed\x9f\xbf", 0xD7FF, 3},
      {"\xef\xbf\xbd", 0xFFFD, 3},
      {"\xf0\x90\x80\x80", 0x10000, 4},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"\x80", 0, 0},              // continuation byte alone
      {"\xc0\xaf", 0, 0},          // overlong
      {"\xc1\xae", 0, 0},          // overlong 'n'
      {"\xe0\x9f\xbf", 0, 0},      // overlong
      {"\xed\xa0\x80", 0, 0},      // surrogate
      {"\xf0\x8f\xbf\xbf", 0, 0},  // overlong
      {"\xf4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},
      {"\xff", 0, 0},
      {"\xc3", 0, 0},  // cut short
      {"\xe2\x82", 0, 0},
      {"\xc3(", 0, 0},
  };
  for (const auto& c : cases) {
    base::Rune r = base::decodeUTF8(c.bytes, 0);
    EXPECT_EQ(r.len, c.len) << testing::PrintToString(c.bytes);
    if (c.len != 0) {
      EXPECT_EQ(uint32_t(r.cp), uint32_t(c.cp)) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(EqualFold, AsciiLettersKelvinAndLongS) {
  EXPECT_TRUE(base::equalFold("NPM", "npm"));
  EXPECT_TRUE(base::equalFold("\xe2\x84\xaaIT", "kit"));  // KELVIN SIGN
  EXPECT_TRUE(
      base::equalFold("\xc5\xbf"
                      "AM",
                      "SAM"));  // long s
  EXPECT_TRUE(base::equalFold("\xff", "\xff"));
  EXPECT_FALSE(base::equalFold("\xff", "\xfe"));
  EXPECT_FALSE(base::equalFold("\xc3\xa9", "\xc3\x89"));  // beyond ASCII, no folding
  EXPECT_FALSE(base::equalFold("\xc1\xaepm", "npm"));     // an overlong 'n' is no letter
  EXPECT_FALSE(base::equalFold("NP", "NPM"));
  EXPECT_TRUE(base::asciiEqualFold("Results", "rESULTS"));
  EXPECT_FALSE(base::asciiEqualFold("\xc5\xbf", "s"));
}

TEST(Join, SeparatorsOnlyBetween) {
  EXPECT_EQ(base::join({}, ", "), "");
  EXPECT_EQ(base::join({"a"}, ", "), "a");
  EXPECT_EQ(base::join({"a", "", "c"}, ","), "a,,c");
}

// The word scans, against a byte-by-byte reference: in a word, a run of bytes
// that match at every position and of every length, among bytes that do not
// (every such value), and with the bytes after the run chosen to provoke the
// borrows that may mark bytes above the lowest one. Only the lowest mark counts.
uint64_t wordOf(const unsigned char (&b)[8]) {
  char text[8];
  std::memcpy(text, b, 8);
  return base::loadWord(text);
}

template <class Marks, class Matches>
void checkScan(const char* what, unsigned c, Marks marks, Matches matches) {
  // Bytes after the run: matching ones and their neighbours.
  const unsigned after[] = {0x00, 0x01, (c - 1) & 0xff, c, (c + 1) & 0xff, 0x7f, 0x80, 0xff};
  std::vector<unsigned> fillers, matching;
  for (unsigned v = 0; v < 256; ++v) (matches(v) ? matching : fillers).push_back(v);
  // The matching values at both ends of their range.
  std::vector<unsigned> runs;
  if (!matching.empty()) runs = {matching.front()};
  if (matching.size() > 1) runs.push_back(matching.back());
  for (unsigned f : fillers) {
    unsigned char b[8];
    std::memset(b, int(f), 8);
    ASSERT_EQ(marks(wordOf(b)), 0u) << what << " " << c << ": filler " << f;
    for (unsigned m : runs) {
      for (size_t pos = 0; pos < 8; ++pos) {
        for (size_t len = 1; pos + len <= 8; ++len) {
          for (unsigned a : after) {
            if (pos + len == 8 && a != after[0]) break;  // no bytes after the run
            std::memset(b, int(f), 8);
            std::memset(b + pos, int(m), len);
            for (size_t i = pos + len; i < 8; ++i) b[i] = (unsigned char)(a);
            size_t want = 8;
            for (size_t i = 0; i < 8 && want == 8; ++i) {
              if (matches(b[i])) want = i;
            }
            const uint64_t got = marks(wordOf(b));
            ASSERT_NE(got, 0u) << what << " " << c << ": " << f << " " << m << " " << pos;
            ASSERT_EQ(base::firstMarked(got), want)
                << what << " " << c << ": filler " << f << ", run of " << m << " at " << pos
                << " length " << len << ", then " << a;
          }
        }
      }
    }
  }
}

TEST(WordScan, LoadWordPutsTheFirstByteLowest) {
  if constexpr (!base::kWordScan) GTEST_SKIP() << "not a little-endian machine";
  char buffer[16];
  for (size_t i = 0; i < sizeof buffer; ++i) buffer[i] = char(0xa0 + i);
  for (size_t offset = 0; offset < 8; ++offset) {
    const uint64_t w = base::loadWord(buffer + offset);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ((w >> (8 * i)) & 0xff, uint64_t((unsigned char)buffer[offset + i]))
          << offset << " " << i;
      // A mark at byte i is found at position i.
      EXPECT_EQ(base::firstMarked(uint64_t(0x80) << (8 * i) | uint64_t(0x80) << 56), i);
    }
  }
}

TEST(WordScan, BytesEqualEveryValueAtEveryPosition) {
  if constexpr (!base::kWordScan) GTEST_SKIP() << "not a little-endian machine";
  for (unsigned c = 0; c < 256; ++c) {
    checkScan(
        "equal", c, [c](uint64_t w) { return base::bytesEqual(w, (unsigned char)c); },
        [c](unsigned v) { return v == c; });
  }
}

TEST(WordScan, BytesBelowEveryBoundAtEveryPosition) {
  if constexpr (!base::kWordScan) GTEST_SKIP() << "not a little-endian machine";
  for (unsigned c = 0; c <= 0x80; ++c) {
    checkScan(
        "below", c, [c](uint64_t w) { return base::bytesBelow(w, (unsigned char)c); },
        [c](unsigned v) { return v < c; });
  }
}

TEST(ValidUTF8, InvalidBytesAreReplacedOneByOne) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string replaced;
  } cases[] = {
      {"", true, ""},
      {"caf\xc3\xa9", true, "caf\xc3\xa9"},
      {"a\xff"
       "b",
       false,
       "a\xef\xbf\xbd"
       "b"},
      {"\xc3", false, "\xef\xbf\xbd"},                                  // cut short
      {"\xc0\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong: two bytes
      {"\xed\xa0\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {std::string("\0x", 2), true, std::string("\0x", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(base::validUTF8(c.bytes), c.valid);
    EXPECT_EQ(base::replaceInvalidUTF8(c.bytes), c.replaced);
  }
}

TEST(TrimAsciiSpace, OnlySpaceTabCrAndLf) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {" \t\r\nab c\n\r\t ", "ab c"},
      {"   ", ""},
      {"", ""},
      {"\vab\f", "\vab\f"},
      {"\xc2\xa0"
       "a",
       "\xc2\xa0"
       "a"},  // no-break space stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base::trimAsciiSpace(c.text), c.want);
  }
}

}  // namespace
