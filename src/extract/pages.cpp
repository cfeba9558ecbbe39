#include "extract/pages.hpp"

namespace estate {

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

namespace {

base::Error ignoredWindow(const Binding& b, int64_t start) {
  auto window = [](int64_t from) {
    return "WITH ROWS " + std::to_string(from) + " TO " + std::to_string(from + kPageRows - 1);
  };
  return base::Error::failed("SWIS server ignored the row window for " + std::string(b.entity) +
                             ": " + window(start) + " returned the rows of " +
                             window(start - kPageRows));
}

}  // namespace

base::Status readPages(const base::Context& ctx, const swis::Client& c, const Binding& b,
                       const Progress& progress, const PageRows& page,
                       const std::function<base::Status()>& afterPage) {
  int64_t rows = 0, pageCount = 0;
  // A full page that is the full page before it means the server ignored the
  // row window: reading on would never end.
  uint64_t digest = 0, previous = 0;
  swis::Results results = page.results;
  results.digest = &digest;
  for (int64_t start = 1;; start += kPageRows) {
    if (auto st = c.QueryResults(ctx, pageStatement(b, start), nullptr, &results); !st) return st;
    if (auto e = page.rowError(page.results.ctx))
      return base::failWrap("decode " + std::string(b.entity) + " row", std::move(*e));
    size_t n = page.rows(page.results.ctx);
    if (n >= size_t(kPageRows)) {
      if (start > 1 && digest == previous) return std::unexpected(ignoredWindow(b, start));
      previous = digest;
    }
    if (auto st = afterPage(); !st) return st;
    rows += int64_t(n);
    ++pageCount;
    if (progress.page) progress.page(b.entity, rows, pageCount);
    if (n < size_t(kPageRows)) return {};
  }
}

}  // namespace estate
