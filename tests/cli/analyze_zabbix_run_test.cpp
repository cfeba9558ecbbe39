// analyze --zabbix end to end: the files beside the report, the flags and
// their errors, and that the other outputs stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/run.hpp"
#include "support/zabbix_estates.hpp"
#include "support/zabbix_mapping.hpp"

using support::tarnwick;
using support::TempDir;

namespace {

// The tests read this sample in place and never write to it; a case that needs different input
// writes an edited copy into its own temporary directory.
const std::string kSample = std::string(SOURCE_DIR) + "/samples/estate-document.json";
const std::string kGolden = std::string(SOURCE_DIR) + "/tests/analyze/golden/";

const std::string kNotEmitted = "custom pollers are inventoried, not emitted in the pilot";

// The golden gaps file with the sample's two custom pollers as the import
// files emit them.
std::string goldenGapsWithTemplates() {
  std::string gaps = support::readFile(kGolden + "gaps.json");
  size_t at = 0;
  // The second poller is assigned to no node: no template is made of it.
  for (const char* name :
       {"Orion poller ciscoEnvMonTemperatureStatusValue_bc956899",
        static_cast<const char*>(nullptr), "Orion poller jnxOperatingCPU_dd60bf7f"}) {
    at = gaps.find(kNotEmitted, at);
    if (at == std::string::npos) return "the golden gaps file has too few pollers";
    if (name == nullptr) {
      at += kNotEmitted.size();
      continue;
    }
    const std::string detail =
        std::string("emitted in the Zabbix import files as the template \\\"") + name + "\\\"";
    gaps.replace(at, kNotEmitted.size(), detail);
    at += detail.size();
  }
  return gaps;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(AnalyzeZabbix, WritesImportFilesBesideAnUnchangedReport) {
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out"), "--zabbix"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::listDir(tmp.file("out")),
            (std::set<std::string>{"estate-report.md", "gaps.json", "zabbix"}));
  EXPECT_EQ(
      support::listDir(tmp.file("out/zabbix")),
      (std::set<std::string>{"hosts-0001.json", "mapping.csv", "actions.json", "alerts.csv"}));
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.md")),
            support::readFile(kGolden + "estate-report.md"));
  // The gaps file as without the flag, but for the pollers that became templates.
  EXPECT_EQ(support::readFile(tmp.file("out/gaps.json")), goldenGapsWithTemplates());
  const std::string hosts = support::readFile(tmp.file("out/zabbix/hosts-0001.json"));
  EXPECT_TRUE(hosts.starts_with("{\"zabbix_export\":{\"version\":\"7.0\","));
  const std::string csv = support::readFile(tmp.file("out/zabbix/mapping.csv"));
  EXPECT_TRUE(csv.starts_with(
      "node_id,caption,host_name,visible_name,templates,groups,interface,status,why\r\n"
      "1,core-sw-01,core-sw-01,core-sw-01,\"Cisco IOS by SNMP\nOrion poller "
      "ciscoEnvMonTemperatureStatusValue_bc956899\",\"Orion/Network core\nOrion/Leeds DC1\",snmp "
      "10.10.0.1:161,enabled,\r\n"))
      << csv;
  // Twelve nodes, twelve rows after the header.
  size_t rows = 0;
  for (size_t p = csv.find("\r\n"); p != std::string::npos; p = csv.find("\r\n", p + 2)) ++rows;
  EXPECT_EQ(rows, 13u);

  // Two runs give the same bytes; 6.0 is another form.
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("again"), "--zabbix"}).status,
            0);
  EXPECT_EQ(support::readFile(tmp.file("again/zabbix/hosts-0001.json")), hosts);
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("v60"), "--zabbix",
                      "--zabbix-version", "6.0"})
                .status,
            0);
  const std::string v60 = support::readFile(tmp.file("v60/zabbix/hosts-0001.json"));
  EXPECT_TRUE(v60.starts_with("{\"zabbix_export\":{\"version\":\"6.0\",\"groups\":["));
  EXPECT_NE(v60.find("{\"name\":\"Juniper by SNMP\"}"), std::string::npos);
  EXPECT_NE(hosts.find("{\"name\":\"Juniper MX by SNMP\"}"), std::string::npos);
}

