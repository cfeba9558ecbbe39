// Orion's custom poller threshold texts as comparisons with a number, and a
// threshold scaled as the item's value is.
#include "zabbix/poller_thresholds.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The operator comes back in one spelling, "==" as "=" and "!=" as "<>", so the expected texts
// differ from the input. The number loses a plus sign but keeps its minus.
TEST(ZabbixPollerThresholds, TextsThatCompareWithANumber) {
  struct Case {
    const char* text;
    const char* op;  // nullptr: not a comparison, listed
    const char* number;
  };
  // A point needs digits on both sides, so "0.5" is read while ".5" and "5." are not. Anything
  // after the number, a unit included, rejects the whole text.
  const Case cases[] = {
      {"> 80", ">", "80"},
      {">80", ">", "80"},
      {">= 5", ">=", "5"},
      {"< 10", "<", "10"},
      {"<= 0.5", "<=", "0.5"},
      {"= 3", "=", "3"},
      {"== 3", "=", "3"},
      {"<> 2", "<>", "2"},
      {"!= 2", "<>", "2"},
      {"  >   95.25  ", ">", "95.25"},
      {"< -5", "<", "-5"},
      {"> +7", ">", "7"},
      {"\t>=\t1", ">=", "1"},
      // Not a comparison with a number: listed, not guessed.
      {"80", nullptr, ""},
      {"> 80%", nullptr, ""},
      {"> 80 C", nullptr, ""},
      {"greater than 80", nullptr, ""},
      {"> 80 and < 90", nullptr, ""},
      {"> ", nullptr, ""},
      {">", nullptr, ""},
      {"> .5", nullptr, ""},
      {"> 5.", nullptr, ""},
      {"> 1e3", nullptr, ""},
      {"> 10K", nullptr, ""},
      {"=> 5", nullptr, ""},
      {">> 5", nullptr, ""},
      {"> 0x10", nullptr, ""},
      {"> 1234567890123456789012345", nullptr, ""},  // more than 24 characters
      {"", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = zabbix::pollerComparison(c.text);
    // The streamed values are read only if the check fails, which is when a comparison is there to
    // print.
    if (c.op == nullptr) {
      EXPECT_FALSE(got.has_value()) << got->op << got->number;
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->op, c.op);
    EXPECT_EQ(got->number, c.number);
  }
}

// The result is exact decimal text: 12345 by 0.01 gives 123.45. Needless zeros go, so 30000 gives
// 300, and missing ones are added, so 5 gives 0.05.
TEST(ZabbixPollerThresholds, ScaledAsTheValueIsExactly) {
  struct Case {
    const char *number, *multiplier, *scaled;
  };
  // An empty multiplier leaves the number alone, and so does "2", which is no power of ten.
  const Case cases[] = {
      {"30000", "0.01", "300"}, {"12345", "0.01", "123.45"},
      {"5", "0.01", "0.05"},    {"0", "0.01", "0"},
      {"-250", "0.01", "-2.5"}, {"1.5", "0.01", "0.015"},
      {"100", "0.1", "10"},     {"7", "", "7"},
      {"7.25", "", "7.25"},     {"-0", "0.01", "0"},
      {"0012", "0.01", "0.12"}, {"99", "2", "99"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zabbix::scaledNumber(c.number, c.multiplier), c.scaled)
        << c.number << " x " << c.multiplier;
}

}  // namespace
