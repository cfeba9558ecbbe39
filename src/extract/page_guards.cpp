/*
 * Words the row window once for both the page statements and the errors about them, so a message
 * names the rows just as they were asked for.
 */
#include "extract/page_guards.hpp"

namespace extract {
namespace {

base::Error ignoredWindow(std::string_view entity, int64_t start, std::string_view what) {
  return base::Error::failed("SWIS server ignored the row window for " + std::string(entity) +
                             ": " + rowWindow(start) + " returned " + std::string(what));
}

}  // namespace

// Both ends are inclusive, hence the minus one: start 501 gives rows 501 to 1000.
std::string rowWindow(int64_t start) {
  std::string s = "WITH ROWS ";
  s.append(std::to_string(start)).append(" TO ").append(std::to_string(start + kPageRows - 1));
  return s;
}

base::Status PageGuards::overfull(int64_t start, size_t rows) const {
  return std::unexpected(ignoredWindow(entity_, start, std::to_string(rows) + " rows"));
}

base::Status PageGuards::repeated(int64_t start, uint64_t digest) {
  // emplace keeps an earlier entry, so at->second is where the same digest was first seen: if
  // pages 1 and 501 match, the error for 501 names rows 1 to 500.
  auto [at, fresh] = seen_.emplace(digest, start);
  if (fresh) return {};
  return std::unexpected(ignoredWindow(entity_, start, "the rows of " + rowWindow(at->second)));
}

base::Status PageGuards::within(size_t rows) const {
  // rows_ excludes the page being checked, as taken() runs later; landing exactly on the ceiling
  // passes.
  if (rows_ + int64_t(rows) <= ceiling_) return {};
  return std::unexpected(base::Error{base::Error::kRowCeiling,
                                     "SWIS server sent more than " + std::to_string(ceiling_) +
                                         " rows of " + entity_ +
                                         ", more than any Orion estate holds: stopped reading",
                                     nullptr});
}

}  // namespace extract
