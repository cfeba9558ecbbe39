#include "swis/retry.hpp"

#include <algorithm>
#include <memory>
#include <random>

namespace swis {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr nanoseconds kFirstPause = seconds(1);
constexpr nanoseconds kLongestPause = seconds(60);
constexpr nanoseconds kLongestRetryAfter = seconds(300);

std::string reasonOf(const AttemptFailure& f) {
  if (f.transport) return "SWIS unreachable (" + f.reason + ")";
  return "SWIS unavailable (HTTP " + std::to_string(f.status) + ")";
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
  if (n < 6) cap = std::min(kLongestPause, kFirstPause * (int64_t(1) << n));
  // The top 53 bits as a fraction in [0, 1].
  double unit = double(draw >> 11) / double((uint64_t(1) << 53) - 1);
  return nanoseconds(int64_t(double(cap.count()) * unit));
}

std::optional<nanoseconds> Retries::after(const AttemptFailure& failure, nanoseconds took) {
  const int n = failures_++;
  if (policy_.Budget.count() <= 0) {
    if (n >= 2) return std::nullopt;
    return backoff_ * (int64_t(1) << n);
  }
  waited_ += took;
  if (waited_ >= policy_.Budget) return std::nullopt;
  nanoseconds pause;
  if (failure.retryAfter) {
    pause = std::min<nanoseconds>(std::max<nanoseconds>(*failure.retryAfter, nanoseconds(0)),
                                  kLongestRetryAfter);
  } else {
    pause = jitteredPause(n, random_());
  }
  pause = std::min(pause, policy_.Budget - waited_);
  if (policy_.Waiting) policy_.Waiting({reasonOf(failure), pause, waited_, policy_.Budget});
  waited_ += pause;
  return pause;
}

}  // namespace swis
