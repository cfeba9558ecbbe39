// The parts of the HTML assessment page that decide what a reader sees: the
// escaper, the condition renderer and the Zabbix host name check.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <tuple>

#include "analyze/html_chart.hpp"
#include "analyze/html_condition.hpp"
#include "analyze/html_escape.hpp"
#include "analyze/html_names.hpp"
#include "analyze/html_page.hpp"
#include "estate/document_json.hpp"
#include "redact/text.hpp"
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

// An expression node of a dynamic condition.
std::string expr(const std::string& type, const std::string& value,
                 const std::vector<std::string>& children = {}) {
  std::string s = "<a:Expr><a:Child";
  if (children.empty()) {
    s += " i:nil=\"true\"/>";
  } else {
    s += ">";
    for (const auto& c : children) s += c;
    s += "</a:Child>";
  }
  return s + "<a:NodeType>" + type + "</a:NodeType><a:Value>" + value + "</a:Value></a:Expr>";
}
std::string field(const std::string& ref) {
  return expr("Field", ref);
}
std::string constant(const std::string& v) {
  return expr("Constant", v);
}
std::string op(const std::string& o, const std::vector<std::string>& children) {
  return expr("Operator", o, children);
}

// A condition as Orion stores it: a shelve of one item whose configuration is
// the escaped dynamic condition around `tree` (the ExprTree's children and type).
std::string shelve(const std::string& tree, const std::string& extra = "") {
  std::string dynamic =
      "<AlertConditionDynamic xmlns=\"http://schemas.datacontract.org/2004/07/"
      "SolarWinds.Orion.Core.Alerting.Plugins.Conditions.Dynamic\" "
      "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><ExprTree "
      "xmlns:a=\"http://schemas.datacontract.org/2004/07/SolarWinds.Orion.Core.Models.Alerting\">" +
      tree + "</ExprTree></AlertConditionDynamic>";
  std::string escaped;
  for (char c : dynamic) {
    if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else if (c == '&') {
      escaped += "&amp;";
    } else {
      escaped += c;
    }
  }
  return "<ArrayOfAlertConditionShelve xmlns=\"http://schemas.datacontract.org/2004/07/"
         "SolarWinds.Orion.Core.Models.Alerting\" "
         "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><AlertConditionShelve>"
         "<ChainType>Trigger</ChainType><Configuration>" +
         escaped + "</Configuration><ConjunctionOperator>None</ConjunctionOperator>" + extra +
         "</AlertConditionShelve></ArrayOfAlertConditionShelve>";
}

// The root of an expression tree: its children, then its type and value.
std::string root(const std::string& o, const std::vector<std::string>& children) {
  std::string s = "<a:Child>";
  for (const auto& c : children) s += c;
  return s + "</a:Child><a:NodeType>Operator</a:NodeType><a:Value>" + o + "</a:Value>";
}

