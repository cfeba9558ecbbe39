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

ProgressLine::ProgressLine()
    : active_(base::stderrIsTerminal()), started_(std::chrono::steady_clock::now()) {}

std::string ProgressLine::stepText() const {
  std::string s = "[" + std::to_string(step_) + "/" + std::to_string(steps_) + "] " + stepName_;
  return s;
}

void ProgressLine::draw(const std::string& text) {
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
    draw(stepText());
  };
  p.page = [this](std::string_view entity, int64_t rows, int64_t pages) {
    if (pages == 1 || entity != entity_) {
      // A new read: the one before it is over.
      rowsDone_ += rows_;
      pagesDone_ += pages_;
      entity_ = entity;
    }
    rows_ = rows;
    pages_ = pages;
    int64_t allRows = rowsDone_ + rows_, allPages = pagesDone_ + pages_;
    auto elapsed = std::chrono::steady_clock::now() - started_;
    double secs = std::chrono::duration<double>(elapsed).count();
    int64_t rate = secs > 0 ? int64_t(double(allRows) / secs) : 0;
    draw(stepText() + ": " + counted(allRows, "row", "rows") + ", " +
         counted(allPages, "page", "pages") + ", " + std::to_string(rate) + " rows/s, " +
         formatDuration(elapsed));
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
      int64_t leftSecs = duration_cast<seconds>(left + nanoseconds(999'999'999)).count();
      if (!wait_.reason.empty()) {
        draw(wait_.reason + ": next try in " + std::to_string(leftSecs) + " s, waited " +
             formatDuration(wait_.waited + slept) + " of " + formatDuration(wait_.budget));
      }
      // Whole seconds of the countdown: the line changes when its number does.
      auto slice = left - (seconds(leftSecs - 1));
      if (slice <= nanoseconds(0) || slice > left) slice = left;
      if (!base::sleepFor(ctx, slice)) return false;
    }
  };
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace cli
