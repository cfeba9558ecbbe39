// The paged entity reader: every row of one SWIS entity, 500 rows per request,
// each row decoded straight into its record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/block_list.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "base/function_ref.hpp"
#include "extract/binding.hpp"
#include "extract/page_guards.hpp"
#include "extract/progress.hpp"
#include "extract/row_decoder.hpp"
#include "json/mapping.hpp"
#include "swis/client.hpp"

namespace extract {

// The statement of the page that starts at row `start` (counted from 1).
std::string pageStatement(const Binding& b, int64_t start);

// What a quick look at an answer found before it is decoded: the rows of its
// (last) "results" list, whether its first and last rows fit their records,
// and the digest the page will have once decoded.
struct PageLook {
  size_t rows = 0;
  bool fits = false;
  uint64_t digest = 0;
};

// How one page's "results" are taken, by the object that holds its rows:
// `decode` decodes them (after `reset`, before each "results" member), `rows`
// tells how many there were, `rowError` the first row that did not fit its
// record and `digest` what the page decoded to (its first and last rows,
// whatever the bytes they came in), to tell it from the other pages of the
// entity. The reader hands `results` to the client, which calls `reset` and
// `decode` through it: one virtual call per page, the rows decoded within.
class PageRows {
 public:
  PageRows() = default;
  PageRows(const PageRows&) = delete;  // `results` refers to this object
  PageRows& operator=(const PageRows&) = delete;

  // For swis::Client::QueryResults: reset() and decode() of this object.
  const swis::Results results{base::bound<&PageRows::reset>(*this),
                              base::bound<&PageRows::decode>(*this)};

  virtual void reset() = 0;
  virtual base::Status decode(json::Reader& r, json::Value& v) = 0;
  virtual size_t rows() const = 0;
  virtual std::optional<base::Error> rowError() const = 0;
  virtual uint64_t digest() const = 0;
  // What the page decoded to where it meets the next one: its row count and
  // the identities of its first and last rows (digest's when its rows have
  // no identity), so that a column that changes all the time, such as a
  // status, does not count. By default: digest.
  virtual uint64_t seam() const { return digest(); }
  // True when look() can tell anything. Only then is the next page asked for
  // while this one is decoded; otherwise pages are asked for one after
  // another (over several connections: no page that came back is looked at
  // before its turn).
  virtual bool looks() const { return false; }
  // A quick look at the body of an answer before it is decoded; false when it
  // tells nothing (a body that is not well formed).
  virtual bool look(std::string_view body, PageLook& out) {
    (void)body;
    (void)out;
    return false;
  }

 protected:
  ~PageRows() = default;
};

// A digest of a page from the decoded forms of its first and last rows and its
// row count.
uint64_t pageDigest(std::string_view first, std::string_view last, size_t rows);

// The value of a row's ordering column in a form for pageDigest.
void appendIdentity(std::string& out, const Capture& c);

// Reads every page of `b`, calling `afterPage` once a page is read and all its
// rows fit. A failed query is returned unchanged, a row that does not fit as
// "decode <entity> row: %w", an error of `afterPage` as it is; each ends the read.
// More than progress.rowCeiling rows end it too. With a checkpoint, before the
// first page of `b` that it does not hold, the last one it held is asked of
// the server again: when that page differs, the estate changed and the read
// ends (one request more per entity resumed).
//
// Once no statement can be answered from a checkpoint (without one, from the
// first page), and when the process may have a thread, a page that came back
// slower than `Progress::slowAnswer` and that a quick look finds full, new and
// within the ceiling is decoded on a second thread
// (and recorded from there) while the next page is sent from this one: still
// one request on the wire at a time, in the same order, and none after a
// short page. A page that then fails to decode has had at most that one
// request sent after it; its error is the one returned.
//
// A client of more than one connection (swis::Config::Connections) has, from
// the same point on, up to one page per connection travelling at once
// (readWindow, page_window.hpp): sent in statement order, decoded here in
// that order as each comes back, none sent whose first row lies past the
// ceiling or once a page that came back failed or (by the quick look) ends
// the entity; so at most connections - 1 requests travel after the page that
// ends the read.
base::Status readPages(const base::Context& ctx, const swis::Client& c, const Binding& b,
                       const Progress& progress, PageRows& page,
                       const std::function<base::Status()>& afterPage);

namespace detail {

// The rows of the current page, decoded at the end of `out` (from `mark` on).
template <json::Record T>
struct Page final : PageRows {
  RowDecoder<T> decoder;
  base::BlockList<T>* out = nullptr;
  size_t mark = 0;
  std::optional<base::Error> firstRowError;
  std::string firstIdentity;  // of the page's first row; the decoder holds the last row's

  // For the quick look: a decoder and a parser of their own.
  RowDecoder<T> lookDecoder;
  json::Parser lookParser;

