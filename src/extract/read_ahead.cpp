#include "extract/read_ahead.hpp"

#include <array>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

namespace extract {

base::Status readAhead(const base::Context& ctx, const swis::Client& c, const Binding& b,
                       PageRows& page, const PageGuards& guards,
                       std::chrono::nanoseconds slowAnswer, int64_t from,
                       base::FunctionRef<base::Status(int64_t start, bool& more)> taken) {
  // Two attempts in turn, each keeping its body's buffer from page to page:
  // the answer being decoded and the next one travelling.
  std::array<swis::AttemptPtr, 2> attempts{swis::newAttempt(), swis::newAttempt()};
  size_t current = 0;
  // How long the last answer took to come back: only a slow one is worth
  // the second thread.
  std::chrono::nanoseconds answered{0};
  auto send = [&](int64_t first, swis::Attempt& a) {
    const auto sent = std::chrono::steady_clock::now();
    c.SendAhead(ctx, pageStatement(b, first), a);
    answered = std::chrono::steady_clock::now() - sent;
  };
  send(from, *attempts[current]);
  for (int64_t start = from;; start += kPageRows) {
    const std::string statement = pageStatement(b, start);
    swis::Attempt& mine = *attempts[current];
    swis::Attempt& next = *attempts[1 - current];
    // The next page is sent while this one is decoded only when the server
    // was slow to answer, this page came back and, as far as a quick look
    // tells, is full, new, fits and keeps the entity within the ceiling:
    // the reading will go on.
    PageLook look;
    auto body = swis::answerOf(mine);
    const bool goesOn = answered >= slowAnswer && body && page.look(*body, look) && look.fits &&
                        look.rows == size_t(kPageRows) && !guards.seen(look.digest) &&
                        guards.fits(kPageRows);
    // The decoding thread decodes the answer in hand (no request: it came
    // back) while this one sends the next statement; it touches the page's
    // records and the client's parser, this one the connection.
    base::Status decoded;
    std::exception_ptr thrown;
    auto decode = [&] {
      try {
        decoded = c.QueryResults(ctx, statement, nullptr, &page.results, &mine);
      } catch (...) {
        thrown = std::current_exception();
      }
    };
    bool overlapped = false;
    if (goesOn) {
      try {
        std::jthread decoder(decode);
        overlapped = true;
        send(start + kPageRows, next);
      } catch (const std::system_error&) {
        // No thread to be had: decoded below, the next page sent after it.
      }
    }
    if (!overlapped) decode();
    if (thrown) std::rethrow_exception(thrown);
    if (!decoded) return decoded;
    bool more = false;
    if (auto st = taken(start, more); !st) return st;
    if (!more) return {};
    if (!overlapped) send(start + kPageRows, next);
    current = 1 - current;
  }
}

}  // namespace extract
