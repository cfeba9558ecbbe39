// The durations of --retry-for and of the progress line's wait.
#include "cli/duration.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Duration, ParsesUnitsAndSums) {
  struct Case {
    const char* text;
    std::chrono::nanoseconds want;
  };
  for (const auto& c : {Case{"90s", 90s}, Case{"30m", 30min}, Case{"2h", 2h}, Case{"1h30m", 90min},
                        Case{"1500ms", 1500ms}, Case{"1m1s", 61s}}) {
    auto d = cli::parseDuration(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(*d, c.want) << c.text;
  }
}

TEST(Duration, RefusesWhatIsNoPositiveDuration) {
  for (const char* text : {"", "10", "s", "5x", "0s", "0h0m", "1.5h", "-3s", "3 s", "3S", "h1"})
    EXPECT_FALSE(cli::parseDuration(text)) << text;
}

TEST(Duration, NumbersTooLargeToCountSaturateInsteadOfWrapping) {
  // 9999999999s is more nanoseconds than 64 bits hold: it once wrapped to a
  // negative count and read as no budget.
  const auto most = std::chrono::nanoseconds::max();
  struct Case {
    const char* text;
    std::chrono::nanoseconds want;
  };
  for (const auto& c :
       {Case{"9999999999s", most}, Case{"99999999999999999999999ms", most},
        Case{"2562047h", 2562047h}, Case{"2562048h", most}, Case{"2562047h2562047h", most},
        Case{"168h", 168h}, Case{"7h10081m", 7h + 10081min}}) {
    auto d = cli::parseDuration(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(*d, c.want) << c.text;
  }
  // The ceiling --retry-for takes: a week, and anything above is refused there.
  EXPECT_EQ(cli::kLongestRetryBudget, 168h);
  EXPECT_GT(*cli::parseDuration("9999999999s"), cli::kLongestRetryBudget);
}

TEST(Duration, FormatsWithoutZeroParts) {
  struct Case {
    std::chrono::nanoseconds d;
    const char* want;
  };
  for (const auto& c :
       {Case{0s, "0s"}, Case{900ms, "0s"}, Case{8s, "8s"}, Case{130s, "2m10s"}, Case{30min, "30m"},
        Case{1h, "1h"}, Case{3605s, "1h0m5s"}, Case{90min, "1h30m"}})
    EXPECT_EQ(cli::formatDuration(c.d), c.want);
}

}  // namespace
