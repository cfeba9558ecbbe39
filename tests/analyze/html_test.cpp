// The parts of the HTML assessment page that decide what a reader sees: the
// escaper and the Zabbix host name check.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <tuple>

#include "analyze/html_chart.hpp"
#include "analyze/html_escape.hpp"
#include "analyze/html_names.hpp"
#include "analyze/html_page.hpp"
#include "estate/document_json.hpp"
#include "support/hostile_estate.hpp"
#include "support/run.hpp"

namespace {

TEST(HtmlEscape, MarkupQuotesAndBrokenBytesBecomeText) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a \"b\" & 'c'", "a &quot;b&quot; &amp; &#39;c&#39;"},
      {"&amp;", "&amp;amp;"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("nul\0x", 5), "nul\xef\xbf\xbdx"},
      {"\x1b[31m\x7f", "\xef\xbf\xbd[31m\xef\xbf\xbd"},
      {"c1 \xc2\x85", "c1 \xef\xbf\xbd"},
      {"bad \xff\xfe end", "bad \xef\xbf\xbd\xef\xbf\xbd end"},
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x94\xa5 caf\xc3\xa9",
       "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x94\xa5 caf\xc3\xa9"},
      // Direction controls are shown, not obeyed: "\u202eexe.live" would read "evil.exe".
      {"\xe2\x80\xae"
       "exe.live",
       "[U+202E]exe.live"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "[U+202A][U+202B][U+202C][U+202D]"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "[U+2066][U+2067][U+2068][U+2069]"},
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "[U+200E][U+200F][U+061C]"},
      // Their neighbours are text as ever (zero-width joiner, Arabic letter).
      {"\xe2\x80\x8d\xd8\x9b", "\xe2\x80\x8d\xd8\x9b"},
  };
  for (const auto& c : cases) EXPECT_EQ(analyze::escapeHTML(c.in), c.out) << c.in;
}

TEST(HtmlEscape, CutKeepsWholeCharacters) {
  EXPECT_EQ(analyze::cutText("abc", 3), "abc");
  EXPECT_EQ(analyze::cutText("abcd", 3), "abc\xe2\x80\xa6");
  EXPECT_EQ(analyze::cutText("\xf0\x9f\x94\xa5\xf0\x9f\x94\xa5", 1),
            "\xf0\x9f\x94\xa5\xe2\x80\xa6");
  EXPECT_EQ(analyze::charCount("a\xf0\x9f\x94\xa5\xff"), 3u);
}

