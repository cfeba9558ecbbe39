// A custom poller's thresholds as Orion holds them (texts such as "> 80",
// ">= 5", "< 10", "= 3") and the comparisons of the triggers they become.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zabbix {

// One threshold as a comparison of the item's value with a number.
struct PollerComparison {
  std::string_view op;  // as a trigger expression writes it: >, >=, <, <=, = or <>
  std::string number;   // decimal, as written: an optional '-', digits, an optional fraction
};

// The comparison `text` holds: an operator (>, >=, <, <=, =, ==, <>, !=) and
// a decimal number (an optional sign, digits, an optional '.' and digits),
// spaces around either; none for any other text (a unit, a word, an
// expression, a second comparison), which is listed, not guessed. An empty
// text is no threshold: none too, told apart by the caller.
std::optional<PollerComparison> pollerComparison(std::string_view text);

// `number` (as pollerComparison gives it) multiplied by `multiplier`, a power
// of ten written "1", "0.1", "0.01", ...: the threshold of an item whose value
// a MULTIPLIER step scales ("30000" ticks and "0.01" give "300"). Exact:
// digits are moved, never rounded. An empty multiplier leaves it as it is.
std::string scaledNumber(std::string_view number, std::string_view multiplier);

}  // namespace zabbix
