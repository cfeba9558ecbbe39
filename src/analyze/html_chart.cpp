/*
 * Turns labelled counts into bar charts written as SVG text. ranked sorts the bars, withOthers
 * folds the tail into a single bar, and barChart draws its input in the order given, so sorting
 * has to come before folding and both before drawing. Positions are worked out from the pixel
 * constants, and the chart's id goes in unescaped, so it must be a plain word.
 */
#include "analyze/html_chart.hpp"

#include <algorithm>
#include <cstdint>

#include "analyze/html_text.hpp"

namespace analyze {

namespace {

constexpr int kWidth = 540;
constexpr int kLabelWidth = 210;    // label column, right-aligned at its edge
constexpr int kValueWidth = 70;     // room for the value after the longest bar
constexpr int kRow = 22;            // height of one bar's row
constexpr int kTop = 30;            // room for the title
constexpr size_t kLabelChars = 30;  // labels longer than this are cut
constexpr size_t kTipChars = 300;   // and in the tooltip longer than this

}  // namespace

std::vector<Bar> ranked(std::vector<Bar> bars) {
  std::stable_sort(bars.begin(), bars.end(),
                   [](const Bar& x, const Bar& y) { return x.value > y.value; });
  return bars;
}

std::vector<Bar> withOthers(std::vector<Bar> bars, size_t keep, std::string_view others) {
  // A list just one longer than keep stays whole, because the extra bar would take up the same
  // row. With keep at 12, 13 bars are unchanged, while 15 become 12 and one for the other 3.
  if (bars.size() <= keep + 1) return bars;
  int64_t rest = 0;
  for (size_t i = keep; i < bars.size(); ++i) {
    // Negative values count as 0, so INT64_MAX - rest cannot overflow, and the sum stops at
    // INT64_MAX instead of wrapping.
    const int64_t v = std::max<int64_t>(bars[i].value, 0);
    rest = v > INT64_MAX - rest ? INT64_MAX : rest + v;
  }
  const size_t n = bars.size() - keep;
  bars.resize(keep);
  bars.push_back({std::string(others) + " (" + num(n) + ")", rest, ""});
  return bars;
}

std::string barChart(std::string_view id, std::string_view title, const std::vector<Bar>& bars,
                     std::string_view empty) {
  const int rows = bars.empty() ? 1 : int(bars.size());
  const int height = kTop + rows * kRow + 8;
  std::string s;
  s.reserve(512 + bars.size() * 320);
  s += "<figure class=\"chart\"><svg class=\"chart\" id=\"chart-";
  s += id;
  s += "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" + num(kWidth) +
       "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(height) +
       "\" aria-label=\"";
  appendEscaped(s, title);
  s += "\"><title>";
  appendEscaped(s, title);
  s += "</title><text class=\"title\" x=\"0\" y=\"18\">";
  appendEscaped(s, title);
  s += "</text>";
  if (bars.empty()) {
    s += "<text class=\"empty\" x=\"0\" y=\"" + num(kTop + 15) + "\">";
    appendEscaped(s, empty);
    s += "</text></svg></figure>\n";
    return s;
  }
  int64_t top = 0;
  for (const auto& b : bars) top = std::max(top, b.value);
  const int span = kWidth - kLabelWidth - 8 - kValueWidth;
  int y = kTop;
  for (const auto& b : bars) {
    // The largest value gets 540 - 210 - 8 - 70 = 252 pixels; 50 out of 200 gets 63. Testing top
    // first avoids a division by zero.
    int w = top <= 0 || b.value <= 0 ? 0 : int(double(b.value) / double(top) * span + 0.5);
    // 1 out of 1000 would round to 0 pixels and look like no value.
    if (b.value > 0 && w < 1) w = 1;
    s += "<g class=\"bar\"><title>";
    appendIsolated(s, cutText(b.label, kTipChars));
    appendEscaped(s, b.note);
    s += ": " + num(b.value) + "</title><text class=\"label\" x=\"" + num(kLabelWidth) + "\" y=\"" +
         num(y + 15) + "\" text-anchor=\"end\">";
    appendIsolated(s, cutText(b.label, kLabelChars));
    // The note is added after the cut, so a long label cannot push out an ID held in it.
    appendEscaped(s, b.note);
    s += "</text><rect x=\"" + num(kLabelWidth + 8) + "\" y=\"" + num(y + 3) + "\" width=\"" +
         num(w) + "\" height=\"" + num(kRow - 6) + "\"/><text class=\"value\" x=\"" +
         num(kLabelWidth + 8 + w + 6) + "\" y=\"" + num(y + 15) + "\">" + num(b.value) +
         "</text></g>";
    y += kRow;
  }
  s += "</svg></figure>\n";
  return s;
}

}  // namespace analyze
