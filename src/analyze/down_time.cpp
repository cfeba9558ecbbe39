#include "analyze/down_time.hpp"

namespace analyze {
namespace {

constexpr int64_t kMinute = int64_t(60) * 1000000000;

}  // namespace

int64_t roundToMinute(int64_t nanos) {
  // Rounding can never leave the range: the limits themselves lie less than half
  // a minute past a whole minute.
  int64_t r = nanos % kMinute;
  if (nanos < 0) {
    r = -r;
    return r + r < kMinute ? nanos + r : nanos - kMinute + r;
  }
  return r + r < kMinute ? nanos - r : nanos + kMinute - r;
}

std::string formatMinutes(int64_t nanos) {
  if (nanos == 0) return "0s";
  std::string out;
  // Work on the magnitude as unsigned so that the most negative value is fine.
  uint64_t mag = nanos < 0 ? uint64_t(0) - uint64_t(nanos) : uint64_t(nanos);
  if (nanos < 0) out.push_back('-');
  uint64_t minutes = mag / uint64_t(kMinute);
  uint64_t hours = minutes / 60;
  if (hours > 0) out.append(std::to_string(hours)).push_back('h');
  out.append(std::to_string(minutes % 60)).append("m0s");
  return out;
}

std::string downDuration(const base::Time& extractedAt, const std::string& lastStatusChange) {
  auto since = base::parseRFC3339(lastStatusChange);
  if (!since || extractedAt.isZero()) return "unknown";
  return formatMinutes(roundToMinute(base::subNanos(extractedAt, *since)));
}

}  // namespace analyze
