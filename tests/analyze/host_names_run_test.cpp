// The page's host-name section against the import files, through the binary:
// with analyze --zabbix --html, the names the page says clash are exactly the
// nodes mapping.csv shows renamed for a clash, and each became what the page
// says.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run.hpp"
#include "support/zabbix_mapping.hpp"
#include "zabbix/plan.hpp"

namespace {

struct Caption {
  int id;
  std::string json;  // the caption as a JSON string's content
  bool address;      // an agent node with an address; else left out of the import files
};

// Letter case, stock names (the host "Zabbix server", a stock template),
// empty and whitespace-only captions (node-ID, which a caption may hold
// already), a tab that only the visible name drops, a node left out whose
// name is therefore free, a custom poller's template name and the site's.
const Caption kCaptions[] = {
    {1, "core-sw-01", true},
    {2, "CORE-SW-01", true},
    {3, "Zabbix server", true},
    {4, "", true},
    {5, "", true},
    {6, "node-4", true},
    {7, "   ", true},
    {8, "\\t", true},
    {9, "\\t", true},
    {10, "Linux by Zabbix agent", true},
    {11, "linux BY zabbix AGENT", true},
    {12, "x", true},
    {13, "x\\t", true},
    {14, "sw/01", true},
    {15, "sw_01", true},
    {16, "left", false},
    {17, "LEFT", true},
    {18, "orion poller IFSPEED_", true},  // and the digest of what the poller polls
    {19, "Core-SW-01 ", true},
    {20, "site core SWITCH", true},
};

// The site's rule file links a template of its own, whose name no host may take.
constexpr const char* kRules = "machine\tNoSuchBox\tagent\tSite Core Switch\n";

// The nodes the plan renames for a clash, by ID.
const std::set<int64_t> kRenamed = {2, 3, 6, 9, 10, 11, 13, 15, 18, 19, 20};

// Node 18's caption is the name of the custom poller's template in other
// letters: the poller's name and the digest of what it polls (a gauge, a float, a
// table column).
std::string captionJson(const Caption& c) {
  if (c.id != 18) return c.json;
  return c.json + zabbix::pollerDigest("1.3.6.1.2.1.2.2.1.5", "FLOAT", "", false, true);
}

std::string estateJson() {
  std::string nodes;
  for (const auto& c : kCaptions) {
    nodes += std::string(nodes.empty() ? "" : ", ") + "{\"id\": " + std::to_string(c.id) +
             ", \"caption\": \"" + captionJson(c) + "\", \"object_subtype\": \"Agent\"" +
             (c.address ? ", \"ip_address\": \"10.0.0." + std::to_string(c.id) + "\"" : "") + "}";
  }
  return "{\"schema_version\": \"1.0\", \"nodes\": [" + nodes +
         "], \"custom_pollers\": [{\"id\": \"p1\", \"name\": \"ifSpeed\", \"oid\": "
         "\"1.3.6.1.2.1.2.2.1.5\", \"target_kind\": \"Node\", \"value_type\": \"Gauge\", "
         "\"assigned_node_ids\": [1]}]}";
}

std::string between(const std::string& s, const std::string& from, const std::string& to,
                    size_t at = 0) {
  const size_t b = s.find(from, at);
  if (b == std::string::npos) return {};
  const size_t e = s.find(to, b + from.size());
  return e == std::string::npos ? std::string() : s.substr(b + from.size(), e - b - from.size());
}

// A cell's text: the page's <bdi> wrappers taken off.
std::string plain(std::string s) {
  for (const std::string tag : {"<bdi>", "</bdi>"}) {
    for (size_t at; (at = s.find(tag)) != std::string::npos;) s.erase(at, tag.size());
  }
  return s;
}

// What the page's clash table says: node ID to the name shown after its
// arrow (the nodes renamed), and the nodes it lists without one.
struct PageClashes {
  std::map<int64_t, std::string> renamed;
  std::set<int64_t> keep;
};

PageClashes pageClashes(const std::string& page) {
  PageClashes out;
  const std::string body = between(page, "id=\"name-clashes\"", "</tbody>");
  EXPECT_FALSE(body.empty()) << "no clash table";
  for (size_t at = 0; (at = body.find("<tr><td><code>", at)) != std::string::npos; ++at) {
    const std::string nodes = between(body, "</code></td><td>", "</td><td>", at);
    size_t from = 0;
    while (from <= nodes.size()) {
      size_t to = nodes.find("<br>", from);
      if (to == std::string::npos) to = nodes.size();
      const std::string entry = nodes.substr(from, to - from);
      from = to + 4;
      if (!entry.starts_with("node:")) continue;
      const int64_t id = std::stoll(entry.substr(5));
      const size_t arrow = entry.find(" &rarr; <code>");
      if (arrow == std::string::npos) {
        out.keep.insert(id);
      } else {
        out.renamed[id] = plain(between(entry, " &rarr; <code>", "</code>", arrow));
      }
    }
  }
  return out;
}

TEST(HostNamesRun, PageClashesAreTheNodesTheImportFilesRename) {
  support::TempDir dir;
  support::writeFile(dir.file("estate.json"), estateJson());
  support::writeFile(dir.file("rules.tsv"), kRules);
  auto r = support::tarnwick({"analyze", "--in", dir.file("estate.json"), "--out", dir.file("out"),
                              "--zabbix", "--zabbix-templates", dir.file("rules.tsv"), "--html"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = support::readMapping(support::readFile(dir.file("out/zabbix/mapping.csv")));
  const std::string page = support::readFile(dir.file("out/estate-report.html"));
  ASSERT_EQ(rows.size(), std::size(kCaptions));

  // mapping.csv: the nodes renamed for a clash, and what each became.
  std::map<int64_t, std::string> renamed;
  std::map<int64_t, const support::MappingRow*> rowOf;
  for (const auto& row : rows) {
    rowOf[row.nodeID] = &row;
    const bool host = row.why.find(" taken by an earlier node: ") != std::string::npos ||
                      row.why.find(" is a stock template's or host's name: ") != std::string::npos;
    const bool visible = row.why.find("visible name taken: ") != std::string::npos;
    if (host) {
      renamed[row.nodeID] = row.hostName;
    } else if (visible) {
      renamed[row.nodeID] = row.visibleName;
    }
  }
  std::set<int64_t> ids;
  for (const auto& [id, name] : renamed) ids.insert(id);
  EXPECT_EQ(ids, kRenamed);

  const PageClashes shown = pageClashes(page);
  EXPECT_EQ(shown.renamed, renamed);
  // Those listed without an arrow keep the name: the first node of it.
  EXPECT_EQ(shown.keep, (std::set<int64_t>{1, 4, 8, 12, 14}));
  for (int64_t id : shown.keep) {
    EXPECT_EQ(renamed.count(id), 0u) << id;
  }

  // The captions Zabbix refuses show the name the node gets: node-ID for an
  // empty or blank caption, as mapping.csv has it.
  const std::string refused = between(page, "id=\"refused-names\"", "</tbody>");
  for (int64_t id : {4, 5, 7}) {
    const std::string row =
        between(refused, "<td class=\"num\">" + std::to_string(id) + "</td>", "</tr>");
    EXPECT_EQ(between(row, "<code>", "</code>"), rowOf.at(id)->hostName) << id;
    EXPECT_EQ(rowOf.at(id)->hostName, "node-" + std::to_string(id));
  }
}

}  // namespace
