// The whole run's progress on one self-updating line of standard error, when
// standard error is a terminal; nothing otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "extract/progress.hpp"
#include "swis/client.hpp"

namespace cli {

class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool active() const { return active_; }

  // What the extraction tells the line: its steps and pages.
  extract::Progress progress();

  // Told before a pause under a retry budget.
  void waiting(const swis::WaitNotice& w);

  // A pause that shows the time left on the line while it waits; the same as
  // base::sleepFor otherwise.
  swis::Sleeper sleeper();

  // Removes the line (before an error line, and at the end).
  void clear();

 private:
  void draw(const std::string& text);

  bool active_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point started_;
  int step_ = 0, steps_ = 0;
  std::string stepName_;
  int64_t rowsDone_ = 0, pagesDone_ = 0;  // of the entities read to the end
  int64_t rows_ = 0, pages_ = 0;          // of the entity being read
  std::string entity_;
  swis::WaitNotice wait_;
};

// "1 row", "2 rows".
std::string counted(int64_t n, std::string_view one, std::string_view many);

// The texts of the line, apart from the terminal that shows them.

// A step begun: "[3/9] interfaces".
std::string stepLine(int step, int steps, std::string_view name);

// A page read, after the step's text: "[3/9] interfaces: 1500 rows, 3 pages,
// 750 rows/s, 2s", the rows and pages counted over the whole run so far and
// the rate over `elapsed`, the time since the run began (0 rows/s before any
// time has passed).
std::string pageLine(std::string_view step, int64_t rows, int64_t pages,
                     std::chrono::nanoseconds elapsed);

// A pause under a retry budget: "SWIS unreachable (connection refused): next
// try in 8 s, waited 2m10s of 30m", with the whole seconds still to wait and
// the time the outage has used of its budget.
std::string waitLine(std::string_view reason, int64_t secondsLeft, std::chrono::nanoseconds waited,
                     std::chrono::nanoseconds budget);

}  // namespace cli
