#include "extract/page_window.hpp"

#include <system_error>

namespace extract {

PageWindow::PageWindow(const base::Context& ctx, const swis::Client& c)
    : ctx_(ctx), client_(c), lanes_(c.connections()) {
  for (size_t i = 0; i < lanes_.size(); ++i) lanes_[i].connection = i;
}

PageWindow::~PageWindow() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  changed_.notify_all();
  // A lane still sending finishes its attempt first: its connection is then
  // free and kept for the next entity.
  for (auto& lane : lanes_) lane.thread.reset();
}

void PageWindow::run(Lane& lane) {
  std::unique_lock lock(mu_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || (lane.assigned && !lane.over); });
    // A page not begun yet when the reading ends is not sent.
    if (stopping_) return;
    lock.unlock();
    client_.SendAhead(ctx_, lane.statement, *lane.attempt, lane.connection);
    lock.lock();
    lane.over = true;
    changed_.notify_all();
  }
}

void PageWindow::send(std::string statement) {
  const size_t at = nextLane_;
  nextLane_ = (nextLane_ + 1) % lanes_.size();
  Lane& lane = lanes_[at];
  {
    std::lock_guard lock(mu_);
    lane.statement = std::move(statement);
    lane.assigned = true;
    lane.over = false;
  }
  lane.note.reset();
  order_.push_back(at);
  if (!lane.thread && !lane.threadless) {
    try {
      lane.thread.emplace([this, &lane] { run(lane); });
    } catch (const std::system_error&) {
      lane.threadless = true;
    }
  }
  if (lane.threadless) {
    client_.SendAhead(ctx_, lane.statement, *lane.attempt, lane.connection);
    std::lock_guard lock(mu_);
    lane.over = true;
    return;
  }
  changed_.notify_all();
}

swis::Attempt& PageWindow::oldest() {
  Lane& lane = lanes_[order_.front()];
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return lane.over; });
  return *lane.attempt;
}

swis::Attempt* PageWindow::back(size_t i) {
  Lane& lane = lanes_[order_[i]];
  std::lock_guard lock(mu_);
  return lane.over ? lane.attempt.get() : nullptr;
}

std::optional<bool>& PageWindow::note(size_t i) {
  return lanes_[order_[i]].note;
}

void PageWindow::pop() {
  Lane& lane = lanes_[order_.front()];
  {
    std::lock_guard lock(mu_);
    lane.assigned = false;
    lane.over = false;
  }
  order_.pop_front();
}

namespace {

// True when a page in the window came back and ends the reading: its attempt
// failed, or `goesOn` finds that no page follows it.
bool endsReading(PageWindow& window, const std::function<bool(std::string_view body)>& goesOn) {
  for (size_t i = 0; i < window.size(); ++i) {
    swis::Attempt* a = window.back(i);
    if (a == nullptr) continue;
    std::optional<bool>& on = window.note(i);
    if (!on) {
      auto body = swis::answerOf(*a);
      on = body && goesOn(*body);
    }
    if (!*on) return true;
  }
  return false;
}

}  // namespace

base::Status readWindow(
    const base::Context& ctx, const swis::Client& c,
    const std::function<std::string(int64_t start)>& statement, int64_t from, int64_t pageRows,
    int64_t rowCeiling, const std::function<bool(std::string_view body)>& goesOn,
    const std::function<base::Status(int64_t start, swis::Attempt& attempt, bool& more)>& take) {
  PageWindow window(ctx, c);
  // The window holds the pages from `start` (the oldest) to before `next`.
  int64_t next = from;
  for (int64_t start = from;; start += pageRows) {
    // A page is sent as the one-connection reading would send it: only while
    // the rows before it are within the ceiling, and none once a page that
    // came back ends the reading. The oldest page always is.
    while (!window.full() &&
           (window.size() == 0 || (next - 1 <= rowCeiling && !endsReading(window, goesOn)))) {
      window.send(statement(next));
      next += pageRows;
    }
    bool more = false;
    if (auto st = take(start, window.oldest(), more); !st) return st;
    window.pop();
    if (!more) return {};
  }
}

}  // namespace extract
