/*
 * Pins down the token function: its output form, its dependence on key and exact bytes, and which
 * strings isRedactedToken accepts.
 */
#include <gtest/gtest.h>

#include <set>

#include "keyed.hpp"

namespace {

TEST(Token, FormIsPrefixAndSixteenLowerHexDigits) {
  keyed::Tokens t;
  // The last value holds a NUL byte, so its length is given explicitly.
  for (std::string_view v : std::initializer_list<std::string_view>{
           "a", "core-sw-01", "10.0.0.1", "\xff\xfe", std::string_view("\0x", 2)}) {
    std::string tok = t(v);
    // Nine characters of prefix and sixteen digits make 25.
    EXPECT_EQ(tok.size(), 25u) << v;
    EXPECT_TRUE(tok.starts_with("redacted-")) << tok;
    EXPECT_EQ(tok.find_first_not_of("0123456789abcdef", 9), std::string::npos) << tok;
    EXPECT_TRUE(estate::isRedactedToken(tok)) << tok;
  }
}

TEST(Token, EmptyStaysEmpty) {
  keyed::Tokens t;
  EXPECT_EQ(t(""), "");
}

TEST(Token, DeterministicForOneKeyAndExactOnBytes) {
  keyed::Tokens t;
  EXPECT_EQ(t("core-sw-01"), t("core-sw-01"));
  std::set<std::string> seen;
  // The variants differ in case, blanks, a newline or a trailing NUL, the eleventh byte.
  for (std::string_view v : std::initializer_list<std::string_view>{
           "core-sw-01", "Core-sw-01", "core-sw-01 ", " core-sw-01", "core-sw-01\n",
           std::string_view("core-sw-01\0", 11)}) {
    EXPECT_TRUE(seen.insert(t(v)).second) << "collision for variant of " << v;
  }
}

TEST(Token, TwoKeysGiveUnrelatedTokens) {
  keyed::Tokens a, b;
  EXPECT_NE(a("core-sw-01"), b("core-sw-01"));
  EXPECT_NE(a("x"), b("x"));
}

TEST(Token, IsTokenRejectsLookalikes) {
  // The near misses include 15 and 17 digits, upper-case digits and an altered prefix.
  for (std::string_view v :
       {"", "redacted-", "redacted-0123456789abcde", "redacted-0123456789abcdef0",
        "redacted-0123456789ABCDEF", "Redacted-0123456789abcdef", "redacted_0123456789abcdef"}) {
    EXPECT_FALSE(estate::isRedactedToken(v)) << v;
  }
  EXPECT_TRUE(estate::isRedactedToken("redacted-0123456789abcdef"));
}

}  // namespace