// The HTML page is produced both without and with --zabbix, so the missing section in the first
// run is shown to depend on the flag and not on the sample.
TEST(AnalyzeZabbix, WithoutTheFlagNoFolder) {
  TempDir tmp;
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out"), "--html"}).status, 0);
  EXPECT_FALSE(support::exists(tmp.file("out/zabbix")));
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.html")).find("id=\"zabbix\""),
            std::string::npos);
  ASSERT_EQ(
      tarnwick({"analyze", "--in", kSample, "--out", tmp.file("z"), "--html", "--zabbix"}).status,
      0);
  const std::string page = support::readFile(tmp.file("z/estate-report.html"));
  EXPECT_NE(page.find("<section id=\"zabbix\"><h2>Zabbix import (7.0)</h2>"), std::string::npos);
  EXPECT_NE(page.find("Hosts per template"), std::string::npos);
  EXPECT_NE(page.find("{$SNMP_COMMUNITY}"), std::string::npos);
}

// The page's import rules never update what is there: every kind
// createMissing, updateExisting nowhere; it says what "Update existing" does
// and that template links reach an existing host of the same name.
TEST(AnalyzeZabbix, PageGivesImportRulesThatCreateOnly) {
  TempDir tmp;
  for (const std::string version : {"7.0", "6.0"}) {
    SCOPED_TRACE(version);
    auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file(version), "--html", "--zabbix",
                       "--zabbix-version", version});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = support::readFile(tmp.file(version + "/estate-report.html"));
    const size_t at = page.find("<h3>How to import</h3>");
    ASSERT_NE(at, std::string::npos);
    const std::string howTo = page.substr(at, page.find("</ol>", at) - at);
    EXPECT_EQ(howTo.find("updateExisting"), std::string::npos) << howTo;
    EXPECT_EQ(howTo.find("<em>Create new</em> and <em>Update existing</em>"), std::string::npos);
    // The sample's pollers are table columns: their discovery rules need a
    // rule of their own, or Zabbix imports the templates without them.
    EXPECT_NE(howTo.find("<code>templates</code>, <code>items</code> and "
                         "<code>discoveryRules</code> <code>createMissing</code> only"),
              std::string::npos)
        << howTo;
    EXPECT_NE(howTo.find("templates, items and discovery rules"), std::string::npos) << howTo;
    EXPECT_NE(howTo.find("<em>Update existing</em> overwrites every host of the file that already "
                         "exists"),
              std::string::npos);
    EXPECT_NE(howTo.find("the host loses its own (secret ones too)"), std::string::npos);
    EXPECT_NE(howTo.find("Zabbix also adds the file's template links to an existing host of the "
                         "same name"),
              std::string::npos);
  }
}

// The mapping's rows by node ID, as text.
std::map<std::string, std::string> rowsOf(const std::string& csv) {
  std::map<std::string, std::string> rows;
  size_t from = csv.find("\r\n") + 2;  // after the header
  for (size_t to; (to = csv.find("\r\n", from)) != std::string::npos; from = to + 2) {
    const std::string row = csv.substr(from, to - from);
    rows[row.substr(0, row.find(','))] = row;
  }
  return rows;
}

// --zabbix-agents changes the rows of WMI and agent nodes alone: the sample's
// WMI node gets its agent template with it, ICMP Ping and the template to link
// once an agent runs without it; every other row, the report and the gaps file
// are the same.
TEST(AnalyzeZabbix, AgentFlagChangesOnlyTheAgentNodes) {
  TempDir tmp;
  for (const std::string version : {"7.0", "6.0"}) {
    SCOPED_TRACE(version);
    const std::string plain = tmp.file("plain" + version), agents = tmp.file("agents" + version);
    ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", plain, "--zabbix", "--zabbix-version",
                        version})
                  .status,
              0);
    ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", agents, "--zabbix", "--zabbix-version",
                        version, "--zabbix-agents"})
                  .status,
              0);
    auto without = rowsOf(support::readFile(plain + "/zabbix/mapping.csv"));
    auto with = rowsOf(support::readFile(agents + "/zabbix/mapping.csv"));
    ASSERT_EQ(without.size(), with.size());
    ASSERT_EQ(without.size(), 12u);
    EXPECT_EQ(without.at("6"),
              "6,win-app-01,win-app-01,win-app-01,ICMP Ping,Orion/Ungrouped,agent "
              "10.20.1.21:10050,disabled,unmanaged in Orion: disabled; polled by WMI in Orion: "
              "ICMP Ping only until a Zabbix agent is deployed on it; then link Windows by Zabbix "
              "agent (or run analyze with --zabbix-agents)");
    EXPECT_EQ(with.at("6"),
              "6,win-app-01,win-app-01,win-app-01,\"Windows by Zabbix agent\nICMP "
              "Ping\",Orion/Ungrouped,agent 10.20.1.21:10050,disabled,polled by WMI in Orion: "
              "needs a Zabbix agent on the host; unmanaged in Orion: disabled");
    for (const auto& [id, row] : without) {
      if (id != "6") {
        EXPECT_EQ(row, with.at(id)) << id;
      }
    }
    EXPECT_EQ(support::readFile(plain + "/estate-report.md"),
              support::readFile(agents + "/estate-report.md"));
    EXPECT_EQ(support::readFile(plain + "/gaps.json"), support::readFile(agents + "/gaps.json"));
  }
}

