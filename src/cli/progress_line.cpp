/*
 * Draws the run's progress and the countdown of a pause on one line of standard error. The
 * callbacks from progress() and sleeper() update the counters and redraw through draw(), while
 * waiting() stores the notice that the next pause shows. Those callbacks hold a pointer to the
 * ProgressLine, which must outlive them.
 */
#include "cli/progress_line.hpp"

#include <cstdio>

#include "base/console.hpp"
#include "base/context.hpp"
#include "base/terminal_text.hpp"
#include "cli/duration.hpp"

namespace cli {

std::string counted(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string stepLine(int step, int steps, std::string_view name) {
  return "[" + std::to_string(step) + "/" + std::to_string(steps) + "] " + std::string(name);
}

std::string pageLine(std::string_view step, int64_t rows, int64_t pages,
                     std::chrono::nanoseconds elapsed) {
  double secs = std::chrono::duration<double>(elapsed).count();
  int64_t rate = secs > 0 ? int64_t(double(rows) / secs) : 0;
  return std::string(step) + ": " + counted(rows, "row", "rows") + ", " +
         counted(pages, "page", "pages") + ", " + std::to_string(rate) + " rows/s, " +
         formatDuration(elapsed);
}

std::string waitLine(std::string_view reason, int64_t secondsLeft, std::chrono::nanoseconds waited,
                     std::chrono::nanoseconds budget) {
  return std::string(reason) + ": next try in " + std::to_string(secondsLeft) + " s, waited " +
         formatDuration(waited) + " of " + formatDuration(budget);
}

ProgressLine::ProgressLine()
    : active_(base::stderrIsTerminal()), started_(std::chrono::steady_clock::now()) {}

void ProgressLine::draw(const std::string& text) {
  // The carriage return and ESC[K wipe the old line first, so a shorter text leaves no tail of a
  // longer one. Only the text goes through terminalSafe, not these controls.
  std::fprintf(stderr, "\r\033[K%s", base::terminalSafe(text).c_str());
  std::fflush(stderr);
  shown_ = true;
}

extract::Progress ProgressLine::progress() {
  extract::Progress p;
  if (!active_) return p;
  p.step = [this](int step, int steps, std::string_view name) {
    step_ = step;
    steps_ = steps;
    stepName_ = name;
    draw(stepLine(step_, steps_, stepName_));
  };
  p.page = [this](std::string_view entity, int64_t rows, int64_t pages) {
    // Page 1 also marks a new read when the same entity is read twice in a row. `rows` and `pages`
    // are running figures of one read, so they join the totals only when the next read begins.
    if (pages == 1 || entity != entity_) {
      // A new read: the one before it is over.
      rowsDone_ += rows_;
      pagesDone_ += pages_;
      entity_ = entity;
    }
    rows_ = rows;
    pages_ = pages;
    draw(pageLine(stepLine(step_, steps_, stepName_), rowsDone_ + rows_, pagesDone_ + pages_,
                  std::chrono::steady_clock::now() - started_));
  };
  return p;
}

void ProgressLine::waiting(const swis::WaitNotice& w) {
  wait_ = w;
}

swis::Sleeper ProgressLine::sleeper() {
  if (!active_) return base::sleepFor;
  return [this](const base::Context& ctx, std::chrono::nanoseconds d) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (;;) {
      auto slept = steady_clock::now() - start;
      if (slept >= d) return true;
      auto left = d - slept;
      // Rounded up, so 2.3 s left shows as 3. The slice below is then 2.3 - 2 = 0.3 s, after which
      // the line shows 2.
      int64_t leftSecs = duration_cast<seconds>(left + nanoseconds(999'999'999)).count();
      if (!wait_.reason.empty()) {
        draw(waitLine(wait_.reason, leftSecs, wait_.waited + slept, wait_.budget));
      }
      // Whole seconds of the countdown: the line changes when its number does.
      auto slice = left - (seconds(leftSecs - 1));
      if (slice <= nanoseconds(0) || slice > left) slice = left;
      // A pause that base::sleepFor cuts short ends the countdown, and the caller gets false.
      if (!base::sleepFor(ctx, slice)) return false;
    }
  };
}

void ProgressLine::clear() {
  // Without a drawn line no control sequence is written, so redirected error output stays free of
  // them.
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace cli
