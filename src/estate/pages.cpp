#include "estate/pages.hpp"

namespace estate {

std::string pageStatement(const PageQuery& q, int64_t start) {
  std::string s;
  s.reserve(64 + q.columns.size() + q.entity.size() + q.id.size() +
            (q.where ? q.where->size() : 0));
  s.append("SELECT ").append(q.columns).append(" FROM ").append(q.entity);
  if (q.where) s.append(" WHERE ").append(*q.where);
  s.append(" ORDER BY ").append(q.id);
  s.append(" WITH ROWS ")
      .append(std::to_string(start))
      .append(" TO ")
      .append(std::to_string(start + kPageRows - 1));
  return s;
}

base::Status readPages(const base::Context& ctx, const swis::Client& c, const PageQuery& q,
                       const Progress& progress, const std::function<void(size_t)>& onPage,
                       const std::function<base::Status(const NormalRow&)>& onRow) {
  simdjson::dom::parser parser;  // one parse buffer for every page of the entity
  Normalizer normalizer(q.entity, q.id);
  NormalRow row;
  int64_t rows = 0, pageCount = 0;
  for (int64_t start = 1;; start += kPageRows) {
    auto results = c.QueryRaw(ctx, pageStatement(q, start), nullptr, parser);
    if (!results) return std::unexpected(results.error());
    if (!*results) return base::fail("unexpected end of JSON input");
    size_t n = 0;
    simdjson::dom::array list;
    bool isNull = (*results)->is_null();
    if (!isNull) {
      if ((*results)->get_array().get(list) != simdjson::SUCCESS) {
        return std::unexpected(json::mismatch(**results, "list"));
      }
      // The whole page decodes into raw rows first: a row that is neither an
      // object nor null fails the page before any row is looked at.
      for (json::Value raw : list) {
        if (!raw.is_null() && !raw.is_object()) return std::unexpected(json::mismatch(raw, "map"));
        ++n;
      }
    }
    if (onPage) onPage(n);
    if (!isNull) {
      for (json::Value raw : list) {
        normalizer.normalize(raw, row);
        if (auto st = onRow(row); !st) return st;
      }
    }
    rows += int64_t(n);
    ++pageCount;
    if (progress.page) progress.page(q.entity, rows, pageCount);
    if (n < size_t(kPageRows)) return {};
  }
}

}  // namespace estate
