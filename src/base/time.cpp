/*
 * Converts between RFC 3339 text, Unix seconds and calendar dates. daysFromCivil and civilFromDays
 * are inverses, and parsing, formatting and addYears are built on them. A Time keeps its seconds
 * in UTC, so the offset is added before a local date is worked out and subtracted again when an
 * instant is made from one.
 */
#include "base/time.hpp"

#include <chrono>
#include <cstdio>

namespace base {
namespace {

// Reads exactly `n` digits. The bounds are checked here, and `out` is set only on success.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool leap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table.
unsigned daysIn(int64_t y, unsigned m) {
  static constexpr unsigned d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}

struct Civil {
  int64_t y;
  unsigned m, d;
};

// Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
// days. Day 0 becomes 719468: era 4, year 369 of it, day 306, which is 1 January, and the year
// goes from 1969 to 1970.
Civil civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {m <= 2 ? y + 1 : y, m, d};
}

// Rounds down where `/` rounds toward zero: one second before the epoch is day -1 with 86399
// seconds left, not day 0 with -1.
int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // The 153-based term gives the days before a month counted from March: 0 for March, 31 for
  // April, 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

std::optional<Time> parseRFC3339(std::string_view s) {
  int Y, M, D, h, m, sec;
  // The length test comes before any fixed index: 19 characters of date and time, and at least one
  // for the zone.
  if (!digits(s, 0, 4, Y) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, M) || s[7] != '-' ||
      !digits(s, 8, 2, D) || s[10] != 'T' || !digits(s, 11, 2, h) || s[13] != ':' ||
      !digits(s, 14, 2, m) || s[16] != ':' || !digits(s, 17, 2, sec)) {
    return std::nullopt;
  }
  // The month is checked before daysIn uses it. A leap second, written as 60, is refused.
  if (M < 1 || M > 12 || D < 1 || unsigned(D) > daysIn(Y, unsigned(M)) || h > 23 || m > 59 ||
      sec > 59) {
    return std::nullopt;
  }
  size_t pos = 19;
  int32_t nsec = 0;
  if (s[pos] == '.' || s[pos] == ',') {
    size_t start = ++pos;
    int64_t scale = 100000000;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // The first digit counts 100000000 ns, so ".5" gives 500000000. Digits after the ninth are
      // read but dropped, not rounded.
      if (pos - start < 9) nsec += int32_t((s[pos] - '0') * scale);
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }
  if (pos >= s.size()) return std::nullopt;
  int32_t offset = 0;
  if (s[pos] == 'Z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int oh, om;
    if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
        !digits(s, pos + 4, 2, om) || oh > 23 || om > 59) {
      return std::nullopt;
    }
    offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  Time t;
  // 12:00 at +02:00 is stored as 10:00 UTC.
  t.unix = daysFromCivil(Y, unsigned(M), unsigned(D)) * 86400 + h * 3600 + m * 60 + sec - offset;
  t.nsec = nsec;
  t.offset = offset;
  return t;
}

std::string formatRFC3339(const Time& t) {
  int64_t local = t.unix + t.offset;
  int64_t days = floorDiv(local, 86400);
  int64_t secs = local - days * 86400;
  Civil c = civilFromDays(days);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                        static_cast<long long>(c.y), c.m, c.d, static_cast<long long>(secs / 3600),
                        static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  std::string out(buf, size_t(n));
  // A non-zero value has a non-zero digit, which stops the trimming before the point: 500000000
  // prints as ".5".
  if (t.nsec != 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%09d", t.nsec);
    std::string f(frac);
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  if (t.offset == 0) {
    out += 'Z';
  } else {
    int32_t o = t.offset < 0 ? -t.offset : t.offset;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", t.offset < 0 ? '-' : '+', o / 3600, o / 60 % 60);
    out += buf;
  }
  return out;
}

Time nowUTC() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  Time t;
  // Rounding down keeps nsec in 0..999999999 even for a clock before 1970.
  t.unix = floorDiv(ns, 1000000000);
  t.nsec = int32_t(ns - t.unix * 1000000000);
  t.offset = 0;
  return t;
}

int64_t subNanos(const Time& a, const Time& b) {
  // Seconds times 1000000000 can exceed 64 bits, so the sum is done in 128 and then clamped.
  __int128 d = (__int128(a.unix) - b.unix) * 1000000000 + (a.nsec - b.nsec);
  if (d > INT64_MAX) return INT64_MAX;
  if (d < INT64_MIN) return INT64_MIN;
  return int64_t(d);
}

Time addYears(const Time& t, int years) {
  int64_t local = t.unix + t.offset;
  int64_t days = floorDiv(local, 86400);
  int64_t secs = local - days * 86400;
  Civil c = civilFromDays(days);
  int64_t y = c.y + years;
  // Normalise like a calendar: day beyond the month's end rolls into the next month.
  int64_t nd = daysFromCivil(y, c.m, 1) + (c.d - 1);
  // The copy keeps nsec and the offset. For 2024-02-29 plus one year, 1 February 2025 plus 28 days
  // is 1 March.
  Time r = t;
  r.unix = nd * 86400 + secs - t.offset;
  return r;
}

}  // namespace base