  explicit Page(const Binding& b) : decoder(b), lookDecoder(b) {}

  static std::string encoded(const T& row, const std::string& identity) {
    json::Writer w(false);
    json::encode(w, row);
    w.out().append(identity);
    return w.take();
  }

  // A row's identity: its "id" field and the ordering column's value when it
  // lands in no field; empty when it has neither (a composite order).
  static std::string identified(const T& row, const std::string& captured) {
    for (const auto& f : json::Fields<T>::get()) {
      if (f.key != "id") continue;
      json::Writer w(false);
      f.encode(w, row);
      w.out().append(captured);
      return w.take();
    }
    return captured;
  }

  void reset() override {
    out->resize(mark);
    firstRowError.reset();
    firstIdentity.clear();
  }

  base::Status decode(json::Reader& r, json::Value& v) override {
    bool none = false;
    auto element = [this](json::Reader& r, json::Value& el) -> base::Status {
      out->emplace_back();
      auto e = decoder.row(r, el, out->back());
      if (!e) return std::unexpected(e.error());
      if (*e && !firstRowError) firstRowError = std::move(*e);
      if (out->size() == mark + 1) {
        firstIdentity.clear();
        if (const Capture& id = decoder.identity(); id.present) appendIdentity(firstIdentity, id);
      }
      return {};
    };
    // Not counted first: a page is short, and counting would be a second walk.
    return json::walkList(r, v, "list", nullptr, element, none);
  }

  size_t count() const { return out->size() - mark; }
  size_t rows() const override { return count(); }

  std::optional<base::Error> rowError() const override { return firstRowError; }

  std::string lastIdentity() const {
    std::string id;
    if (const Capture& c = decoder.identity(); c.present) appendIdentity(id, c);
    return id;
  }

  uint64_t digest() const override {
    size_t n = count();
    if (n == 0) return pageDigest({}, {}, 0);
    return pageDigest(encoded((*out)[mark], firstIdentity), encoded(out->back(), lastIdentity()),
                      n);
  }

  uint64_t seam() const override {
    size_t n = count();
    if (n == 0) return pageDigest({}, {}, 0);
    std::string first = identified((*out)[mark], firstIdentity);
    std::string last = identified(out->back(), lastIdentity());
    if (first.empty() && last.empty()) return digest();
    return pageDigest(first, last, n);
  }

  bool looks() const override { return true; }

  bool look(std::string_view body, PageLook& out) override {
    bool found = false;
    auto member = [&](json::Reader& r, std::string_view name, json::Value& v) -> base::Status {
      if (!json::asciiEqualFold(name, "results")) return json::skip(r, v);
      found = true;
      out = PageLook{};
      bool fits = true;
      std::string first, last;
      // The first and last rows, decoded as decode() will, for the digest.
      auto end = [&](json::Reader& r, json::Value& el, size_t at) -> base::Status {
        T row{};
        auto e = lookDecoder.row(r, el, row);
        if (!e) return std::unexpected(e.error());
        if (*e) fits = false;
        std::string id;
        if (const Capture& c = lookDecoder.identity(); c.present) appendIdentity(id, c);
        last = encoded(row, id);
        if (at == 0) first = last;
        return {};
      };
      size_t n = 0;
      if (auto st = json::walkListEnds(r, v, n, end); !st) return st;
      out.rows = n;
      out.fits = fits;
      out.digest = n == 0 ? pageDigest({}, {}, 0) : pageDigest(first, last, n);
      return {};
    };
    auto failed = json::readFirstValue(lookParser, body, json::Strictness::Response, member);
    return found && !failed;
  }
};

}  // namespace detail

// All rows of one entity as records of type T, decoded in place into the blocks
// of the list (nothing is moved as it grows); on failure no rows at all.
template <json::Record T>
base::Result<base::BlockList<T>> pages(const base::Context& ctx, const swis::Client& c,
                                       const Binding& b, const Progress& progress = {}) {
  base::BlockList<T> out;
  detail::Page<T> page(b);
  page.out = &out;
  auto st = readPages(ctx, c, b, progress, page, [&page]() -> base::Status {
    page.mark = page.out->size();
    return {};
  });
  if (!st) return std::unexpected(st.error());
  return out;
}

// Every row of one entity, handed to `onRow` a page at a time, once the page is
// read and all its rows fit; the rows are dropped after their page. An error of
// `onRow` ends the read.
template <json::Record T, class F>
base::Status eachRow(const base::Context& ctx, const swis::Client& c, const Binding& b,
                     const Progress& progress, F&& onRow) {
  base::BlockList<T> rows;
  detail::Page<T> page(b);
  page.out = &rows;
  return readPages(ctx, c, b, progress, page, [&]() -> base::Status {
    for (auto& row : rows) {
      if (auto st = onRow(row); !st) return st;
    }
    rows.clear();
    return {};
  });
}

}  // namespace extract
