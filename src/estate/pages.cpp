#include "estate/pages.hpp"

namespace estate {
namespace {

// A digest of the rows of one page (FNV-1a over their structure and values), to
// recognise a page that holds exactly the rows of the page before it: a server
// that ignores WITH ROWS answers every page with the first one, for ever.
struct Digest {
  uint64_t h = 0xcbf29ce484222325ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  }
  void text(std::string_view s) {
    uint64_t n = s.size();
    bytes(&n, sizeof n);
    bytes(s.data(), s.size());
  }
  void value(json::Value v) {
    using T = simdjson::dom::element_type;
    auto type = static_cast<unsigned char>(v.type());
    bytes(&type, 1);
    switch (v.type()) {
      case T::ARRAY: {
        simdjson::dom::array list;
        if (v.get_array().get(list) != simdjson::SUCCESS) break;
        uint64_t n = 0;
        for (json::Value e : list) {
          value(e);
          ++n;
        }
        bytes(&n, sizeof n);
        break;
      }
      case T::OBJECT: {
        simdjson::dom::object members;
        if (v.get_object().get(members) != simdjson::SUCCESS) break;
        uint64_t n = 0;
        for (auto m : members) {
          text(m.key);
          value(m.value);
          ++n;
        }
        bytes(&n, sizeof n);
        break;
      }
      case T::INT64: {
        int64_t x = v.get_int64().value_unsafe();
        bytes(&x, sizeof x);
        break;
      }
      case T::UINT64: {
        uint64_t x = v.get_uint64().value_unsafe();
        bytes(&x, sizeof x);
        break;
      }
      case T::DOUBLE: {
        double x = v.get_double().value_unsafe();
        bytes(&x, sizeof x);
        break;
      }
      case T::STRING:
        text(v.get_string().value_unsafe());
        break;
      case T::BOOL: {
        unsigned char x = v.get_bool().value_unsafe() ? 1 : 0;
        bytes(&x, 1);
        break;
      }
      case T::NULL_VALUE:
        break;
    }
  }
};

uint64_t pageDigest(simdjson::dom::array rows) {
  Digest d;
  for (json::Value row : rows) d.value(row);
  return d.h;
}

base::Error ignoredWindow(const PageQuery& q, int64_t start) {
  auto window = [](int64_t from) {
    return "WITH ROWS " + std::to_string(from) + " TO " + std::to_string(from + kPageRows - 1);
  };
  return base::Error{"SWIS server ignored the row window for " + std::string(q.entity) + ": " +
                         window(start) + " returned the rows of " + window(start - kPageRows),
                     nullptr, nullptr};
}

}  // namespace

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
  uint64_t previousDigest = 0;  // of the page before, which was full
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
    // A full page equal to the full page before it means the row window was
    // ignored; reading on would never end.
    if (n >= size_t(kPageRows)) {
      uint64_t digest = pageDigest(list);
      if (start > 1 && digest == previousDigest) return std::unexpected(ignoredWindow(q, start));
      previousDigest = digest;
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
