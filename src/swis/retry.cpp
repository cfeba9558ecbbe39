#include "swis/retry.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <random>

namespace swis {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr nanoseconds kFirstPause = seconds(1);
constexpr nanoseconds kLongestPause = seconds(60);
constexpr seconds kLongestRetryAfter = seconds(300);
// Failures counted no further: the pause stops growing long before.
constexpr int kCountedFailures = 64;

std::string reasonOf(const AttemptFailure& f, const std::string& service) {
  if (f.transport) return service + " unreachable (" + f.reason + ")";
  return service + " unavailable (HTTP " + std::to_string(f.status) + ")";
}

// a + b for durations of at least zero, at most the largest duration.
nanoseconds addSaturated(nanoseconds a, nanoseconds b) {
  if (b > nanoseconds::max() - a) return nanoseconds::max();
  return a + b;
}

// `d` times 2^n for a duration of at least zero, at most the largest duration.
nanoseconds doubledSaturated(nanoseconds d, int n) {
  for (int i = 0; i < n; ++i) d = addSaturated(d, d);
  return d;
}

}  // namespace

std::function<uint64_t()> systemRandom() {
  std::random_device seed;
  auto gen = std::make_shared<std::mt19937_64>((uint64_t(seed()) << 32) ^ seed());
  return [gen] { return (*gen)(); };
}

bool rejectedAtOnce(long status, const RetryPolicy& policy) {
  if (status < 300 || status > 499) return false;
  return !(status == 429 && policy.Budget.count() > 0);
}

nanoseconds jitteredPause(int n, uint64_t draw) {
  nanoseconds cap = kLongestPause;
  if (n < 6) cap = std::min(kLongestPause, kFirstPause * (int64_t(1) << std::max(n, 0)));
  // The top 53 bits as a fraction in [0, 1].
  double unit = double(draw >> 11) / double((uint64_t(1) << 53) - 1);
  return nanoseconds(int64_t(double(cap.count()) * unit));
}

nanoseconds retryAfterPause(seconds retryAfter) {
  // Compared in seconds: a date centuries ahead has no nanosecond count.
  if (retryAfter <= seconds(0)) return nanoseconds(0);
  if (retryAfter >= kLongestRetryAfter) return kLongestRetryAfter;
  return retryAfter;
}

std::optional<nanoseconds> Retries::after(const AttemptFailure& failure, nanoseconds took) {
  const int n = failures_;
  if (failures_ < kCountedFailures) ++failures_;
  if (policy_.Budget.count() <= 0) {
    if (n >= 2) return std::nullopt;
    return doubledSaturated(std::max(backoff_, nanoseconds(0)), n);
  }
  waited_ = addSaturated(waited_, std::max(took, nanoseconds(0)));
  if (waited_ >= policy_.Budget) return std::nullopt;
  // The backoff always: an answer that asks for no wait, or for a wait that
  // is already over, is no reason to send the next attempt at once.
  nanoseconds pause = jitteredPause(n, random_());
  if (failure.retryAfter) pause = std::max(pause, retryAfterPause(*failure.retryAfter));
  // The last pause ends where the budget does, and the attempt after it is the
  // last one: a run ends at most one request time-out after its budget.
  pause = std::min(pause, policy_.Budget - waited_);
  if (policy_.Waiting)
    policy_.Waiting({reasonOf(failure, policy_.Service), pause, waited_, policy_.Budget});
  waited_ += pause;
  return pause;
}

}  // namespace swis
