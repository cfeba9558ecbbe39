#include "cli/duration.hpp"

#include <cstdint>

namespace cli {

std::optional<std::chrono::nanoseconds> parseDuration(std::string_view text) {
  using namespace std::chrono;
  if (text.empty()) return std::nullopt;
  nanoseconds total{0};
  while (!text.empty()) {
    int64_t n = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      if (n > 1'000'000'000) return std::nullopt;  // beyond any sensible wait
      n = n * 10 + (text[digits] - '0');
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
    if (n > int64_t(1) << 20 && unit >= hours(1)) return std::nullopt;
    total += unit * n;
  }
  if (total.count() <= 0) return std::nullopt;
  return total;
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