// The page of a document's text, as analyze --html writes it.
std::string pageOf(const std::string& text) {
  auto e = estate::decodeEstate(text);
  EXPECT_TRUE(e.has_value()) << e.error().text;
  if (!e) return "";
  auto a = analyze::Analyze(*e);
  EXPECT_TRUE(a.has_value()) << a.error().text;
  if (!a) return "";
  return analyze::htmlPage(*e, *a);
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The page has a size bound whatever the estate holds. Before the bound these
// gave pages of 35, 13 and 14 MB.
TEST(HtmlPageSize, HostileEstatesStayUnderFiveMegabytes) {
  struct Case {
    const char* name;
    std::string (*document)();
  } cases[] = {
      {"1 MB in every text", [] { return support::longTextsDocument(1 << 20); }},
      {"20,000 gap kinds", [] { return support::manyGapKindsDocument(20000); }},
      {"a million modules", [] { return support::manyModulesDocument(1000000); }},
  };
  for (const auto& c : cases) {
    const std::string page = pageOf(c.document());
    EXPECT_GT(page.size(), 10000u) << c.name;
    EXPECT_LT(page.size(), 5u << 20) << c.name;
    EXPECT_TRUE(page.ends_with("</html>\n")) << c.name;
  }
}

// Every place an estate text reaches is cut: 301 characters of it appear
// (escaped as the page escapes) only where a condition is shown, cut at
// 20,000, and each alert shows one condition of each list before the rest
// would pass 64 KB; cells show 300, chart labels 30, their tooltips 300.
TEST(HtmlPageSize, EveryLongTextIsCut) {
  const std::string page = pageOf(support::longTextsDocument(25000));
  auto escaped = [](size_t chars) {
    static const char* const kUnit[] = {"a", "&lt;", "&amp;", "&quot;", "\xc3\xa9"};
    std::string s;
    for (size_t i = 0; i < chars; ++i) s += kUnit[i % 5];
    return s;
  };
  EXPECT_EQ(page.find(escaped(20001)), std::string::npos);
  EXPECT_EQ(occurrences(page, "<code class=\"expr\"><bdi>" + escaped(20000) + "\xe2\x80\xa6</bdi>"),
            4u);
  // Where a text of 301 characters or more starts: in those four cells only.
  EXPECT_EQ(occurrences(page, "<bdi>" + escaped(301)), 4u);
  EXPECT_EQ(occurrences(page, "\"" + escaped(301)), 0u);            // attributes
  EXPECT_EQ(occurrences(page, "\xe2\x81\xa8" + escaped(301)), 0u);  // chart labels, tooltips
  EXPECT_EQ(occurrences(page, "and 2 more in the estate document"), 4u);
  EXPECT_NE(page.find("<bdi>" + escaped(300) +
                      "\xe2\x80\xa6</bdi> <span class=\"more\">(25000 "
                      "characters)</span>"),
            std::string::npos);
  // A chart label and its tooltip, each isolated.
  EXPECT_NE(page.find("\xe2\x81\xa8" + escaped(30) + "\xe2\x80\xa6\xe2\x81\xa9</text>"),
            std::string::npos);
  EXPECT_NE(page.find("<title>\xe2\x81\xa8" + escaped(300) + "\xe2\x80\xa6\xe2\x81\xa9: "),
            std::string::npos);
  // The gap kind in its group's attribute, and the source.
  EXPECT_NE(page.find("data-kind=\"" + escaped(300) + "\xe2\x80\xa6\""), std::string::npos);
  EXPECT_NE(page.find("<dd data-key=\"product\"><bdi>" + escaped(300) + "\xe2\x80\xa6</bdi>"),
            std::string::npos);
}

// Long lists stop at 200 rows, or sooner once their section is heavy; each
// says how many more there are and where.
TEST(HtmlPageSize, ListsStopAndSayWhereTheRestIs) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::pair<std::string, size_t>> want;  // text and how often
  } cases[] = {
      {"300 gap kinds",
       support::manyGapKindsDocument(300),
       {{"<div class=\"gap-group\"", 200},
        {"and 100 more kinds (100 gaps) in gaps.json", 1},
        {"other kinds (280)\xe2\x81\xa9<", 1},
        {"<g class=\"bar\">", 21}}},
      {"30 gap kinds: all of them, in the chart too",
       support::manyGapKindsDocument(30),
       {{"<div class=\"gap-group\"", 30}, {"more kinds", 0}, {"<g class=\"bar\">", 30 - 9}}},
      {"100 modules",
       support::manyModulesDocument(100),
       {{">MODULE39</bdi>", 1}, {"MODULE40", 0}, {"and 60 more in the estate document", 1}}},
  };
  for (const auto& c : cases) {
    const std::string page = pageOf(c.document);
    for (const auto& [text, n] : c.want)
      EXPECT_EQ(occurrences(page, text), n) << c.name << ": " << text;
  }
}

