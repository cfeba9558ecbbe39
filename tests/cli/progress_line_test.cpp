// The texts of the progress line: a step, a page read, a pause under a retry
// budget (the README quotes the last).
#include "cli/progress_line.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Each row calls one of the three formatters with fixed counts and durations, so the expected text
// needs no clock. Rates are whole numbers rounded down: 1500000 rows over 3725 s is 402.7, shown
// as 402, and 3725 s reads 1h2m5s. A zero duration must give 0 rows/s, not a division by zero.
TEST(ProgressLine, Texts) {
  struct Case {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"step", cli::stepLine(3, 9, "interfaces"), "[3/9] interfaces"},
      {"first page", cli::pageLine("[1/9] nodes", 500, 1, 2s),
       "[1/9] nodes: 500 rows, 1 page, 250 rows/s, 2s"},
      {"one row", cli::pageLine("[1/9] nodes", 1, 1, 1s),
       "[1/9] nodes: 1 row, 1 page, 1 rows/s, 1s"},
      {"no rows", cli::pageLine("[2/9] volumes", 0, 1, 0s),
       "[2/9] volumes: 0 rows, 1 page, 0 rows/s, 0s"},
      {"rate rounds down", cli::pageLine("[4/9] groups", 1000, 2, 3s),
       "[4/9] groups: 1000 rows, 2 pages, 333 rows/s, 3s"},
      {"before any time", cli::pageLine("[1/9] nodes", 500, 1, 0ns),
       "[1/9] nodes: 500 rows, 1 page, 0 rows/s, 0s"},
      {"long run", cli::pageLine("[9/9] alert history", 1500000, 3000, 3725s),
       "[9/9] alert history: 1500000 rows, 3000 pages, 402 rows/s, 1h2m5s"},
      {"wait", cli::waitLine("SWIS unreachable (connection refused)", 8, 130s, 30min),
       "SWIS unreachable (connection refused): next try in 8 s, waited 2m10s of 30m"},
      {"wait, first pause", cli::waitLine("SWIS answered 503", 1, 0s, 90s),
       "SWIS answered 503: next try in 1 s, waited 0s of 1m30s"},
  };
  // EXPECT lets the loop go on after a mismatch, and the row's name tells which text differed.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

}  // namespace
