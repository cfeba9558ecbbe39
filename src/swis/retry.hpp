// When a failed attempt of a query is tried again, and after what pause: the
// fixed three attempts by default, or a time budget with jittered exponential
// pauses.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "swis/client.hpp"

namespace swis {

// One failed attempt: no response (transport), or a status of 500 and above,
// or 429 (which only a budget retries).
struct AttemptFailure {
  bool transport = false;
  std::string reason;  // the transport's short reason ("connection refused")
  long status = 0;
  std::optional<std::chrono::seconds> retryAfter;  // the answer's Retry-After
};

// True when a status of 300 to 499 ends the query at once (a budget tries 429 again).
bool rejectedAtOnce(long status, const RetryPolicy& policy);

// The retry state of one query call. Under a budget every retry pauses: the
// jittered backoff, or the answer's Retry-After when that is longer (at most
// 5 minutes). The budget counts the attempts and the pauses from the outage's
// first failure; the last pause is cut to what is left of it, and no attempt
// starts once it is used up, so the last attempt starts at the budget's end at
// the latest and the query ends at most one request time-out after it. All
// sums saturate: no duration, however large, wraps round to a short one.
class Retries {
 public:
  Retries(const RetryPolicy& policy, std::chrono::nanoseconds backoff,
          const std::function<uint64_t()>& random)
      : policy_(policy), backoff_(backoff), random_(random) {}

  // The pause before the next attempt after `failure` (which took `took`), or
  // nullopt when no attempt is left. Tells the policy's observer of the wait.
  std::optional<std::chrono::nanoseconds> after(const AttemptFailure& failure,
                                                std::chrono::nanoseconds took);

 private:
  const RetryPolicy& policy_;
  std::chrono::nanoseconds backoff_;
  const std::function<uint64_t()>& random_;
  int failures_ = 0;
  std::chrono::nanoseconds waited_{0};  // since the first failure: attempts and pauses
};

// A Retry-After (seconds from now; a date in the past is 0 or less) as a
// pause: at least 0, at most 5 minutes, whatever its size.
std::chrono::nanoseconds retryAfterPause(std::chrono::seconds retryAfter);

// Draws from a generator seeded once from the system's random source.
std::function<uint64_t()> systemRandom();

// The pause of the `n`-th retry (counted from 0) under a budget: a uniform
// draw from [0, min(60 s, 1 s * 2^n)], from the 64-bit `draw`.
std::chrono::nanoseconds jitteredPause(int n, uint64_t draw);

}  // namespace swis
