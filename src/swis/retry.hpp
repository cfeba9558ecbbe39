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

// The retry state of one query call.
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

// Draws from a generator seeded once from the system's random source.
std::function<uint64_t()> systemRandom();

// The pause of the `n`-th retry (counted from 0) under a budget: a uniform
// draw from [0, min(60 s, 1 s * 2^n)], from the 64-bit `draw`.
std::chrono::nanoseconds jitteredPause(int n, uint64_t draw);

}  // namespace swis
