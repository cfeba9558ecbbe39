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
