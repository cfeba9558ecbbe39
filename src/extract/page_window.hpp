// The pages of one entity in flight at once, each on a connection of its own
// (`extract --connections N`): sent in statement order, taken in that order
// once each has come back.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "swis/client.hpp"

namespace extract {

// Up to one page per connection of the client travels at a time: a page is
// sent from a thread of the connection's own (Client::SendAhead: one attempt,
// no retries), and the command's thread takes the oldest page sent once its
// attempt is over, while the later ones still travel. The window never holds
// more pages than the client has connections; a connection gets its next page
// only once the page it carried was taken. When no thread can be had for a
// connection, its pages are sent from the caller's thread as it sends them.
class PageWindow {
 public:
  PageWindow(const base::Context& ctx, const swis::Client& c);
  // Waits for the pages still travelling (their answers are dropped), so that
  // the connections are free for the next entity.
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  size_t size() const { return order_.size(); }
  bool full() const { return order_.size() == lanes_.size(); }

  // Sends `statement` on the next free connection. Only when not full().
  void send(std::string statement);

  // The attempt of the oldest page sent and not taken, once it is over. Only
  // when size() > 0.
  swis::Attempt& oldest();

  // Whether the i-th page (0: the oldest) has come back, and its attempt
  // then; nullptr while it travels.
  swis::Attempt* back(size_t i);

  // What the caller made of the i-th page once it came back (for example:
  // whether the reading goes on after it), kept with it until it is taken.
  std::optional<bool>& note(size_t i);

  // The oldest page is taken: its connection is free for the next one.
  void pop();

 private:
  struct Lane {
    size_t connection = 0;
    swis::AttemptPtr attempt = swis::newAttempt();
    std::string statement;
    bool assigned = false;  // a statement waits to be sent, or travels
    bool over = false;      // its attempt came back
    std::optional<bool> note;
    std::optional<std::jthread> thread;  // started on the lane's first page
    bool threadless = false;             // no thread could be had: sent by the caller
  };

  void run(Lane& lane);

  const base::Context& ctx_;
  const swis::Client& client_;
  std::vector<Lane> lanes_;
  std::deque<size_t> order_;  // lanes with pages, oldest first
  size_t nextLane_ = 0;
  bool stopping_ = false;
  std::mutex mu_;
  std::condition_variable changed_;
};

// Reads the pages of an entity from `from` on through a window of the
// client's connections: pages are sent while the window has room, none whose
// first row lies past `rowCeiling` and none once a page that came back is
// found (by `goesOn`, given its answer, or none when the attempt failed) to
// end the reading; `take` decodes and checks the oldest page with its attempt
// (trying again on its connection when the attempt failed) and sets `more`
// when the next page is to be read. The first error of `take` ends the read,
// with at most connections - 1 pages travelling after the page it was about.
base::Status readWindow(
    const base::Context& ctx, const swis::Client& c,
    const std::function<std::string(int64_t start)>& statement, int64_t from, int64_t pageRows,
    int64_t rowCeiling, const std::function<bool(std::string_view body)>& goesOn,
    const std::function<base::Status(int64_t start, swis::Attempt& attempt, bool& more)>& take);

}  // namespace extract