TEST(AnalyzeZabbix, RefusalsAreOneLineAndWriteNothing) {
  TempDir tmp;
  support::writeFile(tmp.file("bad.tsv"), "# rules\noid\tenterprises\tsnmp\tX by SNMP\n");
  std::string redacted = support::readFile(kSample);
  const std::string flag = "\"redacted\": false";
  ASSERT_NE(redacted.find(flag), std::string::npos);
  redacted.replace(redacted.find(flag), flag.size(), "\"redacted\": true");
  support::writeFile(tmp.file("redacted.json"), redacted);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--zabbix-version", "6.0"}, "--zabbix-version requires --zabbix"},
      {{"--zabbix-templates", tmp.file("bad.tsv")}, "--zabbix-templates requires --zabbix"},
      {{"--zabbix-agents"}, "--zabbix-agents requires --zabbix"},
      {{"--zabbix", "--zabbix-version", "5.0"}, "--zabbix-version: 5.0 not in {7.0,6.0}"},
      {{"--zabbix", "--zabbix-templates", tmp.file("bad.tsv")},
       tmp.file("bad.tsv") +
           ":2: \"enterprises\" is not a sysObjectID prefix (digits and dots, such as "
           "1.3.6.1.4.1.25461)"},
      {{"--zabbix", "--in", tmp.file("redacted.json")},
       "the estate is redacted: its keyed tokens are neither host names nor addresses; run "
       "analyze --zabbix on the unredacted document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> args = {"analyze", "--out", tmp.file("out")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(args.begin(), args.end(), "--in") == args.end()) {
      args.push_back("--in");
      args.push_back(kSample);
    }
    auto r = tarnwick(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error + "\n");
    EXPECT_FALSE(support::exists(tmp.file("out")));
  }
}

