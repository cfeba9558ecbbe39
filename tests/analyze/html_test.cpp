// The parts of the HTML assessment page that decide what a reader sees: the
// escaper, the cut texts and lists and where the rest of a list is.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <tuple>

#include "analyze/html_chart.hpp"
#include "analyze/html_page.hpp"
#include "analyze/html_text.hpp"
#include "base/text.hpp"
#include "estate/document_json.hpp"
#include "support/hostile_estate.hpp"
#include "support/run.hpp"
#include "zabbix/plan.hpp"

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
  EXPECT_EQ(base::charCount("a\xf0\x9f\x94\xa5\xff"), 3u);
}

// The page of a document's text, as analyze --html writes it; with
// `zabbix`, as analyze --html --zabbix does.
std::string pageOf(const std::string& text, bool zabbix = false) {
  auto e = estate::decodeEstate(text);
  EXPECT_TRUE(e.has_value()) << e.error().text;
  if (!e) return "";
  auto a = analyze::Analyze(*e);
  EXPECT_TRUE(a.has_value()) << a.error().text;
  if (!a) return "";
  if (!zabbix) return analyze::htmlPage(*e, *a);
  auto plan = zabbix::makePlan(*e, zabbix::PlanOptions{});
  EXPECT_TRUE(plan.has_value()) << plan.error().text;
  if (!plan) return "";
  return analyze::htmlPage(*e, *a, &*plan);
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

// Every list of the page longer than it shows: 500 captions Zabbix refuses
// (250 "bad/N" and 250 "c:N"), 251 names that clash (30 nodes captioned
// "dup", and each "c:N" beside a "c_N"), 250 alerts, and 250 custom pollers
// each of nodes and of interfaces. Every node is an agent node with an
// address: with the import files each becomes a host on the fallback
// template, and all but the first "dup" are renamed.
std::string longListsDocument() {
  std::string nodes, alerts, pollers;
  int id = 0;
  auto node = [&](const std::string& caption) {
    ++id;
    nodes += std::string(nodes.empty() ? "" : ", ") + "{\"id\": " + std::to_string(id) +
             ", \"caption\": \"" + caption + "\", \"ip_address\": \"10.0." +
             std::to_string(id / 250) + "." + std::to_string(id % 250) +
             "\", \"object_subtype\": \"Agent\"}";
  };
  for (int i = 0; i < 250; ++i) node("bad/" + std::to_string(i));
  for (int i = 0; i < 30; ++i) node("dup");
  for (int i = 0; i < 250; ++i) {
    node("c:" + std::to_string(i));
    node("c_" + std::to_string(i));
  }
  for (int i = 1; i <= 250; ++i) {
    alerts += std::string(i == 1 ? "" : ", ") + "{\"id\": " + std::to_string(i) +
              ", \"name\": \"alert " + std::to_string(i) + "\"}";
    pollers += std::string(i == 1 ? "" : ", ") + "{\"id\": \"n" + std::to_string(i) +
               "\", \"name\": \"node poller " + std::to_string(i) +
               "\", \"oid\": \"1.3.6.1.4.1.9.9." + std::to_string(i) +
               "\", \"target_kind\": \"Node\", \"value_type\": \"Gauge\", "
               "\"assigned_node_ids\": [1]}, {\"id\": \"i" +
               std::to_string(i) + "\", \"name\": \"interface poller " + std::to_string(i) +
               "\", \"oid\": \"1.3.6.1.4.1.9.8." + std::to_string(i) +
               "\", \"target_kind\": \"Interface\", \"value_type\": \"Gauge\"}";
  }
  return "{\"schema_version\": \"1.0\", \"nodes\": [" + nodes + "], \"alert_definitions\": [" +
         alerts + "], \"custom_pollers\": [" + pollers + "]}";
}

// The entries a list shows (the rows of a table, or the items of a list of
// the page's own words) and the line after it about the rest, if any: for the
// table whose id is `id`, or for the <ul> after the heading `heading`.
struct ShownList {
  size_t entries = 0;
  std::string more;
};
ShownList listAfter(const std::string& page, const std::string& start) {
  const size_t at = page.find(start);
  if (at == std::string::npos) return {0, "<no " + start + ">"};
  const bool table = start.starts_with("id=");
  const std::string open = table ? "<tbody>" : "<ul>";
  const std::string close = table ? "</tbody></table></div>" : "</ul>";
  const size_t from = page.find(open, at);
  const size_t to = page.find(close, from);
  if (from == std::string::npos || to == std::string::npos) return {0, "<no list>"};
  ShownList out;
  out.entries = occurrences(page.substr(from, to - from), table ? "<tr" : "<li>");
  const size_t end = to + close.size();
  if (page.compare(end, 16, "<p class=\"more\">") == 0)
    out.more = page.substr(end, page.find("</p>", end) + 4 - end);
  return out;
}

// The line after a cut list says how many more there are and where they are:
// the report, the gaps file, the estate document, or with the import files
// mapping.csv, which says what every node became.
TEST(HtmlPageSize, EveryCutListSaysWhereTheRestIs) {
  const std::string document = longListsDocument();
  const std::string inDocument = " in the estate document";
  const std::string inMapping = "; every node is in zabbix/mapping.csv";
  struct Case {
    bool zabbix;
    std::string list;  // where the list starts
    std::string after;
  } cases[] = {
      {false, "id=\"alert-table\"", "<p class=\"more\">and 50 more in estate-report.md</p>"},
      {false, "id=\"refused-names\"", "<p class=\"more\">and 300 more" + inDocument + "</p>"},
      {false, "id=\"name-clashes\"", "<p class=\"more\">and 51 more" + inDocument + "</p>"},
      {true, "id=\"refused-names\"", "<p class=\"more\">and 300 more" + inMapping + "</p>"},
      {true, "id=\"name-clashes\"", "<p class=\"more\">and 51 more" + inMapping + "</p>"},
      {true, "id=\"zabbix-fallback\"", "<p class=\"more\">and 580 more" + inMapping + "</p>"},
      {true, "id=\"zabbix-changed\"", "<p class=\"more\">and 579 more" + inMapping + "</p>"},
      // Every custom poller is in the estate document; mapping.csv has nodes only.
      {true, "id=\"zabbix-pollers\"", "<p class=\"more\">and 50 more" + inDocument + "</p>"},
      {true, "Custom pollers not translated",
       "<p class=\"more\">and 50 more" + inDocument + "</p>"},
  };
  const std::string pages[] = {pageOf(document), pageOf(document, true)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list + (c.zabbix ? " with the import files" : ""));
    const ShownList shown = listAfter(pages[c.zabbix], c.list);
    EXPECT_EQ(shown.entries, 200u);
    EXPECT_EQ(shown.more, c.after);
  }
  // The clash of 30 nodes names 20 of them in its cell.
  EXPECT_EQ(occurrences(pages[0], "node:270 <bdi>dup</bdi><br><span class=\"more\">and 10 more" +
                                      inDocument + "</span>"),
            1u);
  EXPECT_EQ(occurrences(pages[1], "<span class=\"more\">and 10 more" + inMapping + "</span>"), 1u);
  // A list that is shown whole says nothing more.
  const std::string small = pageOf(
      "{\"schema_version\": \"1.0\", \"nodes\": [{\"id\": 1, \"caption\": \"a/b\"}, "
      "{\"id\": 2, \"caption\": \"a:b\"}]}");
  EXPECT_EQ(listAfter(small, "id=\"refused-names\"").entries, 2u);
  EXPECT_EQ(listAfter(small, "id=\"refused-names\"").more, "");
  EXPECT_EQ(listAfter(small, "id=\"name-clashes\"").more, "");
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

}  // namespace

