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
};

// A horizontal bar chart: one row per bar, in the order given, each with its
// label (cut to fit; the whole label in the bar's tooltip), its bar scaled to
// the largest value and the value itself. `id` names the chart (an ASCII word);
// `title` is its heading; `empty` is drawn instead of bars when there are none.
std::string barChart(std::string_view id, std::string_view title, const std::vector<Bar>& bars,
                     std::string_view empty);

}  // namespace analyze