// Estate texts that Zabbix would read as macros or cut at a NUL: in both
// versions' files no '{' is left but the community macro and the visible name
// of a caption with one, no control character
// but tab, LF and CR, and each node's row says what was changed and why.
TEST(AnalyzeZabbix, HostileTextsAreWrittenSoZabbixReadsNoMacro) {
  TempDir tmp;
  support::writeFile(tmp.file("estate.json"), support::hostileTextsEstate());
  const std::string macro = "'{' written as '\xef\xbd\x9b' (Zabbix would read a macro)";
  const std::string control = "control characters written as their symbols";
  struct Row {
    std::string caption, visible;
    std::vector<std::string> why;
  } rows[] = {
      {"macro-1",
       "macro-1",
       {"description: " + macro, "tag \"orion.vendor\": " + macro, "tag \"Owner\": " + macro,
        "tag \"\xef\xbd\x9b$SNMP_COMMUNITY}\": " + macro, "inventory vendor: " + macro,
        "inventory hardware: " + macro, "inventory location: " + macro, "inventory model: " + macro,
        "inventory serialno_a: " + macro, "inventory os: " + macro,
        "custom poller \"temp \xef\xbd\x9b$SNMP_COMMUNITY}\" (item name, units, template "
        "description): " +
            macro}},
      {"macro-8", "macro-8", {"tag \"\xef\xbd\x9b\xef\xbd\x9bHOST.NAME}.regsub("}},
      {"dup\xe2\x90\x80"
       "a",
       "dup\xe2\x90\x80"
       "a",
       {"visible name: " + control}},
      {"dup\xe2\x90\x80"
       "b",
       "dup\xe2\x90\x80"
       "b",
       {"visible name: " + control}},
      {"control-texts",
       "control-texts",
       {"tag \"Bell\": " + control, "tag \"Owner\xe2\x90\x80x\": " + control,
        "inventory location: " + control}},
      {"own-tags",
       "own-tags",
       {"custom property \"orion.node_id\": tag \"custom.orion.node_id\" (orion. tags are "
        "tarnwick's)",
        "custom property \"orion.poll_method\": no tag (the same tag and value already set)"}},
  };
  for (const std::string version : {"7.0", "6.0"}) {
    SCOPED_TRACE(version);
    const std::string out = tmp.file("out-" + version);
    ASSERT_EQ(tarnwick({"analyze", "--in", tmp.file("estate.json"), "--out", out, "--zabbix",
                        "--zabbix-version", version})
                  .status,
              0);
    std::string file = support::readFile(out + "/zabbix/hosts-0001.json");
    // The community macro, once per host; then no '{' but the JSON's own,
    // which no text holds once the texts are taken out.
    const std::string community = "\"community\":\"{$SNMP_COMMUNITY}\"";
    size_t communities = 0;
    for (size_t at; (at = file.find(community)) != std::string::npos; ++communities)
      file.erase(at, community.size());
    EXPECT_EQ(communities, 17u);
    // A visible name expands no macro: the caption stays as it is.
    const std::string visible = "\"name\":\"lab {$SNMP_COMMUNITY}\"";
    ASSERT_NE(file.find(visible), std::string::npos);
    file.erase(file.find(visible), visible.size());
    // The table pollers' discovery rules name their own low-level discovery
    // macros (the estate's '{' are all written as another character).
    for (const std::string own : {"{#SNMPINDEX}", "{#SNMPVALUE}"}) {
      for (size_t at; (at = file.find(own)) != std::string::npos;) file.erase(at, own.size());
    }
    bool inText = false;
    for (size_t i = 0; i < file.size(); ++i) {
      if (file[i] == '\\') {
        EXPECT_FALSE(file[i + 1] == 'u' && file.compare(i + 2, 2, "00") == 0 &&
                     file.compare(i + 2, 4, "0009") != 0)
            << "an escaped control character at " << file.substr(i, 40);
        ++i;
        continue;
      }
      if (file[i] == '"') inText = !inText;
      if (inText) {
        EXPECT_NE(file[i], '{') << "a '{' in " << file.substr(i, 60);
      }
      EXPECT_NE(file[i], '\x7f');
    }
    const auto mapping = support::readMapping(support::readFile(out + "/zabbix/mapping.csv"));
    for (const auto& want : rows) {
      SCOPED_TRACE(want.caption);
      auto row = std::find_if(mapping.begin(), mapping.end(),
                              [&](const auto& r) { return r.caption == want.caption; });
      ASSERT_NE(row, mapping.end());
      EXPECT_EQ(row->visibleName, want.visible);
      for (const auto& w : want.why) EXPECT_NE(row->why.find(w), std::string::npos) << row->why;
    }
  }
}

// The page's poller table says per poller what form it got and how that was
// told: the document holds neither the get type nor the interval.
TEST(AnalyzeZabbix, PageSaysHowEachPollerWasTold) {
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out"), "--html", "--zabbix"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = support::readFile(tmp.file("out/estate-report.html"));
  const size_t at = page.find("id=\"zabbix-pollers\"");
  ASSERT_NE(at, std::string::npos);
  const std::string table = page.substr(at, page.find("</table>", at) - at);
  for (const char* poller : {"ciscoEnvMonTemperatureStatusValue", "jnxOperatingCPU"}) {
    SCOPED_TRACE(poller);
    const size_t row = table.find(std::string("Orion poller ") + poller);
    ASSERT_NE(row, std::string::npos) << table;
    const std::string cells = table.substr(row, table.find("</tr>", row) - row);
    EXPECT_NE(cells.find("discovery rule of the column&#39;s rows"), std::string::npos) << cells;
    EXPECT_NE(cells.find("a table column, its rows discovered (told from the OID: the document "
                         "does not hold the poller&#39;s get type); a Raw Value with a unit: a "
                         "number; every 5m (the document holds no poll interval)"),
              std::string::npos)
        << cells;
    EXPECT_NE(cells.find("FLOAT, units "), std::string::npos) << cells;
  }
}

// A later run with fewer hosts leaves no import file of the earlier one.
TEST(AnalyzeZabbix, FewerHostsLeaveNoOldFiles) {
  TempDir tmp;
  support::writeFile(tmp.file("one.json"), R"({"schema_version": "1.0", "nodes": [
    {"id": 1, "caption": "a", "ip_address": "10.0.0.1", "object_subtype": "SNMP"}]})");
  std::filesystem::create_directories(tmp.file("out/zabbix"));
  support::writeFile(tmp.file("out/zabbix/hosts-0002.json"), "old");
  support::writeFile(tmp.file("out/zabbix/keep.txt"), "mine");
  ASSERT_EQ(
      tarnwick({"analyze", "--in", tmp.file("one.json"), "--out", tmp.file("out"), "--zabbix"})
          .status,
      0);
  EXPECT_EQ(support::listDir(tmp.file("out/zabbix")),
            (std::set<std::string>{"hosts-0001.json", "mapping.csv", "actions.json", "alerts.csv",
                                   "keep.txt"}));
}

