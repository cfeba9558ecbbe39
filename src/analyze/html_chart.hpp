// Charts as inline SVG, drawn from counts: no script and no library needed to
// see them, and they keep their size in print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace analyze {

struct Bar {
  std::string label;  // any text; escaped when drawn
  int64_t value = 0;
  std::string note;  // the page's own words after the label, such as " (alert:7)"
};

// The bars a chart draws: the first kChartBars, and one more for the rest.
inline constexpr size_t kChartBars = 20;

// `bars` in descending order of value, ties in the order given.
std::vector<Bar> ranked(std::vector<Bar> bars);

// The first `keep` bars and, when there are more, one bar named `others` (with
// their number in brackets) holding the sum of their values.
std::vector<Bar> withOthers(std::vector<Bar> bars, size_t keep, std::string_view others);

// A horizontal bar chart: one row per bar, in the order given, each with its
// label (cut to fit; in the bar's tooltip up to 300 characters), its bar
// scaled to the largest value and the value itself. Labels are isolated
// (U+2068 ... U+2069) from the text around them. `id` names the chart (an ASCII word);
// `title` is its heading; `empty` is drawn instead of bars when there are none.
std::string barChart(std::string_view id, std::string_view title, const std::vector<Bar>& bars,
                     std::string_view empty);

}  // namespace analyze
