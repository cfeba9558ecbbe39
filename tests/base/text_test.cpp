// The shared text helpers at the edges of UTF-8 and of case folding.
#include <gtest/gtest.h>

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

}  // namespace
