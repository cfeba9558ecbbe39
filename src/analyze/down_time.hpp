// Down-time durations of the assessment, in the Go-like notation "1h31m0s".
#pragma once

#include <cstdint>
#include <string>

#include "base/time.hpp"

namespace analyze {

// `nanos` rounded to the nearest whole minute, an exact half minute away from
// zero; the result stays within the signed 64-bit range.
int64_t roundToMinute(int64_t nanos);

// A whole number of minutes (as nanoseconds) written "0s", "5m0s", "49h0m0s",
// "-3m0s"; no day unit.
std::string formatMinutes(int64_t nanos);

// The duration text of a down node: `extractedAt` minus the RFC 3339 time
// `lastStatusChange`, to the nearest minute, or "unknown" when the time does not
// parse or `extractedAt` is the zero instant.
std::string downDuration(const base::Time& extractedAt, const std::string& lastStatusChange);

}  // namespace analyze