TEST(ConditionRenderer, OperatorsAndFieldKinds) {
  const std::string status = field("Orion.Nodes|Status");
  const std::string caption = field("Orion.Nodes|Caption");
  struct Case {
    std::string name;
    std::string condition;
    std::optional<std::string> readable;
  } cases[] = {
      // Text conditions are their own readable form.
      {"text", "  Nodes.Status = 2 AND Nodes.Caption LIKE 'sw-%'\n",
       "Nodes.Status = 2 AND Nodes.Caption LIKE 'sw-%'"},
      {"empty text", "", ""},
      {"equals", shelve(root("AND", {op("=", {status, constant("2")})})), "Nodes.Status = 2"},
      {"the issue's example",
       shelve(root("AND",
                   {op("=", {status, constant("2")}), op("LIKE", {caption, constant("sw-%")})})),
       "Nodes.Status = 2 AND Nodes.Caption starts with \"sw-\""},
      {"comparisons",
       shelve(
           root("OR", {op("&lt;&gt;", {status, constant("1")}), op("!=", {status, constant("3")}),
                       op("&lt;", {status, constant("4")}), op("&gt;=", {status, constant("5")}),
                       op("&lt;=", {status, constant("6")}), op("&gt;", {status, constant("7")})})),
       "Nodes.Status <> 1 OR Nodes.Status != 3 OR Nodes.Status < 4 OR Nodes.Status >= 5 OR "
       "Nodes.Status <= 6 OR Nodes.Status > 7"},
      {"like forms",
       shelve(root("AND", {op("like", {caption, constant("%-lab")}),
                           op("LIKE", {caption, constant("%core%")}),
                           op("LIKE", {caption, constant("sw_%")})})),
       "Nodes.Caption ends with \"-lab\" AND Nodes.Caption contains \"core\" AND Nodes.Caption "
       "LIKE \"sw_%\""},
      {"in", shelve(root("AND", {op("IN", {status, constant("2"), constant("3")})})),
       "Nodes.Status IN (2, 3)"},
      {"null tests",
       shelve(root(
           "AND", {op("IS NULL", {caption}), op("ISNULL", {caption}), op("ISNOTNULL", {caption})})),
       "Nodes.Caption IS NULL AND Nodes.Caption IS NULL AND Nodes.Caption IS NOT NULL"},
      {"not and nesting",
       shelve(root("AND", {op("NOT", {op("=", {status, constant("9")})}),
                           op("OR", {op("=", {status, constant("2")}),
                                     op("=", {status, constant("3")})})})),
       "NOT (Nodes.Status = 9) AND (Nodes.Status = 2 OR Nodes.Status = 3)"},
      {"quoted constants",
       shelve(root("AND", {op("=", {caption, constant("say \"hi\" \\ 1.5x")}),
                           op("=", {status, constant("-1.5")})})),
       "Nodes.Caption = \"say \\\"hi\\\" \\\\ 1.5x\" AND Nodes.Status = -1.5"},
      {"navigation path",
       shelve(root("AND", {op("=", {field("Orion.Nodes|Status|Application.Node"), constant("2")}),
                           op("=", {field("Orion.NodesCustomProperties|City|CustomProperties"),
                                    constant("Leeds")})})),
       "Application.Node.Status = 2 AND CustomProperties.City = \"Leeds\""},
      {"event",
       shelve(root("AND", {expr("Event", "[createEvent].Orion.DiscoveryLogs|event",
                                {constant("True"),
                                 op("=", {field("Orion.DiscoveryLogs|Result"), constant("1")})})})),
       "event created DiscoveryLogs.event (\"True\", DiscoveryLogs.Result = 1)"},
      {"sustained",
       shelve(root("AND", {op("=", {status, constant("2")})}),
              "<SustainTime>PT1H30M</SustainTime>"),
       "Nodes.Status = 2 for at least 1 h 30 min"},
      {"empty tree", shelve(root("AND", {})), "(no condition)"},
      {"dynamic prefix", "Core.Dynamic " + shelve(root("AND", {op("=", {status, constant("2")})})),
       "Nodes.Status = 2"},
      // What the renderer does not know falls back to the raw text.
      {"unknown node type", shelve(root("AND", {expr("Function", "x")})), std::nullopt},
      {"unknown operator", shelve(root("AND", {op("BETWEEN", {status, constant("1")})})),
       std::nullopt},
      {"comparison with one side", shelve(root("AND", {op("=", {status})})), std::nullopt},
      {"field without a bar", shelve(root("AND", {op("=", {field("Caption"), constant("1")})})),
       std::nullopt},
      {"unknown root", "<Foo><Bar>1</Bar></Foo>", std::nullopt},
      {"not well-formed", "<ArrayOfAlertConditionShelve><AlertConditionShelve>", std::nullopt},
      {"markup then text", shelve(root("AND", {})) + " AND Status = 1", std::nullopt},
      {"document type", "<!DOCTYPE x [<!ENTITY a \"b\">]><ArrayOfAlertConditionShelve/>",
       std::nullopt},
      {"configuration that is not markup",
       "<ArrayOfAlertConditionShelve><AlertConditionShelve><ChainType>Trigger</ChainType>"
       "<Configuration>text</Configuration></AlertConditionShelve></ArrayOfAlertConditionShelve>",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(analyze::renderCondition(c.condition), c.readable);
  }
}

TEST(ConditionRenderer, DeepNestingFallsBack) {
  std::string tree = op("=", {field("Orion.Nodes|Status"), constant("2")});
  for (int i = 0; i < 400; ++i) tree = op("NOT", {tree});
  EXPECT_EQ(analyze::renderCondition(shelve(root("AND", {tree}))), std::nullopt);
}

// A redacted condition (rewritten by the redactor itself) keeps its structure:
// it renders with its tokens where the values were.
TEST(ConditionRenderer, RedactedConditionsShowTheirTokens) {
  const std::string original =
      shelve(root("AND", {op("LIKE", {field("Orion.Nodes|Caption"), constant("sw-%")})}),
             "<SustainTime>PT2M</SustainTime>");
  auto token = [](std::string_view s) { return "redacted-" + std::to_string(s.size()); };
  auto redacted = redact::redactCondition(original, token);
  ASSERT_TRUE(redacted) << redacted.error().text;
  EXPECT_EQ(analyze::renderCondition(*redacted),
            "Nodes.Caption LIKE \"redacted-4\" for at least redacted-4");
}

// The real conditions of the corpus: condition texts whole, and the trigger and
// reset chains cut out of whole alert exports.
TEST(ConditionRenderer, CorpusConditions) {
  const std::string dir = support::corpusDir();
  if (dir.empty()) GTEST_SKIP() << "the shared corpus is absent";
  auto text = [&](const std::string& name) {
    return support::readFile(dir + "/alert-conditions/" + name);
  };
  auto element = [](const std::string& doc, const std::string& name) {
    size_t start = doc.find("<" + name + ">");
    size_t end = doc.find("</" + name + ">");
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return doc.substr(start, end + name.size() + 3 - start);
  };
  struct Case {
    std::string file;
    std::string part;  // empty for the whole file, else "Trigger" or "Reset"
    std::string readable;
  } cases[] = {
      {"01.xml", "", "IPRequests.State = 2"},
      {"02.xml", "", "(ResetCustom) IPRequests.State = 3"},
      {"03.xml", "",
       "event created DiscoveryLogs.event (\"True\", 0, 0, DiscoveryLogs.Result = 1 OR "
       "DiscoveryLogs.Result = 3 OR DiscoveryLogs.Result = 4)"},
      {"04.xml", "", "(ResetWhenTriggered)"},
      {"05.xml", "", "Nodes.Status = 3 OR Nodes.Status = 14"},
      {"06.xml", "", "(ResetInverseToTrigger)"},
      {"07.xml", "",
       "Nodes.Status = 2 AND CustomProperties.PrimaryContacts IS NOT NULL (scope: Nodes.Caption = "
       "\"L1S-ASA-TRAINING\")"},
      {"08.xml", "", "Transactions.Status = 3 OR Transactions.Status = 14"},
      {"09.xml", "",
       "(ResetCustom) Nodes.Status = 1 (scope: Nodes.Caption = \"L1S-ASA-TRAINING\")"},
      {"10.xml", "",
       "Nodes.Status = 2 (scope: CustomProperties.Infrastructure = \"Server\") for at least 1 min"},
      {"11.xml", "Trigger", "Nodes.AvgResponseTime > 200"},
      {"11.xml", "Reset", "(ResetCustom) Nodes.AvgResponseTime < 100"},
      {"12.xml", "Trigger",
       "Application.Node.Status != 2 AND ComponentAlert.ComponentAvailability = \"Down\""},
      {"12.xml", "Reset", "(ResetInverseToTrigger)"},
      {"13.xml", "Trigger",
       "Application.Node.Status != 2 AND (ComponentAlert.ComponentAvailability = \"Critical\" OR "
       "ComponentAlert.ComponentAvailability = \"Warning\")"},
      {"13.xml", "Reset", "(ResetInverseToTrigger)"},
      {"14.xml", "Trigger", "event updated Nodes.LastBoot (\"True\", 0, 0)"},
      {"14.xml", "Reset", "(ResetAfterTimeout)"},
      {"15.xml", "Trigger", "Nodes.Status = 2"},
      {"15.xml", "Reset", "(ResetCustom) Nodes.Status = 1"},
      {"16.xml", "Trigger",
       "event updated Interfaces.Status (\"True\", 0, 0) AND Interfaces.Status = 2"},
      {"16.xml", "Reset",
       "(ResetCustom) event updated Interfaces.Status (\"True\", 0, 0) AND Interfaces.Status = 1"},
      {"17.xml", "Trigger", "Volumes.VolumePercentAvailable < 5 AND Volumes.Type = \"Fixed Disk\""},
      {"17.xml", "Reset", "(ResetInverseToTrigger)"},
      {"18.xml", "Trigger", "Nodes.PercentLoss > 40"},
      {"18.xml", "Reset", "(ResetCustom) Nodes.PercentLoss < 5"},
      {"19.xml", "Trigger", "Nodes.Status = 2 (scope: Nodes.Caption = \"L1S-ASA-TRAINING\")"},
      {"19.xml", "Reset",
       "(ResetCustom) Nodes.Status = 1 (scope: Nodes.Caption = \"L1S-ASA-TRAINING\")"},
      {"20.xml", "", "Component.Status IS NOT NULL"},
      {"21.xml", "", "(NoReset)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.part);
    std::string cond = c.part.empty() ? text(c.file) : element(text(c.file), c.part);
    ASSERT_FALSE(cond.empty());
    EXPECT_EQ(analyze::renderCondition(cond), std::optional<std::string>(c.readable));
  }
}

}  // namespace
