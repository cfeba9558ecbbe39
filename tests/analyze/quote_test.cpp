// Quoting of texts shown inside error messages.
#include <gtest/gtest.h>

#include "analyze/quote.hpp"

namespace {

TEST(Quote, EscapesLikeTheUsualDoubleQuotedForm) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"1.0", R"("1.0")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x00\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
      {"\xff", R"("\xff")"},
      {"a\xc3", R"("a\xc3")"},                  // truncated sequence
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},    // encoded surrogate
      {"\xc0\xaf", R"("\xc0\xaf")"},            // overlong
      {"\xc2\x85", R"("\u0085")"},              // C1 control
      {"\xc2\xa0", R"("\u00a0")"},              // no-break space
      {"\xc2\xad", R"("\u00ad")"},              // soft hyphen
      {"\xe2\x80\xa8", R"("\u2028")"},          // line separator
      {"\xef\xbb\xbf", R"("\ufeff")"},          // byte order mark
      {"\xee\x80\x80", R"("\ue000")"},          // private use
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // language tag
      {"caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80\""},
      {"<&>' ~", R"("<&>' ~")"},
  };
  for (const auto& c : cases) EXPECT_EQ(analyze::quoteText(c.in), c.out) << c.out;
}

}  // namespace
