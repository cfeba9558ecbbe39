// The paged reader against the real test service: which statements reach the
// server, in which order, and which error ends the read, while the next page
// travels as the one before it is decoded.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "estate/fields.hpp"
#include "extract/bindings.hpp"
#include "extract/pages.hpp"
#include "extract_support.hpp"

namespace {

using namespace extract_test;

std::string statement(int64_t start) {
  return extract::pageStatement(extract::bindings::kVolumes, start);
}

std::string rule(const std::string& action, int fromPage) {
  return R"({"rules":[{"entity":"Orion.Volumes","action":)" + action + R"(,"from_page":)" +
         std::to_string(fromPage) + "}]}";
}

// With `slowAnswer` 0, every full page is decoded beside the next request.
VolumesRead readVolumes(const std::string& rows, const std::string& faults,
                        std::chrono::nanoseconds slowAnswer) {
  return extract_test::readVolumes(rows, faults, {.slowAnswer = slowAnswer});
}

// The statements reach the server in page order, none after a short page or
// after a request that failed; a full page that fails to decode has had at
// most the next page sent after it, and the error that ends the read is the
// first in request order, whatever happened to the page sent ahead.
TEST(PagesAhead, StatementsAndTheErrorThatEndsTheRead) {
  const std::string decodeError =
      "decode Orion.Volumes row: json: cannot unmarshal number into string (field type)";
  struct Case {
    std::string name;
    int rows, bad;
    std::string faults;
    std::vector<int64_t> starts;  // the pages asked for, by their first row
    std::string error;            // empty: all rows read
  } cases[] = {
      {"short last page", 1200, 0, "", {1, 501, 1001}, ""},
      {"full last page, then an empty one", 1000, 0, "", {1, 501, 1001}, ""},
      {"one short page", 499, 0, "", {1}, ""},
      {"no rows", 0, 0, "", {1}, ""},
      {"a row within a full page does not fit", 1600, 750, "", {1, 501, 1001}, decodeError},
      {"the last row of a full page does not fit", 1600, 1000, "", {1, 501}, decodeError},
      {"the first row of a full page does not fit", 1600, 501, "", {1, 501}, decodeError},
      {"a row within the short last page does not fit",
       1200,
       1100,
       "",
       {1, 501, 1001},
       decodeError},
      {"a request refused",
       1600,
       0,
       rule("400", 2),
       {1, 501},
       "SWIS query rejected (HTTP 400): check SWIS permissions and schema"},
      {"a request sent ahead fails every attempt",
       1600,
       0,
       rule("500", 2),
       {1, 501, 501, 501},
       "SWIS server unavailable (HTTP 500)"},
      {"a page sent ahead is refused after a page that does not fit",
       1600,
       750,
       rule("400", 3),
       {1, 501, 1001},
       decodeError},
      {"a malformed page", 1600, 0, rule("\"html\"", 2), {1, 501}, "decode SWIS response"},
      {"an answer without results",
       1600,
       0,
       rule("\"no_results\"", 2),
       {1, 501},
       "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = readVolumes(volumes(c.rows, c.bad), c.faults, std::chrono::nanoseconds(0));
    std::vector<std::string> want;
    for (int64_t s : c.starts) want.push_back(statement(s));
    EXPECT_EQ(got.queries, want);
    EXPECT_FALSE(got.progressElsewhere);
    if (c.error.empty()) {
      ASSERT_TRUE(got.rows) << got.rows.error().text;
      ASSERT_EQ(got.rows->size(), size_t(c.rows));
      for (int i = 0; i < c.rows; ++i) ASSERT_EQ((*got.rows)[size_t(i)].ID, i + 1);
      std::vector<std::pair<int64_t, int64_t>> progress;
      for (size_t i = 0; i < c.starts.size(); ++i)
        progress.emplace_back(std::min<int64_t>(int64_t(i + 1) * 500, c.rows), int64_t(i + 1));
      EXPECT_EQ(got.progress, progress);
    } else {
      ASSERT_FALSE(got.rows);
      EXPECT_EQ(got.rows.error().text.substr(0, c.error.size()), c.error);
    }
  }
}

// The next page goes out ahead of its turn only when the server is slow to
// answer: with a pause of 5 ms before every answer the page after one that
// does not fit has already been sent; when no answer is slow enough, each page
// is decoded before the next is asked for.
TEST(PagesAhead, OnlyASlowServerHasTheNextPageSentAhead) {
  const std::string bad = volumes(1600, 750);
  struct Case {
    std::string name;
    std::string faults;
    std::chrono::nanoseconds slowAnswer;
    std::vector<int64_t> starts;
  } cases[] = {
      {"a pause before every answer", R"({"delay_ms":5})", extract::kSlowAnswer, {1, 501, 1001}},
      {"no answer is slow enough", "", std::chrono::hours(1), {1, 501}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = readVolumes(bad, c.faults, c.slowAnswer);
    std::vector<std::string> want;
    for (int64_t s : c.starts) want.push_back(statement(s));
    EXPECT_EQ(got.queries, want);
    ASSERT_FALSE(got.rows);
    EXPECT_EQ(got.rows.error().text.substr(0, 24), "decode Orion.Volumes row");
  }
}

}  // namespace
