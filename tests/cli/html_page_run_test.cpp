// The HTML assessment page (analyze --html) in a real browser: Debian's
// chromium, headless, with networking disabled, loads the page from a file://
// URL; the tests read the DOM it built, fail on any console message (the page
// logs none, so every one is an error or a refused load), and keep a screenshot
// in the build folder (html-page/*.png).
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string_view>

#include "analyze/html_assets.hpp"
#include "support/hostile_estate.hpp"
#include "support/run.hpp"

using support::tarnwick;
using support::TempDir;

namespace {

const std::string kSample = std::string(SOURCE_DIR) + "/samples/estate-document.json";
const std::string kGolden = std::string(SOURCE_DIR) + "/tests/analyze/golden/";
const std::string kExtracted =
    std::string(SOURCE_DIR) + "/tests/extract/golden/expected-estate.json";
const std::string kShots = std::string(BUILD_DIR) + "/html-page/";

// The chromium on PATH, or empty.
std::string chromium() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    std::string candidate = dir + "/chromium";
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

struct Loaded {
  int status = -1;
  std::string dom;
  std::vector<std::string> console;  // the console messages, one each
};

// Chromium's flags for one short offline run: no name resolves, every request
// would go to a proxy that is not there, no first-run or background traffic.
std::vector<std::string> browserArgs(const TempDir& profile) {
  return {"60",
          chromium(),
          "--headless",
          "--no-sandbox",
          "--disable-gpu",
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-extensions",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--host-resolver-rules=MAP * ~NOTFOUND",
          "--proxy-server=127.0.0.1:9",
          "--user-data-dir=" + profile.file("profile"),
          "--enable-logging=stderr",
          "--v=0"};
}

support::RunOptions browserEnv(const TempDir& profile) {
  support::RunOptions o;
  o.env = {{"HOME", profile.path()}, {"XDG_CONFIG_HOME", profile.file("config")}};
  return o;
}

// Loads `page` and returns the DOM chromium built; a screenshot of it goes to
// kShots + `shot` when `shot` is given.
Loaded load(const std::string& page, const std::string& shot = "") {
  TempDir profile;
  auto args = browserArgs(profile);
  args.push_back("--dump-dom");
  args.push_back("file://" + page);
  auto r = support::run("/usr/bin/timeout", args, browserEnv(profile));
  Loaded out;
  out.status = r.status;
  out.dom = r.out;
  size_t pos = 0;
  while (pos < r.err.size()) {
    size_t nl = r.err.find('\n', pos);
    if (nl == std::string::npos) nl = r.err.size();
    std::string line = r.err.substr(pos, nl - pos);
    if (line.find(":CONSOLE") != std::string::npos) out.console.push_back(line);
    pos = nl + 1;
  }
  if (!shot.empty()) {
    std::filesystem::create_directories(kShots);
    TempDir profile2;
    auto shotArgs = browserArgs(profile2);
    for (const char* a : {"--hide-scrollbars", "--window-size=1280,2000"}) shotArgs.push_back(a);
    shotArgs.push_back("--screenshot=" + kShots + shot);
    shotArgs.push_back("file://" + page);
    auto s = support::run("/usr/bin/timeout", shotArgs, browserEnv(profile2));
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(support::exists(kShots + shot)) << s.err;
  }
  return out;
}

// Skips when there is no browser, only on the Windows test path (the page of
// tarnwick.exe is checked by the native chromium when there is one).
#define REQUIRE_BROWSER()                                                                \
  do {                                                                                   \
    if (chromium().empty()) {                                                            \
      if (support::windowsTarget())                                                      \
        GTEST_SKIP() << "chromium is not installed: the page of tarnwick.exe is not "    \
                        "loaded in a browser (bash scripts/setup.sh installs chromium)"; \
      FAIL() << "chromium not found on PATH; bash scripts/setup.sh installs it";         \
    }                                                                                    \
  } while (0)

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The text of the first element carrying `attr` (such as data-key="nodes"),
// tags removed.
std::string valueOf(const std::string& dom, const std::string& attr) {
  size_t at = dom.find(attr);
  if (at == std::string::npos) return "<missing " + attr + ">";
  size_t v = dom.find("class=\"value\">", at);
  size_t start =
      v != std::string::npos && v < dom.find("</div>", at) ? v + 14 : dom.find('>', at) + 1;
  return dom.substr(start, dom.find('<', start) - start);
}

// The number after "<label>: " on its own line of the Markdown report.
std::string markdownValue(const std::string& md, const std::string& label) {
  std::smatch m;
  std::regex re("(^|\n)" + label + ": ([^\n]*)");
  if (!std::regex_search(md, m, re)) return "<missing " + label + ">";
  return m[2];
}

// The checks every page passes: all sections, five charts, the script ran,
// nothing was logged, and the figures are the Markdown's.
void expectWholePage(const Loaded& page, const std::string& markdown) {
  EXPECT_EQ(page.status, 0);
  EXPECT_TRUE(page.console.empty()) << page.console.front();
  for (const char* id : {"source", "summary", "charts", "alerts", "gaps", "names", "candidates"})
    EXPECT_NE(page.dom.find(std::string("<section id=\"") + id + "\""), std::string::npos) << id;
  EXPECT_EQ(count(page.dom, "<svg class=\"chart\""), 5u);
  // The script ran to its end: the page is marked, the tables have their filters.
  EXPECT_NE(page.dom.find("data-ready=\"1\""), std::string::npos);
  EXPECT_NE(page.dom.find("<input type=\"search\" class=\"filter\""), std::string::npos);
  const std::pair<const char*, const char*> figures[] = {
      {"data-key=\"nodes\"", "Nodes"},
      {"data-key=\"interfaces\"", "Interfaces"},
      {"data-key=\"volumes\"", "Volumes"},
      {"data-key=\"groups\"", "Groups"},
      {"data-key=\"custom-pollers\"", "Custom pollers"},
      {"data-key=\"alerts\"", "Alerts"},
      {"data-key=\"subnets\"", "Subnets"},
      {"data-key=\"inventory-records\"", "Inventory records"},
      {"data-key=\"unmanaged\"", "Unmanaged nodes"},
      {"data-key=\"down\"", "Down nodes"},
      {"data-key=\"unassigned\"", "Unassigned custom pollers"},
  };
  for (const auto& [key, label] : figures)
    EXPECT_EQ(valueOf(page.dom, key), markdownValue(markdown, label)) << label;
  std::string coverage = markdownValue(markdown, "Signal coverage");
  EXPECT_EQ(valueOf(page.dom, "data-key=\"signal-coverage\""),
            coverage.substr(0, coverage.find(' ')));
}

// Runs analyze --html on `document` (a file) into tmp/out.
support::RunResult analyzeHtml(const TempDir& tmp, const std::string& document) {
  return tarnwick({"analyze", "--html", "--in", document, "--out", tmp.file("out")});
}

TEST(HtmlPage, SampleInTheBrowser) {
  REQUIRE_BROWSER();
  TempDir tmp;
  auto r = analyzeHtml(tmp, kSample);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  // The Markdown and the gaps file are those of a run without the page.
  const std::string md = support::readFile(tmp.file("out/estate-report.md"));
  EXPECT_EQ(md, support::readFile(kGolden + "estate-report.md"));
  EXPECT_EQ(support::readFile(tmp.file("out/gaps.json")), support::readFile(kGolden + "gaps.json"));
  EXPECT_EQ(support::listDir(tmp.file("out")),
            (std::set<std::string>{"estate-report.html", "estate-report.md", "gaps.json"}));
  if (!support::windowsTarget()) {
    EXPECT_EQ(support::mode(tmp.file("out/estate-report.html")), 0600);
  }

  auto page = load(tmp.file("out/estate-report.html"), "sample.png");
  expectWholePage(page, md);
  // A few values as the Markdown has them.
  EXPECT_NE(page.dom.find("<dd data-key=\"product\"><bdi>Orion 2023.4.2</bdi></dd>"),
            std::string::npos);
  EXPECT_NE(page.dom.find("<dd data-key=\"extracted-at\">2024-05-14T09:30:00.12Z</dd>"),
            std::string::npos);
  EXPECT_NE(page.dom.find("data-kind=\"down_node\""), std::string::npos);
  EXPECT_NE(page.dom.find("<code class=\"expr\"><bdi>Nodes.Status = 2</bdi></code>"),
            std::string::npos);
}

// The estate the bundled test service gives (the README's screenshot).
TEST(HtmlPage, ExtractedSampleInTheBrowser) {
  REQUIRE_BROWSER();
  TempDir tmp;
  std::string doc = support::readFile(kExtracted);
  doc = std::regex_replace(doc, std::regex("\"\\(the extraction time\\)\""),
                           "\"2024-06-03T07:45:00Z\"");
  // Fire counts for the chart, in place of what the extraction counts.
  const std::string counted = "\"(counted from the extraction time)\"";
  const int fires[] = {41, 17, 5, 0, 0, 9, 0};
  for (int i = 0; doc.find(counted) != std::string::npos; ++i)
    doc.replace(doc.find(counted), counted.size(), std::to_string(fires[i % 7]));
  support::writeFile(tmp.file("estate.json"), doc);
  auto r = analyzeHtml(tmp, tmp.file("estate.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string md = support::readFile(tmp.file("out/estate-report.md"));
  auto page = load(tmp.file("out/estate-report.html"), "extracted-sample.png");
  expectWholePage(page, md);
  EXPECT_NE(page.dom.find("Nodes.Caption starts with \"core-sw-\" AND Nodes.CPULoad &gt; 90"),
            std::string::npos);
  // A chain of a trigger and a reset item, the reset one marked.
  EXPECT_NE(page.dom.find(">Nodes.Status = 2 for at least 2 min; (Reset) Nodes.Status = 1<"),
            std::string::npos);
  // The caption with brackets and an ampersand is text, in the table and in the names check.
  EXPECT_NE(page.dom.find("printer-01 &lt;Hall A&gt; &amp; Co"), std::string::npos);
}

// A document written to make trouble: markup, quotes, scripts and event
// handlers in every text that reaches the page; right-to-left and emoji
// captions; a caption of 10,000 characters; conditions the renderer does not
// know; more down nodes than a list shows.
std::string hostileDocument() {
  const std::string tag = "<script>alert(1)</script>";
  const std::string img = "\\\"><img src=x onerror=alert(2)>";
  std::string nodes;
  auto node = [&](int id, const std::string& caption, const std::string& vendor, int status) {
    nodes += std::string(nodes.empty() ? "" : ",") + "{\"id\": " + std::to_string(id) +
             ", \"caption\": \"" + caption + "\", \"vendor\": \"" + vendor +
             "\", \"status\": " + std::to_string(status) + "}";
  };
  node(1, tag, "<svg onload=alert(3)>", 1);
  node(2, "sw-01 " + img + " & 'quoted'", "Acme \\\"&\\\" Co", 1);
  node(3, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d-\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", "", 1);  // RTL
  node(4,
       "\xf0\x9f\x94\xa5"
       "core-"
       "\xf0\x9f\x94\xa5",
       "", 9);  // emoji
  node(5, std::string(10000, 'n'), "", 1);
  node(6, "dup", "", 1);
  node(7, "dup", "", 1);
  for (int i = 0; i < 250; ++i) node(100 + i, "down-" + std::to_string(i), "Acme", 2);
  const std::string alerts =
      "{\"id\": 1, \"name\": \"" + tag + "\", \"enabled\": true, \"object_kind\": \"" + img +
      "\", \"trigger_conditions\": [\"<Foo xmlns=\\\"urn:x\\\"><Bar>" + "&lt;script&gt;" +
      "</Bar></Foo>\"], \"reset_conditions\": [\"Nodes.Caption = '</td><b>bold</b>'\"], "
      "\"fire_count_12_months\": 7},"
      "{\"id\": 2, \"name\": \"plain\", \"enabled\": false, \"trigger_conditions\": "
      "[\"<ArrayOfAlertConditionShelve><AlertConditionShelve><ChainType>Trigger</ChainType>"
      "<Configuration>not markup</Configuration></AlertConditionShelve>"
      "</ArrayOfAlertConditionShelve>\"], \"fire_count_12_months\": 3}";
  return "{\"schema_version\": \"1.0\", \"source\": {\"product\": \"Orion\", \"version\": \"" +
         tag + "\", \"modules\": [\"NPM\", \"" + img + "\"], \"redacted\": false}, " +
         "\"nodes\": [" + nodes + "], \"interfaces\": [{\"id\": 1, \"node_id\": 1, " +
         "\"if_speed\": 1e9}], \"alert_definitions\": [" + alerts +
         "], \"alert_history_available\": true, \"custom_pollers\": [{\"id\": \"" + img +
         "\", \"name\": \"" + tag + "\"}], \"gaps\": [{\"kind\": \"<b>made-up</b>\", " +
         "\"subject_ref\": \"" + img + "\", \"detail\": \"" + tag + "\"}]}";
}

TEST(HtmlPage, HostileEstateShowsOnlyText) {
  REQUIRE_BROWSER();
  TempDir tmp;
  support::writeFile(tmp.file("estate.json"), hostileDocument());
  auto r = analyzeHtml(tmp, tmp.file("estate.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string md = support::readFile(tmp.file("out/estate-report.md"));
  auto page = load(tmp.file("out/estate-report.html"), "hostile.png");
  expectWholePage(page, md);
  const std::string& dom = page.dom;
  // No element came from the estate: one script (the page's own), no image,
  // no bold, no SVG but the five charts, no event handler attribute.
  EXPECT_EQ(count(dom, "<script"), 1u);
  EXPECT_EQ(count(dom, "<img"), 0u);
  EXPECT_EQ(count(dom, "<b>"), 0u);
  EXPECT_EQ(count(dom, "<svg"), 5u);
  EXPECT_EQ(count(dom, "<td><b>"), 0u);
  EXPECT_EQ(std::regex_search(dom, std::regex("<[^>]* on(error|load)=")), false);
  // The texts are there, as text: in cells, in chart labels, in attributes.
  EXPECT_GE(count(dom, "&lt;script&gt;alert(1)&lt;/script&gt;"), 4u);
  EXPECT_NE(dom.find("&lt;svg onload=alert(3)&gt;"), std::string::npos);  // a chart label
  EXPECT_NE(dom.find("&lt;img src=x onerror=alert(2)&gt; &amp; 'quoted'"), std::string::npos);
  EXPECT_NE(dom.find("data-kind=\"&lt;b&gt;made-up&lt;/b&gt;\""), std::string::npos);
  EXPECT_NE(dom.find("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d-"), std::string::npos);
  EXPECT_NE(dom.find("\xf0\x9f\x94\xa5"
                     "core-"),
            std::string::npos);
  // The unknown conditions fall back to their raw text, unfolded.
  EXPECT_EQ(count(dom, "form not known; raw text:"), 2u);
  EXPECT_NE(dom.find("&lt;Foo xmlns=\"urn:x\"&gt;&lt;Bar&gt;&amp;lt;script&amp;gt;"),
            std::string::npos);
  // The long caption is cut in its cells and says how long it was.
  EXPECT_NE(dom.find("(10000 characters)"), std::string::npos);
  EXPECT_EQ(dom.find(std::string(301, 'n')), std::string::npos);
  // The names check: refused captions with what they become, clashes.
  EXPECT_NE(dom.find("<code>_script_alert_1___script_</code>"), std::string::npos);
  EXPECT_NE(dom.find("<code>" + std::string(128, 'n') + "</code>"), std::string::npos);
  EXPECT_NE(dom.find("<code>_core-_</code>"), std::string::npos);
  EXPECT_NE(dom.find("<td><code><bdi>dup</bdi></code></td>"), std::string::npos);
  // 250 down nodes: 200 rows, then where the rest is; in the candidates they
  // follow the unmanaged node and come before the unassigned poller.
  EXPECT_EQ(count(dom, "and 50 more in gaps.json"), 1u);  // the down_node group
  EXPECT_EQ(count(dom, "and 52 more in gaps.json"), 1u);  // the candidates
  EXPECT_EQ(count(dom, ">down-"), 200u + 199u);
}

// Estates made to swell the page: every text a megabyte long, 20,000 kinds of
// gap, a million modules. The page cuts every text and every list: it stays
// under 5 MB (it was 35, 13 and 14 MB), loads whole, and the Markdown report
// and the gaps file stay those of a run without the page.
struct PageSizeCase {
  std::string name;
  std::string (*document)();
};

class PageSize : public testing::TestWithParam<PageSizeCase> {};

TEST_P(PageSize, StaysUnderFiveMegabytes) {
  REQUIRE_BROWSER();
  TempDir tmp;
  support::writeFile(tmp.file("estate.json"), GetParam().document());
  auto r = analyzeHtml(tmp, tmp.file("estate.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  auto plain = tarnwick({"analyze", "--in", tmp.file("estate.json"), "--out", tmp.file("plain")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string md = support::readFile(tmp.file("out/estate-report.md"));
  EXPECT_EQ(md, support::readFile(tmp.file("plain/estate-report.md")));
  EXPECT_EQ(support::readFile(tmp.file("out/gaps.json")),
            support::readFile(tmp.file("plain/gaps.json")));
  const std::string html = support::readFile(tmp.file("out/estate-report.html"));
  EXPECT_LT(html.size(), 5u << 20);
  auto page = load(tmp.file("out/estate-report.html"));
  expectWholePage(page, md);
  // No chart grows past its top entries and one bar for the rest.
  EXPECT_LE(count(page.dom, "<g class=\"bar\">"), 5u * 21u);
}

INSTANTIATE_TEST_SUITE_P(
    HtmlPage, PageSize,
    testing::Values(
        PageSizeCase{"MegabyteTexts", [] { return support::longTextsDocument(1 << 20); }},
        PageSizeCase{"TwentyThousandGapKinds", [] { return support::manyGapKindsDocument(20000); }},
        PageSizeCase{"AMillionModules", [] { return support::manyModulesDocument(1000000); }}),
    [](const auto& info) { return info.param.name; });

// Every text is cut where it appears: in cells, chart labels and their
// tooltips, attributes and the source; the list of gap kinds stops and says
// where the rest is.
TEST(HtmlPage, LongTextsAndListsAreCutEverywhere) {
  REQUIRE_BROWSER();
  TempDir tmp;
  support::writeFile(tmp.file("long.json"), support::longTextsDocument(5000));
  support::writeFile(tmp.file("kinds.json"), support::manyGapKindsDocument(300));
  ASSERT_EQ(analyzeHtml(tmp, tmp.file("long.json")).status, 0);
  auto page = load(tmp.file("out/estate-report.html"));
  // No cell but a condition's (cut at 20,000 characters, longer than the
  // texts here), no label, tooltip or attribute holds more than 300
  // characters of a text. The DOM serialises quotes as they are in text and
  // as &quot; in attributes.
  std::string inText, inAttribute;
  for (size_t i = 0; i < 301; ++i) {
    static const char* const kText[] = {"a", "&lt;", "&amp;", "\"", "\xc3\xa9"};
    static const char* const kAttribute[] = {"a", "&lt;", "&amp;", "&quot;", "\xc3\xa9"};
    inText += kText[i % 5];
    inAttribute += kAttribute[i % 5];
  }
  // Where a text of 301 characters or more starts: in the alerts' conditions
  // only (three of each list, of two alerts), not in attributes or labels.
  EXPECT_EQ(count(page.dom, "<bdi>" + inText), 12u);
  EXPECT_EQ(count(page.dom, "\"" + inAttribute), 0u);
  EXPECT_EQ(count(page.dom, "\xe2\x81\xa8" + inText), 0u);
  EXPECT_NE(page.dom.find("(5000 characters)"), std::string::npos);
  EXPECT_NE(page.dom.find("data-key=\"product\"><bdi>"), std::string::npos);

  TempDir kinds;
  ASSERT_EQ(analyzeHtml(kinds, tmp.file("kinds.json")).status, 0);
  auto many = load(kinds.file("out/estate-report.html"));
  EXPECT_EQ(count(many.dom, "<div class=\"gap-group\""), 200u);
  EXPECT_NE(many.dom.find("and 100 more kinds (100 gaps) in gaps.json"), std::string::npos);
  EXPECT_NE(many.dom.find("other kinds (280)\xe2\x81\xa9<"), std::string::npos);
}

// A right-to-left override inside a name does not turn the text after it
// round: the control is shown as its code point, and each estate text sits in
// an element of its own that isolates its direction.
TEST(HtmlPage, DirectionControlsCannotReorderTheText) {
  REQUIRE_BROWSER();
  TempDir tmp;
  const std::string rlo = "\xe2\x80\xae";
  support::writeFile(
      tmp.file("estate.json"),
      "{\"schema_version\": \"1.0\", \"source\": {\"product\": \"Orion\", \"redacted\": false}, "
      "\"nodes\": [{\"id\": 1, \"caption\": \"" +
          rlo + "exe.live\", \"vendor\": \"" + rlo + "exe.live\", \"status\": 2}, " +
          "{\"id\": 2, \"caption\": \"\\u2067abc\\u200f\", \"status\": 2}]}");
  ASSERT_EQ(analyzeHtml(tmp, tmp.file("estate.json")).status, 0);
  auto page = load(tmp.file("out/estate-report.html"), "direction.png");
  expectWholePage(page, support::readFile(tmp.file("out/estate-report.md")));
  const std::string& dom = page.dom;
  EXPECT_EQ(dom.find(rlo), std::string::npos);
  EXPECT_EQ(dom.find("\xe2\x81\xa7"), std::string::npos);  // U+2067
  EXPECT_EQ(dom.find("\xe2\x80\x8f"), std::string::npos);  // U+200F
  // In cells (the down node's caption), as a chart label and in its tooltip.
  EXPECT_NE(dom.find("<bdi>[U+202E]exe.live</bdi>"), std::string::npos);
  EXPECT_NE(dom.find("<bdi>[U+2067]abc[U+200F]</bdi>"), std::string::npos);
  EXPECT_NE(dom.find("\xe2\x81\xa8[U+202E]exe.live\xe2\x81\xa9</text>"), std::string::npos);
  EXPECT_NE(dom.find("\xe2\x81\xa8[U+202E]exe.live\xe2\x81\xa9: 1</title>"), std::string::npos);
  // Every name cell holds its text in a <bdi>.
  size_t cells = 0;
  for (size_t at = dom.find("<td class=\"name\">"); at != std::string::npos;
       at = dom.find("<td class=\"name\">", at + 1)) {
    ++cells;
    EXPECT_EQ(dom.compare(at + 17, 5, "<bdi>"), 0) << dom.substr(at, 80);
  }
  EXPECT_GE(cells, 2u);
}

// A redacted estate shows its tokens as they are, and says that it is redacted.
TEST(HtmlPage, RedactedEstateShowsItsTokens) {
  REQUIRE_BROWSER();
  TempDir tmp;
  const std::string t1 = "redacted-0123456789abcdef", t2 = "redacted-fedcba9876543210";
  support::writeFile(
      tmp.file("estate.json"),
      "{\"schema_version\": \"1.0\", \"source\": {\"product\": \"Orion\", \"version\": "
      "\"2024.2\", \"modules\": [], \"redacted\": true}, \"nodes\": [{\"id\": 1, "
      "\"caption\": \"" +
          t1 + "\", \"status\": 2}], \"alert_definitions\": [{\"id\": 3, \"name\": \"" + t2 +
          "\", \"trigger_conditions\": [\"Nodes.Caption LIKE '" + t1 + "'\"]}]}");
  auto r = analyzeHtml(tmp, tmp.file("estate.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  auto page = load(tmp.file("out/estate-report.html"));
  expectWholePage(page, support::readFile(tmp.file("out/estate-report.md")));
  EXPECT_NE(page.dom.find("<dd data-key=\"redacted\">yes:"), std::string::npos);
  EXPECT_NE(page.dom.find("<code class=\"expr\"><bdi>Nodes.Caption LIKE '" + t1 + "'</bdi></code>"),
            std::string::npos);
  EXPECT_NE(page.dom.find(">" + t2 + "<"), std::string::npos);  // the alert's name
  EXPECT_NE(page.dom.find(">" + t1 + "<"), std::string::npos);  // the down node's caption
}

// The style and the script are allowed by their hashes; a change to either
// without a new hash would be refused by the browser.
TEST(HtmlPage, PolicyNamesTheStyleAndTheScript) {
  auto digest = [](std::string_view text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), md, &n, EVP_sha256(), nullptr);
    unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    int len = EVP_EncodeBlock(b64, md, int(n));
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64), size_t(len)) + "'";
  };
  const std::string policy(analyze::kPagePolicy);
  EXPECT_NE(policy.find("style-src " + digest(analyze::kPageStyle)), std::string::npos)
      << "style hash: " << digest(analyze::kPageStyle);
  EXPECT_NE(policy.find("script-src " + digest(analyze::kPageScript)), std::string::npos)
      << "script hash: " << digest(analyze::kPageScript);
  EXPECT_TRUE(policy.starts_with("default-src 'none';"));
}

// Without --html nothing changes: two files, as ever.
TEST(HtmlPage, OnlyWithTheFlag) {
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::listDir(tmp.file("out")),
            (std::set<std::string>{"estate-report.md", "gaps.json"}));
}

// The page is written first: when it cannot be, the report and the gaps file
// keep what they held.
TEST(HtmlPage, PageThatCannotBeWrittenLeavesTheOtherFiles) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.file("out/estate-report.html"));
  support::writeFile(tmp.file("out/estate-report.md"), "old report\n");
  auto r = analyzeHtml(tmp, kSample);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "open " + tmp.file("out") + support::separator() +
                       "estate-report.html: is a directory\n");
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.md")), "old report\n");
  EXPECT_FALSE(support::exists(tmp.file("out/gaps.json")));
}

}  // namespace
