#include "cli/duration.hpp"

#include <cstdint>

namespace cli {

std::optional<std::chrono::nanoseconds> parseDuration(std::string_view text) {
  using namespace std::chrono;
  if (text.empty()) return std::nullopt;
  // Sums and products stop at the largest duration: a number too large for
  // one reads as that, never as a short or negative one.
  constexpr int64_t kMax = nanoseconds::max().count();
  int64_t total = 0;
  while (!text.empty()) {
    int64_t n = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      const int d = text[digits] - '0';
      n = n > (kMax - d) / 10 ? kMax : n * 10 + d;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    nanoseconds unit;
    if (text.starts_with("ms")) {
      unit = milliseconds(1);
      text.remove_prefix(2);
    } else if (text.starts_with("s")) {
      unit = seconds(1);
      text.remove_prefix(1);
    } else if (text.starts_with("m")) {
      unit = minutes(1);
      text.remove_prefix(1);
    } else if (text.starts_with("h")) {
      unit = hours(1);
      text.remove_prefix(1);
    } else {
      return std::nullopt;
    }
    const int64_t part = n > kMax / unit.count() ? kMax : n * unit.count();
    total = part > kMax - total ? kMax : total + part;
  }
  if (total <= 0) return std::nullopt;
  return nanoseconds(total);
}

std::string formatDuration(std::chrono::nanoseconds d) {
  int64_t s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  if (s < 0) s = 0;
  int64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
  std::string out;
  if (h > 0) out += std::to_string(h) + "h";
  if (h > 0 || m > 0) out += std::to_string(m) + "m";
  if (sec > 0 || out.empty() || h > 0) out += std::to_string(sec) + "s";
  // "30m" rather than "30m0s"; an hour keeps its seconds only when there are some.
  if (h > 0 && sec == 0) out.resize(out.size() - 2);
  if (h > 0 && m == 0 && sec == 0) out.resize(out.size() - 2);
  return out;
}

}  // namespace cli
