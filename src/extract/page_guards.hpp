// The row window of a page and the guards of an entity's pages against a
// server that does not keep to it: one that answers with more rows than asked,
// one that answers a page with the rows of another (it ignores the window:
// reading on would never end), and one that sends new full pages for ever
// (the row ceiling).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/error.hpp"

namespace extract {

inline constexpr int64_t kPageRows = 500;

// The row window of the page that starts at row `start` (counted from 1):
// "WITH ROWS <start> TO <start + kPageRows - 1>".
std::string rowWindow(int64_t start);

// The checks of the pages of one entity, read in order.
class PageGuards {
 public:
  PageGuards(std::string_view entity, int64_t rowCeiling) : entity_(entity), ceiling_(rowCeiling) {}

  // Checks the page of `rows` rows asked for from row `start` (whose rows
  // decoded to `digest`, asked for a full page only) before it is taken: more
  // rows than the window holds, the rows of a full page read before, or rows
  // past the ceiling end the read with an error saying so (the last of
  // kind base::Error::kRowCeiling). Pages are told apart by what they decode
  // to, so that white space or the order of members makes no difference.
  template <class Digest>
  base::Status check(int64_t start, size_t rows, Digest&& digest) {
    if (rows > size_t(kPageRows)) return overfull(start, rows);
    if (rows == size_t(kPageRows)) {
      if (auto st = repeated(start, digest()); !st) return st;
    }
    return within(rows);
  }

  // Counts a page taken.
  void taken(size_t rows) {
    rows_ += int64_t(rows);
    ++pages_;
  }

  // Rows and pages taken so far.
  int64_t rows() const { return rows_; }
  int64_t pages() const { return pages_; }

  // True when a full page read before decoded to `digest`.
  bool seen(uint64_t digest) const { return seen_.contains(digest); }

  // True when `more` rows more keep the entity within the ceiling.
  bool fits(int64_t more) const { return rows_ + more <= ceiling_; }

 private:
  base::Status overfull(int64_t start, size_t rows) const;
  base::Status repeated(int64_t start, uint64_t digest);
  base::Status within(size_t rows) const;

  std::string entity_;
  int64_t ceiling_;
  int64_t rows_ = 0;
  int64_t pages_ = 0;
  std::unordered_map<uint64_t, int64_t> seen_;  // full pages read: digest to first row
};

}  // namespace extract