// With the import files, the alert definitions' section: the share
// translated, the chart by signal, the definitions not translated and in part
// with their reasons (the names escaped); without them, no such section.
TEST(HtmlZabbixAlerts, ShareChartAndReasons) {
  const std::string text = R"({"schema_version": "1.0", "nodes": [
    {"id": 1, "caption": "sw-1", "ip_address": "10.0.0.1", "vendor": "Cisco",
     "sys_object_id": "1.3.6.1.4.1.9.1.2494", "object_subtype": "SNMP", "status": 1}],
    "alert_definitions": [
    {"id": 7, "name": "Down", "enabled": true, "severity": 2, "object_kind": "Node",
     "trigger_conditions": ["Nodes.Status = 2"], "reset_conditions": null,
     "notification_actions": null, "fire_count_12_months": 1},
    {"id": 8, "name": "<b>IPAM</b>", "enabled": true, "severity": 1, "object_kind": "Node",
     "trigger_conditions": ["IPRequests.State = 2"], "reset_conditions": null,
     "notification_actions": null, "fire_count_12_months": 1},
    {"id": 9, "name": "CPU on 15.x", "enabled": true, "severity": 1, "object_kind": "Node",
     "trigger_conditions": ["Nodes.CPULoad > 80 AND Nodes.IOSVersion = '15'"],
     "reset_conditions": null, "notification_actions": null, "fire_count_12_months": 1}]})";
  const std::string page = pageOf(text, true);
  EXPECT_NE(page.find("<section id=\"zabbix-alerts\"><h2>Alerts in Zabbix</h2>"),
            std::string::npos);
  EXPECT_NE(page.find("3 definitions: 1 translated (33%), 1 in part, 1 not translated. 2 actions"),
            std::string::npos);
  EXPECT_NE(page.find("id=\"chart-zabbix-alert-signals\""), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;IPAM&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<b>IPAM</b>"), std::string::npos);
  EXPECT_NE(page.find("it watches nothing a stock Zabbix trigger watches: IPRequests.State = 2"),
            std::string::npos);
  EXPECT_NE(page.find("the clause Nodes.IOSVersion = 15 has no Zabbix counterpart"),
            std::string::npos)
      << page.substr(page.find("zabbix-alerts-partial"), 800);
  EXPECT_EQ(pageOf(text, false).find("zabbix-alerts"), std::string::npos);
}
