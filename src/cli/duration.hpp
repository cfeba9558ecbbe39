// Durations on the command line ("90s", "30m", "2h", "1h30m") and on the
// progress line ("2m10s").
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The longest budget --retry-for takes: a week. An outage longer than that is
// no outage to wait through, and a week keeps every sum of the retry
// arithmetic far from its limits.
inline constexpr std::chrono::hours kLongestRetryBudget{7 * 24};

// A positive duration: one or more whole numbers each followed by a unit
// (ms, s, m, h); nullopt for anything else. One too long to count in
// nanoseconds (about 292 years) is the largest duration.
std::optional<std::chrono::nanoseconds> parseDuration(std::string_view text);

// Whole seconds as hours, minutes and seconds without the zero parts: "8s",
// "2m10s", "30m", "1h0m5s"; "0s" for less than a second.
std::string formatDuration(std::chrono::nanoseconds d);

}  // namespace cli
