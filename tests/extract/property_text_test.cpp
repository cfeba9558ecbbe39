// Text forms of custom property values and the small pure rules of extraction.
#include <gtest/gtest.h>

#include "base/time.hpp"
#include "extract/extract_steps.hpp"
#include "extract/property_text.hpp"

namespace {

// Numbers print with the fewest digits that read back the same and switch to exponent form when
// the decimal exponent is below -4 or at least 6: 123456 stays plain while 1000000 becomes 1e+06,
// and 0.0001 stays plain while 0.00001 becomes 1e-05. Map keys come out sorted, so b, a, c is
// written as a, b, c.
TEST(PropertyText, ValuesAsText) {
  struct Case {
    std::string json, want;
  } cases[] = {
      {"\"Berlin\"", "Berlin"},
      {"\"\"", ""},
      {"true", "true"},
      {"false", "false"},
      {"1000000", "1e+06"},
      {"25", "25"},
      {"2.50", "2.5"},
      {"42", "42"},
      {"3.5", "3.5"},
      {"0.0001", "0.0001"},
      {"0.00001", "1e-05"},
      {"123456", "123456"},
      {"1234567", "1.234567e+06"},
      {"-1234567.5", "-1.2345675e+06"},
      {"100000", "100000"},
      {"0", "0"},
      {"0.0", "0"},
      {"-3", "-3"},
      {"1e100", "1e+100"},
      {"1.5e-7", "1.5e-07"},
      {"12345678901234567890", "1.2345678901234567e+19"},
      {"0.1", "0.1"},
      {"[1,\"a\",null,true,[2]]", "[1 a <nil> true [2]]"},
      {"[]", "[]"},
      {"{\"b\":1,\"a\":\"x\",\"c\":null}", "map[a:x b:1 c:<nil>]"},
      {"{}", "map[]"},
      {"{\"k\":[1e6]}", "map[k:[1e+06]]"},
  };
  for (const auto& c : cases) {
    auto text = extract::propertyText(c.json);
    ASSERT_TRUE(text) << c.json << ": " << text.error().text;
    EXPECT_EQ(*text, c.want) << c.json;
  }
}

// The whole name must match: NPMX and NP both miss NPM. The literal for the long s is split in two
// because a hex escape takes in every hex digit after it, and the A of AM would join it.
TEST(ModuleTest, CaseFolding) {
  struct Case {
    std::vector<std::string> modules;
    std::string name;
    bool want;
  } cases[] = {
      {{"NPM"}, "NPM", true},
      {{"npm"}, "NPM", true},
      {{"Ipam"}, "IPAM", true},
      {{}, "NPM", false},
      {{"NPMX"}, "NPM", false},
      {{"NP"}, "NPM", false},
      {{"SAM", "ncm"}, "NCM", true},
      // The Kelvin sign and the long s fold to k and s.
      {{"\xE2\x84\xAAIT"}, "kit", true},
      {{"\xC5\xBF"
        "AM"},
       "SAM",
       true},
      {{"\xC3\xA9"}, "\xC3\x89", false},
  };
  for (const auto& c : cases) EXPECT_EQ(extract::hasModule(c.modules, c.name), c.want) << c.name;
}

TEST(PropertyNames, OnlyIdentifiersMayReachAStatement) {
  for (std::string ok : {"City", "_x1", "Rack_Unit2", "a", "_"})
    EXPECT_TRUE(extract::safePropertyName(ok)) << ok;
  // The newline after x checks that the test reaches the end of the name, and the empty name is
  // refused too.
  for (std::string bad :
       {"", "1st", "Rack Unit", "Rack-Unit", "a;b", "Name'", "Ünit", "a.b", "x\n"}) {
    EXPECT_FALSE(extract::safePropertyName(bad)) << bad;
  }
}

// 2023 has no 29 February, so a year before 2024-02-29 lands on 1 March. The time of day and its
// fraction stay as they are.
TEST(HistoryWindow, OneCalendarYearBack) {
  struct Case {
    std::string at, start;
  } cases[] = {
      {"2025-06-15T10:00:00Z", "2024-06-15T10:00:00Z"},
      {"2024-02-29T08:00:00Z", "2023-03-01T08:00:00Z"},
      {"2025-02-28T23:59:59.5Z", "2024-02-28T23:59:59.5Z"},
      {"2025-03-01T00:00:00Z", "2024-03-01T00:00:00Z"},
      {"2025-01-01T00:00:00Z", "2024-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    auto at = base::parseRFC3339(c.at);
    ASSERT_TRUE(at) << c.at;
    EXPECT_EQ(base::formatRFC3339(extract::historyWindowStart(*at)), c.start) << c.at;
  }
}

TEST(HistoryTime, ParsesPointAndCommaFractions) {
  auto t = extract::parseHistoryTime("2024-05-01T14:00:00.1234567+02:00");
  ASSERT_TRUE(t);
  // Only the whole seconds go into the compared time, so the fraction drops out and the offset
  // alone shows: 14:00 at +02:00 is 12:00 UTC.
  EXPECT_EQ(base::formatRFC3339(base::Time{t->unix, 0, 0}), "2024-05-01T12:00:00Z");
  t = extract::parseHistoryTime("2024-05-01T14:00:00,5Z");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->nsec, 500000000);
  // A missing zone and a space instead of the T are refused as firmly as plain words.
  for (std::string bad : {"2024-05-01T14:00:00", "2024-05-01 14:00:00Z", "", "yesterday"}) {
    auto r = extract::parseHistoryTime(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().text.find("parsing time"), std::string::npos);
  }
}

}  // namespace
