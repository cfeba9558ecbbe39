// The retry policy's arithmetic: pauses, Retry-After as a lower bound, the end
// of a budget, and sums that saturate instead of wrapping (run under UBSan in
// the sanitizer build).
#include "swis/retry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr uint64_t kTop = ~uint64_t(0);  // the largest draw: each pause is its ceiling

swis::AttemptFailure unavailable(std::optional<seconds> retryAfter = std::nullopt) {
  swis::AttemptFailure f;
  f.status = 503;
  f.retryAfter = retryAfter;
  return f;
}

TEST(RetryAfterPause, IsClampedToZeroAndFiveMinutes) {
  struct Case {
    seconds in;
    nanoseconds want;
  };
  for (const auto& c : {
           Case{seconds(0), 0ns},
           Case{seconds(-5), 0ns},
           Case{seconds(std::numeric_limits<int64_t>::min()), 0ns},
           Case{seconds(7), 7s},
           Case{seconds(299), 299s},
           Case{seconds(300), 300s},
           Case{seconds(301), 300s},
           // The year 9999 from now, and beyond any count of nanoseconds.
           Case{seconds(253402300799 - 1800000000), 300s},
           Case{seconds(std::numeric_limits<int64_t>::max()), 300s},
       })
    EXPECT_EQ(swis::retryAfterPause(c.in), c.want) << c.in.count();
}

TEST(JitteredPause, DoublesToAMinuteWhateverTheCount) {
  struct Case {
    int n;
    nanoseconds want;
  };
  for (const auto& c : {Case{0, 1s}, Case{1, 2s}, Case{5, 32s}, Case{6, 60s}, Case{62, 60s},
                        Case{63, 60s}, Case{std::numeric_limits<int>::max(), 60s}, Case{-1, 1s},
                        Case{std::numeric_limits<int>::min(), 1s}}) {
    EXPECT_NEAR(std::chrono::duration<double>(swis::jitteredPause(c.n, kTop)).count(),
                std::chrono::duration<double>(c.want).count(), 1e-6)
        << c.n;
    EXPECT_EQ(swis::jitteredPause(c.n, 0), 0ns) << c.n;
  }
}

// The pauses of a run of failures under `budget`, each attempt taking `took`,
// until the policy gives up (at most `limit` failures).
std::vector<nanoseconds> pausesOf(nanoseconds budget, std::optional<seconds> retryAfter,
                                  uint64_t draw, nanoseconds took = 0ns, size_t limit = 1000) {
  swis::RetryPolicy policy;
  policy.Budget = budget;
  std::function<uint64_t()> random = [draw] { return draw; };
  swis::Retries retries(policy, 100ms, random);
  std::vector<nanoseconds> out;
  while (out.size() < limit) {
    auto p = retries.after(unavailable(retryAfter), took);
    if (!p) break;
    out.push_back(*p);
  }
  return out;
}

TEST(Retries, RetryAfterIsALowerBoundBesideTheBackoff) {
  struct Case {
    const char* name;
    std::optional<seconds> retryAfter;
    uint64_t draw;
    std::vector<nanoseconds> want;  // under a budget of 20 s
  };
  const Case cases[] = {
      {"no Retry-After", std::nullopt, kTop, {1s, 2s, 4s, 8s, 5s}},
      {"Retry-After 0 keeps the backoff", seconds(0), kTop, {1s, 2s, 4s, 8s, 5s}},
      {"a past date keeps the backoff", seconds(-3600), kTop, {1s, 2s, 4s, 8s, 5s}},
      {"a longer Retry-After wins", seconds(3), kTop, {3s, 3s, 4s, 8s, 2s}},
      {"a Retry-After over a zero draw", seconds(3), 0, {3s, 3s, 3s, 3s, 3s, 3s, 2s}},
      {"the 5-minute cap is cut to the budget", seconds(86400), kTop, {20s}},
      {"a date past 2262 is the cap", seconds(std::numeric_limits<int64_t>::max()), kTop, {20s}},
  };
  for (const auto& c : cases) EXPECT_EQ(pausesOf(20s, c.retryAfter, c.draw), c.want) << c.name;
}

TEST(Retries, TheLastPauseEndsWithTheBudgetAndNoAttemptStartsAfterIt) {
  // Attempts of 400 ms: 0.4 + 1 + 0.4 + 2 + 0.4 + 4 = 8.2 s, then 0.4 s more
  // leaves 1.4 s of the 10 s budget: the last pause, and the attempt after it
  // ends the outage.
  auto p = pausesOf(10s, std::nullopt, kTop, 400ms);
  EXPECT_EQ(p, (std::vector<nanoseconds>{1s, 2s, 4s, 1400ms}));
  // An attempt that takes the whole budget (a time-out) leaves no pause.
  EXPECT_TRUE(pausesOf(10s, std::nullopt, kTop, 10s).empty());
  EXPECT_TRUE(pausesOf(10s, std::nullopt, kTop, nanoseconds::max()).empty());
}

TEST(Retries, SumsSaturateAtTheLargestDuration) {
  // A budget as long as a duration can be, and attempts that take as long.
  auto p = pausesOf(nanoseconds::max(), seconds(std::numeric_limits<int64_t>::max()), kTop,
                    nanoseconds::max() / 2, 5);
  EXPECT_EQ(p, (std::vector<nanoseconds>{300s}));
  auto q = pausesOf(nanoseconds::max(), std::nullopt, kTop, 0ns, 200);
  ASSERT_EQ(q.size(), 200u);
  EXPECT_EQ(q.back(), 60s);
  // A negative time taken (a clock that went back) counts as none.
  EXPECT_EQ(pausesOf(3s, std::nullopt, kTop, -1h), (std::vector<nanoseconds>{1s, 2s}));
}

TEST(Retries, WithoutABudgetThreeAttemptsPauseByTheBackoff) {
  swis::RetryPolicy policy;
  std::function<uint64_t()> random = [] { return kTop; };
  for (nanoseconds backoff : {nanoseconds(100ms), nanoseconds::max()}) {
    swis::Retries retries(policy, backoff, random);
    auto a = retries.after(unavailable(seconds(0)), 0ns);
    auto b = retries.after(unavailable(seconds(0)), 0ns);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, backoff);
    EXPECT_EQ(*b, backoff == 100ms ? 200ms : nanoseconds::max());
    EXPECT_FALSE(retries.after(unavailable(), 0ns));
  }
}

}  // namespace
