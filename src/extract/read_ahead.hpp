// The paged reader's read-ahead on one connection: a page that came back slow
// and that a quick look finds to go on is decoded on a second thread while the
// next page is sent from this one (readPages, pages.hpp, says when).
#pragma once

#include <chrono>
#include <cstdint>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/function_ref.hpp"
#include "extract/binding.hpp"
#include "extract/page_guards.hpp"
#include "extract/pages.hpp"
#include "swis/client.hpp"

namespace extract {

// Reads the pages of `b` from row `from` on into `page`, sending the next one
// while this one is decoded when the last answer took at least `slowAnswer`
// and `page.look` finds this one full, fitting, not seen by `guards` and
// within their ceiling: still one request on the wire at a time, in statement
// order, and none after a short page. `taken` checks and takes a decoded page
// and sets `more` when the next page is to be read; its first error, or the
// first failed query, ends the read.
base::Status readAhead(const base::Context& ctx, const swis::Client& c, const Binding& b,
                       PageRows& page, const PageGuards& guards,
                       std::chrono::nanoseconds slowAnswer, int64_t from,
                       base::FunctionRef<base::Status(int64_t start, bool& more)> taken);

}  // namespace extract
