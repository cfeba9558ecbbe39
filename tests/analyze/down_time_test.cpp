// Minute rounding and the duration notation, at the edges of the 64-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "analyze/down_time.hpp"

namespace {

// Durations here are int64 nanoseconds, which span about 292 years each way.
constexpr int64_t kSec = 1000000000;
constexpr int64_t kMin = 60 * kSec;

struct Case {
  int64_t nanos;
  const char* text;
};

TEST(Duration, RoundedAndWritten) {
  // Halves go away from zero: 30 s gives 1m0s and -30 s gives -1m0s, while one nanosecond less
  // gives 0s. The largest value is 153722867 minutes and 16.85 s, so it rounds down to
  // 2562047h47m.
  const Case cases[] = {
      {0, "0s"},
      {29 * kSec, "0s"},
      {30 * kSec, "1m0s"},
      {-29 * kSec, "0s"},
      {-30 * kSec, "-1m0s"},
      {30 * kSec - 1, "0s"},
      {-(30 * kSec - 1), "0s"},
      {5 * kMin, "5m0s"},
      {59 * kMin + 29 * kSec, "59m0s"},
      {59 * kMin + 30 * kSec, "1h0m0s"},
      {90 * kMin + 30 * kSec, "1h31m0s"},
      {90 * kMin + 29 * kSec, "1h30m0s"},
      {49 * 60 * kMin, "49h0m0s"},
      {-3 * kMin, "-3m0s"},
      {-(61 * kMin), "-1h1m0s"},
      {std::numeric_limits<int64_t>::max(), "2562047h47m0s"},
      {std::numeric_limits<int64_t>::min(), "-2562047h47m0s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(analyze::formatMinutes(analyze::roundToMinute(c.nanos)), c.text) << c.nanos;
}

TEST(Duration, RoundingNeverLeavesTheRange) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  const int64_t min = std::numeric_limits<int64_t>::min();
  // Division drops the 16.85 s left over at either end. That is under half a minute, so the
  // truncated minute is also the nearest one; adding 30 s before dividing would overflow here.
  EXPECT_EQ(analyze::roundToMinute(max), max / kMin * kMin);
  EXPECT_EQ(analyze::roundToMinute(min), min / kMin * kMin);
}

TEST(Duration, DownDurationNeedsBothTimes) {
  auto at = base::parseRFC3339("2024-05-14T10:00:00Z");
  ASSERT_TRUE(at);
  // The gap is 1h30m30s, and the half minute rounds up to 1h31m.
  EXPECT_EQ(analyze::downDuration(*at, "2024-05-14T08:29:30Z"), "1h31m0s");
  // The same reader as the alert history's: a comma may stand before the fraction.
  EXPECT_EQ(analyze::downDuration(*at, "2024-05-14T08:29:30,0Z"), "1h31m0s");
  // Without a zone the text names no instant, so no duration can be given.
  EXPECT_EQ(analyze::downDuration(*at, "2024-05-14T08:29:30"), "unknown");
  EXPECT_EQ(analyze::downDuration(*at, ""), "unknown");
  EXPECT_EQ(analyze::downDuration(base::Time{}, "2024-05-14T08:29:30Z"), "unknown");
}

}  // namespace