TEST(HtmlChart, TopBarsAndOneForTheRest) {
  std::vector<analyze::Bar> bars;
  for (int i = 0; i < 25; ++i) bars.push_back({"k" + std::to_string(i), 25 - i, ""});
  auto kept = analyze::withOthers(bars, 20, "other kinds");
  ASSERT_EQ(kept.size(), 21u);
  EXPECT_EQ(kept[19].label, "k19");
  EXPECT_EQ(kept[20].label, "other kinds (5)");
  EXPECT_EQ(kept[20].value, 5 + 4 + 3 + 2 + 1);
  // One more than kept is drawn as it is: a bar of "others (1)" would hide a name.
  bars.resize(21);
  EXPECT_EQ(analyze::withOthers(bars, 20, "other kinds").back().label, "k20");
  // Sums that would pass the largest count stop at it.
  std::vector<analyze::Bar> huge(23, {"x", INT64_MAX, ""});
  EXPECT_EQ(analyze::withOthers(huge, 20, "others").back().value, INT64_MAX);
}

TEST(ZabbixNames, AllowedCharactersAndLength) {
  struct Case {
    std::string caption;
    bool ok;
    std::string becomes;
  } cases[] = {
      {"core-sw-01.corp_example 2", true, "core-sw-01.corp_example 2"},
      {"", false, ""},
      {"sw/01", false, "sw_01"},
      {"a:b@c#d", false, "a_b_c_d"},
      {"caf\xc3\xa9", false, "caf_"},                       // one character, one underscore
      {"\xf0\x9f\x94\xa5x", false, "_x"},                   // an emoji is one character
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", false, "____"},  // right-to-left letters
      {"bad\xff", false, "bad_"},                           // a byte that is not UTF-8
      {"tab\there", false, "tab_here"},
      {std::string(128, 'a'), true, std::string(128, 'a')},
      {std::string(129, 'a'), false, std::string(128, 'a')},
      {std::string(127, 'a') + "\xc3\xa9\xc3\xa9", false, std::string(127, 'a') + "_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(analyze::zabbixHostNameOk(c.caption), c.ok);
    EXPECT_EQ(analyze::zabbixHostName(c.caption), c.becomes);
  }
}

estate::List<estate::Node> nodes(const std::vector<std::string>& captions) {
  std::vector<estate::Node> out;
  for (size_t i = 0; i < captions.size(); ++i) {
    estate::Node n;
    n.ID = int64_t(i + 1);
    n.Caption = captions[i];
    out.push_back(n);
  }
  return out;
}

TEST(ZabbixNames, ClashesAfterReplacementAndEqualCaptions) {
  struct Case {
    std::vector<std::string> captions;
    // Each clash as its host name, its node indices and whether the captions are equal.
    std::vector<std::tuple<std::string, std::vector<size_t>, bool>> clashes;
    size_t refused;
  } cases[] = {
      {{"a", "b", "c"}, {}, 0},
      {{"dup", "x", "dup", "dup"}, {{"dup", {0, 2, 3}, true}}, 0},
      {{"sw/01", "sw_01", "sw:01"}, {{"sw_01", {0, 1, 2}, false}}, 2},
      {{"r\xc3\xa9seau", "r\xc3\xa9seau"}, {{"r_seau", {0, 1}, true}}, 2},
      {{std::string(129, 'a'), std::string(128, 'a')}, {{std::string(128, 'a'), {0, 1}, false}}, 1},
      {{"", ""}, {{"", {0, 1}, true}}, 2},
      {{"x/1", "y", "x_1", "y"}, {{"x_1", {0, 2}, false}, {"y", {1, 3}, true}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captions.front());
    auto check = analyze::checkHostNames(nodes(c.captions));
    EXPECT_EQ(check.refused.size(), c.refused);
    ASSERT_EQ(check.clashes.size(), c.clashes.size());
    for (size_t i = 0; i < c.clashes.size(); ++i) {
      EXPECT_EQ(check.clashes[i].name, std::get<0>(c.clashes[i]));
      EXPECT_EQ(check.clashes[i].nodes, std::get<1>(c.clashes[i]));
      EXPECT_EQ(check.clashes[i].sameCaption, std::get<2>(c.clashes[i]));
    }
  }
  EXPECT_TRUE(analyze::checkHostNames(std::nullopt).refused.empty());
}

}  // namespace
