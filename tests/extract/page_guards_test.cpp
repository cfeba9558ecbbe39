// The guards of an entity's pages, in process: what a server that does not
// keep to the row window, or never stops, is told apart by, and the one line
// each ends the read with.
#include "extract/page_guards.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using extract::kPageRows;
using extract::PageGuards;

TEST(PageGuards, TheRowWindowIsSpelledAsTheStatementHasIt) {
  EXPECT_EQ(extract::rowWindow(1), "WITH ROWS 1 TO 500");
  EXPECT_EQ(extract::rowWindow(9'999'501), "WITH ROWS 9999501 TO 10000000");
}

// A page as the guards see it: its first row, its row count and what it
// decoded to.
struct Page {
  int64_t start;
  size_t rows;
  uint64_t digest;
};

struct Case {
  const char* name;
  int64_t ceiling;
  std::vector<Page> pages;
  std::string error;  // of the last page; empty: every page passes
  bool ceilingKind = false;
};

const Case kCases[] = {
    {"full pages then a short one", 2000, {{1, 500, 1}, {501, 500, 2}, {1001, 7, 3}}, ""},
    {"no rows at all", 2000, {{1, 0, 0}}, ""},
    {"more rows than the window holds",
     2000,
     {{1, 500, 1}, {501, 501, 2}},
     "SWIS server ignored the row window for Orion.Nodes: WITH ROWS 501 TO 1000 returned 501 "
     "rows"},
    {"the first page again",
     2000,
     {{1, 500, 1}, {501, 500, 1}},
     "SWIS server ignored the row window for Orion.Nodes: WITH ROWS 501 TO 1000 returned the rows "
     "of WITH ROWS 1 TO 500"},
    {"two pages in turn",
     5000,
     {{1, 500, 1}, {501, 500, 2}, {1001, 500, 1}},
     "SWIS server ignored the row window for Orion.Nodes: WITH ROWS 1001 TO 1500 returned the "
     "rows of WITH ROWS 1 TO 500"},
    {"up to the ceiling", 1000, {{1, 500, 1}, {501, 500, 2}}, ""},
    {"one row past the ceiling",
     1000,
     {{1, 500, 1}, {501, 500, 2}, {1001, 1, 3}},
     "SWIS server sent more than 1000 rows of Orion.Nodes, more than any Orion estate holds: "
     "stopped reading",
     true},
};

class PageGuardsCases : public testing::TestWithParam<Case> {};

TEST_P(PageGuardsCases, EndTheReadAtTheFirstPageThatBreaksAGuard) {
  const Case& c = GetParam();
  PageGuards guards("Orion.Nodes", c.ceiling);
  int64_t rows = 0;
  for (size_t i = 0; i < c.pages.size(); ++i) {
    const Page& p = c.pages[i];
    bool asked = false;
    auto st = guards.check(p.start, p.rows, [&] {
      asked = true;
      return p.digest;
    });
    // Only a full page is told apart by its digest.
    EXPECT_EQ(asked, p.rows == size_t(kPageRows)) << "page " << i;
    if (i + 1 < c.pages.size() || c.error.empty()) {
      ASSERT_TRUE(st.has_value()) << "page " << i << ": " << st.error().text;
      guards.taken(p.rows);
      rows += int64_t(p.rows);
      EXPECT_EQ(guards.rows(), rows);
      EXPECT_EQ(guards.pages(), int64_t(i + 1));
      continue;
    }
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(st.error().text, c.error);
    EXPECT_EQ(st.error().is(base::Error::kRowCeiling), c.ceilingKind);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageGuardsCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST(PageGuards, ALookIsToldWhatWasSeenAndWhatFitsTheCeiling) {
  PageGuards guards("Orion.Nodes", 1000);
  EXPECT_FALSE(guards.seen(7));
  EXPECT_TRUE(guards.fits(kPageRows));
  ASSERT_TRUE(guards.check(1, kPageRows, [] { return uint64_t(7); }).has_value());
  guards.taken(kPageRows);
  EXPECT_TRUE(guards.seen(7));
  EXPECT_TRUE(guards.fits(kPageRows));
  EXPECT_FALSE(guards.fits(kPageRows + 1));
}

}  // namespace
