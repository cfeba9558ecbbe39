#include "extract/pages.hpp"

#include "base/digest.hpp"
#include "base/limits.hpp"
#include "checkpoint/checkpoint.hpp"
#include "extract/page_guards.hpp"
#include "extract/page_window.hpp"
#include "extract/read_ahead.hpp"

namespace extract {

std::string pageStatement(const Binding& b, int64_t start) {
  std::string s;
  s.reserve(64 + b.columns.size() + b.entity.size() + b.id.size() +
            (b.where ? b.where->size() : 0));
  s.append("SELECT ").append(b.columns).append(" FROM ").append(b.entity);
  if (b.where) s.append(" WHERE ").append(*b.where);
  s.append(" ORDER BY ").append(b.id).append(" ").append(rowWindow(start));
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

base::Status readPages(const base::Context& ctx, const swis::Client& c, const Binding& b,
                       const Progress& progress, PageRows& page,
                       const std::function<base::Status()>& afterPage) {
  // A server that ignores the row window answers every page with the same rows
  // (or with a few pages in turn, or with more rows than asked): reading on
  // would never end.
  PageGuards guards(b.entity, progress.rowCeiling);
  checkpoint::Checkpoint* const journal = progress.checkpoint;
  // The last page came whole from the journal, and what it decoded to at its end.
  bool recorded = false;
  uint64_t recordedSeam = 0;

  // What follows once a page is decoded: its checks, the caller's work and
  // progress. `more` is set when the next page is to be read.
  auto taken = [&](int64_t start, bool& more) -> base::Status {
    if (auto e = page.rowError())
      return base::failWrap("decode " + std::string(b.entity) + " row", std::move(*e));
    const size_t n = page.rows();
    if (auto st = guards.check(start, n, [&page] { return page.digest(); }); !st) return st;
    if (n == size_t(kPageRows) && journal && journal->replayedLast()) {
      recorded = true;
      recordedSeam = page.seam();
    }
    if (auto st = afterPage(); !st) return st;
    // Decoded and checked: only now is the page written to the checkpoint.
    if (journal) {
      if (auto st = journal->keep(); !st) return st;
    }
    guards.taken(n);
    if (progress.page) progress.page(b.entity, guards.rows(), guards.pages());
    more = n == size_t(kPageRows);
    return {};
  };

  // Sending the next page while this one is decoded (read_ahead.hpp). Not
  // while the journal may still answer a statement: it answers them one after
  // another on this thread, and an entity whose recorded pages end is checked
  // first (below); the pages that follow are recorded from the decoding thread,
  // which hands them to the journal's writer. Not under an address-space
  // limit, where a thread's stack and arena would decide whether the run fits.
  const bool overlaps = page.looks() && !base::addressSpaceLimited();

  // With more than one connection, the pages travel on all of them at once
  // (page_window.hpp) and are decoded here in order as they come back.
  auto readWindowed = [&](int64_t from) -> base::Status {
    auto statement = [&b](int64_t start) { return pageStatement(b, start); };
    // Without a quick look, a page that came back is taken to go on: the
    // read still ends at the page that ends it once that page is decoded.
    auto goesOn = [&](std::string_view body) {
      if (!page.looks()) return true;
      PageLook look;
      return page.look(body, look) && look.fits && look.rows == size_t(kPageRows) &&
             !guards.seen(look.digest);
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
      return readAhead(ctx, c, b, page, guards, progress.slowAnswer, start, taken);
    std::string statement = pageStatement(b, start);
    if (recorded && !journal->holds(statement)) {
      // The journal's pages of this entity end here. Were rows added or
      // removed before this point since it was made, the next page would
      // repeat or miss some: the last recorded page is asked again and must
      // end as it did.
      auto st = journal->askLive([&] {
        return c.QueryResults(ctx, pageStatement(b, start - kPageRows), nullptr, &page.results);
      });
      if (!st) return st;
      const bool same =
          !page.rowError() && page.rows() == size_t(kPageRows) && page.seam() == recordedSeam;
      page.reset();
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
