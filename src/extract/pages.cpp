#include "extract/pages.hpp"

#include <array>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/digest.hpp"
#include "base/limits.hpp"
#include "checkpoint/checkpoint.hpp"
#include "extract/page_window.hpp"

namespace extract {

std::string pageStatement(const Binding& b, int64_t start) {
  std::string s;
  s.reserve(64 + b.columns.size() + b.entity.size() + b.id.size() +
            (b.where ? b.where->size() : 0));
  s.append("SELECT ").append(b.columns).append(" FROM ").append(b.entity);
  if (b.where) s.append(" WHERE ").append(*b.where);
  s.append(" ORDER BY ").append(b.id);
  s.append(" WITH ROWS ")
      .append(std::to_string(start))
      .append(" TO ")
      .append(std::to_string(start + kPageRows - 1));
  return s;
}

uint64_t pageDigest(std::string_view first, std::string_view last, size_t rows) {
  return base::digest64(first, last) ^ (uint64_t(rows) * 0x9e3779b97f4a7c15ull);
}

void appendIdentity(std::string& out, const Capture& c) {
  out.push_back(char('0' + int(c.kind)));
  if (c.kind == json::Kind::String) {
    out.append(c.text);
  } else if (c.integer) {
    out.append(std::to_string(c.number));
  }
}

namespace {

std::string window(int64_t from) {
  return "WITH ROWS " + std::to_string(from) + " TO " + std::to_string(from + kPageRows - 1);
}

base::Error ignoredWindow(const Binding& b, int64_t start, std::string_view what) {
  return base::Error::failed("SWIS server ignored the row window for " + std::string(b.entity) +
                             ": " + window(start) + " returned " + std::string(what));
}

}  // namespace

base::Status readPages(const base::Context& ctx, const swis::Client& c, const Binding& b,
                       const Progress& progress, const PageRows& page,
                       const std::function<base::Status()>& afterPage) {
  int64_t rows = 0, pageCount = 0;
  // A server that ignores the row window answers every page with the same rows
  // (or with a few pages in turn, or with more rows than asked): reading on
  // would never end. Pages are told apart by what they decode to, so that white
  // space or the order of members makes no difference.
  std::unordered_map<uint64_t, int64_t> seen;  // full pages read: digest to first row
  checkpoint::Checkpoint* const journal = progress.checkpoint;
  // The last page came whole from the journal, and what it decoded to at its end.
  bool recorded = false;
  uint64_t recordedSeam = 0;
  const auto seamOf = page.seam ? page.seam : page.digest;

  // What follows once a page is decoded: its checks, the caller's work and
  // progress. `more` is set when the next page is to be read.
  auto taken = [&](int64_t start, bool& more) -> base::Status {
    if (auto e = page.rowError())
      return base::failWrap("decode " + std::string(b.entity) + " row", std::move(*e));
    size_t n = page.rows();
    if (n > size_t(kPageRows))
      return std::unexpected(ignoredWindow(b, start, std::to_string(n) + " rows"));
    if (n == size_t(kPageRows)) {
      auto [at, fresh] = seen.emplace(page.digest(), start);
      if (!fresh)
        return std::unexpected(ignoredWindow(b, start, "the rows of " + window(at->second)));
      if (journal && journal->replayedLast()) {
        recorded = true;
        recordedSeam = seamOf();
      }
    }
    if (rows + int64_t(n) > progress.rowCeiling) {
      return std::unexpected(base::Error{
          base::Error::kRowCeiling,
          "SWIS server sent more than " + std::to_string(progress.rowCeiling) + " rows of " +
              std::string(b.entity) + ", more than any Orion estate holds: stopped reading",
          nullptr});
    }
    if (auto st = afterPage(); !st) return st;
    // Decoded and checked: only now is the page written to the checkpoint.
    if (journal) {
      if (auto st = journal->keep(); !st) return st;
    }
    rows += int64_t(n);
    ++pageCount;
    if (progress.page) progress.page(b.entity, rows, pageCount);
    more = n == size_t(kPageRows);
    return {};
  };

  // Sending the next page while this one is decoded, from `from` on. Not while
  // the journal may still answer a statement: it answers them one after
  // another on this thread, and an entity whose recorded pages end is checked
  // first (below); the pages that follow are recorded from the decoding thread,
  // which hands them to the journal's writer. Not under an address-space
  // limit, where a thread's stack and arena would decide whether the run fits.
  const bool overlaps = page.look && !base::addressSpaceLimited();
  auto readAhead = [&](int64_t from) -> base::Status {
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
      const bool goesOn = answered >= progress.slowAnswer && body && page.look(*body, look) &&
                          look.fits && look.rows == size_t(kPageRows) &&
                          !seen.contains(look.digest) && rows + kPageRows <= progress.rowCeiling;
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
  };

  // With more than one connection, the pages travel on all of them at once
  // (page_window.hpp) and are decoded here in order as they come back.
  auto readWindowed = [&](int64_t from) -> base::Status {
    auto statement = [&b](int64_t start) { return pageStatement(b, start); };
    // Without a quick look, a page that came back is taken to go on: the
    // read still ends at the page that ends it once that page is decoded.
    auto goesOn = [&](std::string_view body) {
      if (!page.look) return true;
      PageLook look;
      return page.look(body, look) && look.fits && look.rows == size_t(kPageRows) &&
             !seen.contains(look.digest);
    };
    auto take = [&](int64_t start, swis::Attempt& attempt, bool& more) -> base::Status {
      if (auto st = c.QueryResults(ctx, pageStatement(b, start), nullptr, &page.results, &attempt);
          !st)
        return st;
      return taken(start, more);
    };
    return readWindow(ctx, c, statement, from, kPageRows, progress.rowCeiling, goesOn, take);
  };

  for (int64_t start = 1;; start += kPageRows) {
    if (c.connections() > 1 && !recorded && (journal == nullptr || !journal->replaying()))
      return readWindowed(start);
    if (overlaps && !recorded && (journal == nullptr || !journal->replaying()))
      return readAhead(start);
    std::string statement = pageStatement(b, start);
    if (recorded && !journal->holds(statement)) {
      // The journal's pages of this entity end here. Were rows added or
      // removed before this point since it was made, the next page would
      // repeat or miss some: the last recorded page is asked again and must
      // end as it did.
      journal->setLive(true);
      auto st = c.QueryResults(ctx, pageStatement(b, start - kPageRows), nullptr, &page.results);
      journal->setLive(false);
      if (!st) return st;
      const bool same =
          !page.rowError() && page.rows() == size_t(kPageRows) && seamOf() == recordedSeam;
      page.results.reset();
      if (!same) return std::unexpected(journal->changed(b.entity));
    }
    recorded = false;
    if (auto st = c.QueryResults(ctx, statement, nullptr, &page.results); !st) return st;
    bool more = false;
    if (auto st = taken(start, more); !st) return st;
    if (!more) return {};
  }
}

}  // namespace extract
