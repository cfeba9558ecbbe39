// The paged entity reader: every row of one SWIS entity, 500 rows per request,
// each row normalised and decoded into its record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "estate/normalize.hpp"
#include "json/mapping.hpp"
#include "swis/client.hpp"

namespace estate {

inline constexpr int64_t kPageRows = 500;

// Told after every page: the entity, the rows and the pages read so far.
struct Progress {
  std::function<void(std::string_view entity, int64_t rows, int64_t pages)> page;
};

struct PageQuery {
  std::string_view entity;
  std::string_view id;       // ordering column(s); its snake form is copied to "id"
  std::string_view columns;  // the SELECT list, verbatim
  std::optional<std::string_view> where;
};

// The statement of the page that starts at row `start` (counted from 1).
std::string pageStatement(const PageQuery& q, int64_t start);

// Reads every page of `q` and hands each normalised row to `onRow`, in service
// order. `onPage` is told the row count of each page before its rows. A failed
// query is returned unchanged; an error of `onRow` ends the read and is returned.
base::Status readPages(const base::Context& ctx, const swis::Client& c, const PageQuery& q,
                       const Progress& progress, const std::function<void(size_t)>& onPage,
                       const std::function<base::Status(const NormalRow&)>& onRow);

// Decodes a normalised row into a record with the document's decoding rules.
// When several members fail, the error is the one of the first failing key in
// byte order of the keys.
template <json::Record T>
base::Status decodeRow(const NormalRow& row, T& out) {
  for (const auto& m : row.members) {
    if (auto st = json::setMember(out, m.key, m.value); !st) {
      std::vector<RowMember> sorted = row.members;
      std::sort(sorted.begin(), sorted.end(),
                [](const auto& a, const auto& b) { return a.key < b.key; });
      T scratch{};
      for (const auto& s : sorted) {
        if (auto first = json::setMember(scratch, s.key, s.value); !first) return first;
      }
      return st;
    }
  }
  return {};
}

// All rows of one entity as records of type T; on failure no rows at all.
template <json::Record T>
base::Result<std::vector<T>> pages(const base::Context& ctx, const swis::Client& c,
                                   std::string_view entity, std::string_view id,
                                   std::string_view columns,
                                   std::optional<std::string_view> where = std::nullopt,
                                   const Progress& progress = {}) {
  std::vector<T> out;
  PageQuery q{entity, id, columns, where};
  auto st = readPages(
      ctx, c, q, progress,
      [&out](size_t n) {
        if (out.capacity() < out.size() + n)
          out.reserve(std::max(out.size() + n, out.capacity() * 2));
      },
      [&out, entity](const NormalRow& row) -> base::Status {
        T record{};
        if (auto d = decodeRow(row, record); !d) {
          return base::failWrap("decode " + std::string(entity) + " row", d.error());
        }
        out.push_back(std::move(record));
        return {};
      });
  if (!st) return std::unexpected(st.error());
  return out;
}

}  // namespace estate