// With the import files, the page and the gaps file say what the files do
// with templates and pollers; without them, both say it as before, and the
// report is the same either way.
TEST(AnalyzeZabbix, PageAndGapsSayWhatTheImportFilesDo) {
  TempDir tmp;
  const std::string kNoTemplates =
      "Template mapping is not available in the pilot; no template assignments are inferred.";
  const std::string kLinked =
      "The Zabbix import files link every host to templates (the site's rules, then the family "
      "table, then a fallback) and emit 2 custom pollers as templates: see the Zabbix import "
      "section below.";
  const std::string kOnlyInventoried =
      "Custom pollers are inventoried; the pilot does not turn them into Zabbix items.";
  const std::string kTranslated =
      "Custom pollers are inventoried; the Zabbix import files emit those they translate as "
      "templates (the detail names the template) and the Zabbix section lists the rest.";
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("plain"), "--html"}).status, 0);
  ASSERT_EQ(
      tarnwick({"analyze", "--in", kSample, "--out", tmp.file("z"), "--html", "--zabbix"}).status,
      0);
  const std::string plain = support::readFile(tmp.file("plain/estate-report.html"));
  const std::string page = support::readFile(tmp.file("z/estate-report.html"));
  EXPECT_NE(plain.find(kNoTemplates), std::string::npos);
  EXPECT_NE(plain.find(kOnlyInventoried), std::string::npos);
  EXPECT_EQ(plain.find(kLinked), std::string::npos);
  EXPECT_EQ(page.find(kNoTemplates), std::string::npos);
  EXPECT_EQ(page.find(kOnlyInventoried), std::string::npos);
  EXPECT_NE(page.find(kLinked), std::string::npos);
  EXPECT_NE(page.find(kTranslated), std::string::npos);
  // The page's gap table shows the gaps file's detail (its quotes escaped).
  EXPECT_NE(page.find("emitted in the Zabbix import files as the template &quot;Orion poller "
                      "jnxOperatingCPU_dd60bf7f&quot;"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, kNotEmitted), 1u);  // the poller assigned to no node
  EXPECT_EQ(support::readFile(tmp.file("plain/gaps.json")),
            support::readFile(kGolden + "gaps.json"));
  EXPECT_EQ(support::readFile(tmp.file("z/gaps.json")), goldenGapsWithTemplates());
  for (const char* dir : {"plain", "z"}) {
    EXPECT_EQ(support::readFile(tmp.file(std::string(dir) + "/estate-report.md")),
              support::readFile(kGolden + "estate-report.md"))
        << dir;
  }

  // A poller the import files do not translate keeps its detail: the family
  // estate has one assigned to no node and an interface poller beside those
  // that became templates.
  support::writeFile(tmp.file("families.json"), support::familiesEstate());
  ASSERT_EQ(
      tarnwick({"analyze", "--in", tmp.file("families.json"), "--out", tmp.file("fp")}).status, 0);
  ASSERT_EQ(
      tarnwick({"analyze", "--in", tmp.file("families.json"), "--out", tmp.file("fz"), "--zabbix"})
          .status,
      0);
  const std::string before = support::readFile(tmp.file("fp/gaps.json"));
  const std::string after = support::readFile(tmp.file("fz/gaps.json"));
  const size_t pollers = occurrences(before, kNotEmitted);
  ASSERT_GE(pollers, 3u);
  EXPECT_EQ(occurrences(after, kNotEmitted), 2u) << after;
  EXPECT_EQ(occurrences(after, "emitted in the Zabbix import files as the template"), pollers - 2);
  EXPECT_EQ(support::readFile(tmp.file("fz/estate-report.md")),
            support::readFile(tmp.file("fp/estate-report.md")));
  // Each template the gaps file names is one the import file defines.
  const std::string hosts = support::readFile(tmp.file("fz/zabbix/hosts-0001.json"));
  const std::string lead = "as the template \\\"";
  for (size_t at = after.find(lead); at != std::string::npos; at = after.find(lead, at + 1)) {
    const size_t from = at + lead.size();
    const std::string name = after.substr(from, after.find("\\\"", from) - from);
    EXPECT_NE(hosts.find("\"template\":\"" + name + "\""), std::string::npos) << name;
  }
}

}  // namespace
