// Instants with nanosecond precision and a fixed zone offset, RFC 3339 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Seconds from 0001-01-01T00:00:00Z to the Unix epoch.
inline constexpr int64_t kYear1ToUnix = 62135596800;

struct Time {
  int64_t unix = -kYear1ToUnix;  // seconds since the Unix epoch; default is year 1
  int32_t nsec = 0;              // 0..999999999
  int32_t offset = 0;            // zone offset east of UTC, in seconds

  bool isZero() const { return unix == -kYear1ToUnix && nsec == 0; }
  friend bool operator==(const Time&, const Time&) = default;
};

// Parses date, 'T', time to the second, an optional fraction (after a point or a
// comma), then 'Z' or ±hh:mm.
std::optional<Time> parseRFC3339(std::string_view s);

// Date, 'T', time, the fraction with trailing zeros removed (none when zero),
// then 'Z' for a zero offset or ±hh:mm.
std::string formatRFC3339(const Time& t);

// The wall clock now, in UTC.
Time nowUTC();

// a - b in nanoseconds, clamped to the signed 64-bit range.
int64_t subNanos(const Time& a, const Time& b);

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d);

// The same instant moved by `years` calendar years in its own zone; a date that
// does not exist in the target year (29 February) rolls over to 1 March.
Time addYears(const Time& t, int years);

}  // namespace base
