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
#include "extract/binding.hpp"
#include "extract/extract.hpp"
#include "extract/row_decoder.hpp"
#include "json/mapping.hpp"
#include "swis/client.hpp"

namespace extract {

inline constexpr int64_t kPageRows = 500;

// The statement of the page that starts at row `start` (counted from 1).
std::string pageStatement(const Binding& b, int64_t start);

// How one page's "results" are taken: `results` decodes them, `rows` tells how
// many there were, `rowError` the first row that did not fit its record and
// `digest` what the page decoded to (its first and last rows, whatever the
// bytes they came in), to tell it from the other pages of the entity.
struct PageRows {
  swis::Results results;
  size_t (*rows)(void* ctx) = nullptr;
  std::optional<base::Error> (*rowError)(void* ctx) = nullptr;
  uint64_t (*digest)(void* ctx) = nullptr;
  // What the page decoded to where it meets the next one: its row count and
  // the identities of its first and last rows (digest's when its rows have
  // no identity), so that a column that changes all the time, such as a
  // status, does not count.
  uint64_t (*seam)(void* ctx) = nullptr;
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
base::Status readPages(const base::Context& ctx, const swis::Client& c, const Binding& b,
                       const Progress& progress, const PageRows& page,
                       const std::function<base::Status()>& afterPage);

namespace detail {

// The rows of the current page, decoded at the end of `out` (from `mark` on).
template <json::Record T>
struct Page {
  RowDecoder<T> decoder;
  base::BlockList<T>* out = nullptr;
  size_t mark = 0;
  std::optional<base::Error> rowError;
  std::string firstIdentity;  // of the page's first row; the decoder holds the last row's

  explicit Page(const Binding& b) : decoder(b) {}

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

  PageRows rows() {
    PageRows p;
    p.results.ctx = this;
    p.results.reset = [](void* ctx) {
      auto& self = *static_cast<Page*>(ctx);
      self.out->resize(self.mark);
      self.rowError.reset();
      self.firstIdentity.clear();
    };
    p.results.decode = [](json::Reader& r, json::Value& v, void* ctx) -> base::Status {
      bool none = false;
      // Not counted first: a page is short, and counting would be a second walk.
      return json::walkList(
          r, v, "list", nullptr,
          [](json::Reader& r, json::Value& el, void* ctx) -> base::Status {
            auto& self = *static_cast<Page*>(ctx);
            self.out->emplace_back();
            auto e = self.decoder.row(r, el, self.out->back());
            if (!e) return std::unexpected(e.error());
            if (*e && !self.rowError) self.rowError = std::move(*e);
            if (self.out->size() == self.mark + 1) {
              self.firstIdentity.clear();
              if (const Capture& id = self.decoder.identity(); id.present)
                appendIdentity(self.firstIdentity, id);
            }
            return {};
          },
          ctx, none);
    };
    p.rows = [](void* ctx) {
      auto& self = *static_cast<Page*>(ctx);
      return self.out->size() - self.mark;
    };
    p.rowError = [](void* ctx) { return static_cast<Page*>(ctx)->rowError; };
    p.digest = [](void* ctx) -> uint64_t {
      auto& self = *static_cast<Page*>(ctx);
      size_t n = self.out->size() - self.mark;
      if (n == 0) return pageDigest({}, {}, 0);
      std::string lastIdentity;
      if (const Capture& id = self.decoder.identity(); id.present) appendIdentity(lastIdentity, id);
      return pageDigest(encoded((*self.out)[self.mark], self.firstIdentity),
                        encoded(self.out->back(), lastIdentity), n);
    };
    p.seam = [](void* ctx) -> uint64_t {
      auto& self = *static_cast<Page*>(ctx);
      size_t n = self.out->size() - self.mark;
      if (n == 0) return pageDigest({}, {}, 0);
      std::string lastIdentity;
      if (const Capture& id = self.decoder.identity(); id.present) appendIdentity(lastIdentity, id);
      std::string first = identified((*self.out)[self.mark], self.firstIdentity);
      std::string last = identified(self.out->back(), lastIdentity);
      if (first.empty() && last.empty()) return self.rows().digest(ctx);
      return pageDigest(first, last, n);
    };
    return p;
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
  auto st = readPages(ctx, c, b, progress, page.rows(), [&page]() -> base::Status {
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
  return readPages(ctx, c, b, progress, page.rows(), [&]() -> base::Status {
    for (auto& row : rows) {
      if (auto st = onRow(row); !st) return st;
    }
    rows.clear();
    return {};
  });
}

}  // namespace extract
