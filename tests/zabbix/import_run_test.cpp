// The import files of `analyze --zabbix`, loaded into real Zabbix 7.0 and 6.0
// servers (scripts/zabbix-servers.sh) through their API: each file imports
// without refusal, and what Zabbix then holds is what mapping.csv says.
// Every case starts from the server's pristine database.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "estate/document_json.hpp"
#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "support/zabbix_estates.hpp"
#include "support/zabbix_mapping.hpp"
#include "zabbix/server_case.hpp"

namespace {

using support::MappingRow;
using support::ZabbixApi;
using support::ZabbixHost;
using support::ZabbixServer;

// The output of one analyze run: the import files in order and the mapping.
struct Drafted {
  std::vector<std::string> files;  // full paths of hosts-NNNN.json
  std::vector<MappingRow> rows;
};

Drafted draft(const support::TempDir& dir, const std::string& estate, const std::string& version,
              std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"analyze", "--in", estate, "--out", dir.file("out"), "--zabbix"};
  if (version != "7.0") args.insert(args.end(), {"--zabbix-version", version});
  args.insert(args.end(), extra.begin(), extra.end());
  auto r = support::tarnwick(args);
  EXPECT_EQ(r.status, 0) << r.err;
  Drafted d;
  const std::string zdir = dir.file("out") + "/zabbix";
  d.files = support::importFiles(zdir);
  for (size_t i = 0; i < d.files.size(); ++i) {
    char want[48];
    std::snprintf(want, sizeof want, "/hosts-%04zu.json", i + 1);
    EXPECT_TRUE(d.files[i].ends_with(want)) << d.files[i];
  }
  d.rows = support::readMapping(support::readFile(zdir + "/mapping.csv"));
  return d;
}

// What one import file holds, read on its own: its host names, the groups its
// hosts use and the groups it declares.
struct FileContent {
  std::string version;
  std::vector<std::string> hosts;
  std::set<std::string> usedGroups, declaredGroups;
};

FileContent readImportFile(const std::string& text, const std::string& version) {
  FileContent c;
  simdjson::dom::parser p;
  simdjson::dom::element doc;
  if (p.parse(text).get(doc) != simdjson::SUCCESS) {
    ADD_FAILURE() << "an import file is not JSON";
    return c;
  }
  simdjson::dom::object ex;
  if (doc["zabbix_export"].get_object().get(ex) != simdjson::SUCCESS) {
    ADD_FAILURE() << "no zabbix_export object";
    return c;
  }
  std::string_view s;
  if (ex["version"].get_string().get(s) == simdjson::SUCCESS) c.version = std::string(s);
  simdjson::dom::array groups, hosts;
  const char* groupsKey = version == "6.0" ? "groups" : "host_groups";
  if (ex[groupsKey].get_array().get(groups) == simdjson::SUCCESS) {
    for (auto g : groups) {
      if (g["name"].get_string().get(s) == simdjson::SUCCESS)
        c.declaredGroups.insert(std::string(s));
    }
  }
  if (ex["hosts"].get_array().get(hosts) == simdjson::SUCCESS) {
    for (auto h : hosts) {
      if (h["host"].get_string().get(s) == simdjson::SUCCESS) c.hosts.push_back(std::string(s));
      simdjson::dom::array hg;
      if (h["groups"].get_array().get(hg) != simdjson::SUCCESS) continue;
      for (auto g : hg) {
        if (g["name"].get_string().get(s) == simdjson::SUCCESS) c.usedGroups.insert(std::string(s));
      }
    }
  }
  return c;
}

// The document without the hosts' template links (the volume case imports the
// hosts alone: linking stock templates creates some fifty items per host).
std::string withoutTemplateLinks(const std::string& text) {
  simdjson::dom::parser p;
  simdjson::dom::object doc, ex;
  if (p.parse(text).get_object().get(doc) != simdjson::SUCCESS ||
      doc["zabbix_export"].get_object().get(ex) != simdjson::SUCCESS)
    return text;
  std::string out = R"({"zabbix_export":{)";
  bool first = true;
  for (auto [key, value] : ex) {
    out += first ? "" : ",";
    first = false;
    out += support::jsonQuote(std::string(key)) + ":";
    if (key != "hosts") {
      out += simdjson::minify(value);
      continue;
    }
    out += "[";
    bool firstHost = true;
    for (auto h : value.get_array()) {
      out += firstHost ? "{" : ",{";
      firstHost = false;
      bool firstMember = true;
      for (auto [k, v] : h.get_object()) {
        if (k == "templates") continue;
        out += (firstMember ? "" : ",") + support::jsonQuote(std::string(k)) + ":" +
               simdjson::minify(v);
        firstMember = false;
      }
      out += "}";
    }
    out += "]";
  }
  return out + "}}";
}

// The interface as mapping.csv writes it: "snmp ADDRESS:161", IPv6 in brackets.
std::string interfaceCell(const support::ZabbixInterface& i) {
  std::string kind = i.type == 2 ? "snmp" : i.type == 1 ? "agent" : "type" + std::to_string(i.type);
  std::string address = i.useIP ? i.ip : i.dns;
  if (i.useIP && address.find(':') != std::string::npos) address = "[" + address + "]";
  return kind + " " + address + ":" + i.port;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// One host as a line of text, for comparing what Zabbix holds before and after.
std::string describe(const ZabbixHost& h) {
  std::string s = h.host + " | " + h.name + " | " + std::to_string(h.status) + " | ";
  for (const auto& g : sorted(h.groups)) s += g + ";";
  s += " | ";
  for (const auto& t : sorted(h.templates)) s += t + ";";
  s += " | ";
  for (const auto& i : h.interfaces)
    s += interfaceCell(i) + (i.main ? "*" : "") + (i.useIP ? "ip;" : "dns;") + i.ip + "/" + i.dns;
  s += " | ";
  auto tags = h.tags;
  std::sort(tags.begin(), tags.end());
  for (const auto& [k, v] : tags) s += k + "=" + v + ";";
  s += " | ";
  for (const auto& [k, v] : h.inventory) s += k + "=" + v + ";";
  return s;
}

// Zabbix's import stores every line end of a text as CR LF: a caption with a
// line feed comes back so in the visible name.
std::string lineFeeds(std::string s) {
  for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
  return s;
}

// The hosts of the import (those with an orion.node_id tag), by host name.
std::map<std::string, ZabbixHost> importedHosts(ZabbixApi& api) {
  std::map<std::string, ZabbixHost> out;
  for (auto& h : api.hosts()) {
    if (!support::tagValues(h, "orion.node_id").empty()) out[h.host] = h;
  }
  return out;
}

// What the server holds, as text: every imported host and the counts of the
// objects an import creates.
std::string snapshot(ZabbixApi& api) {
  std::string s;
  for (const auto& [name, h] : importedHosts(api)) s += describe(h) + "\n";
  s += "hosts " + std::to_string(api.count("host.get")) + "\n";
  s += "host groups " + std::to_string(api.count("hostgroup.get")) + "\n";
  if (api.server().version != "6.0")
    s += "template groups " + std::to_string(api.count("templategroup.get")) + "\n";
  s += "templates " + std::to_string(api.count("template.get")) + "\n";
  s += "items " + std::to_string(api.count("item.get")) + "\n";
  return s;
}

// Imports the files in order; the seconds it took.
double importAll(ZabbixApi& api, const std::vector<std::string>& files, bool templateLinks = true) {
  auto begin = std::chrono::steady_clock::now();
  for (const auto& f : files) {
    std::string text = support::readFile(f);
    if (!templateLinks) text = withoutTemplateLinks(text);
    EXPECT_EQ(api.importFile(text), "") << "Zabbix " << api.server().version << " refused " << f;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Every file names its format's version, holds at most 1,000 hosts and
// declares every group its hosts use; no host is in two files.
void checkFiles(const Drafted& d, const std::string& version) {
  std::set<std::string> seen;
  for (const auto& f : d.files) {
    auto c = readImportFile(support::readFile(f), version);
    EXPECT_EQ(c.version, version) << f;
    EXPECT_LE(c.hosts.size(), 1000u) << f;
    for (const auto& g : c.usedGroups) EXPECT_TRUE(c.declaredGroups.count(g)) << f << ": " << g;
    for (const auto& h : c.hosts) EXPECT_TRUE(seen.insert(h).second) << "host in two files: " << h;
  }
}

// What Zabbix holds against mapping.csv: one host per row not left out, with
// the row's names, groups, templates, interface, status and node ID; no host
// for a row left out.
void checkAgainstMapping(ZabbixApi& api, const std::vector<MappingRow>& rows,
                         bool templateLinks = true) {
  auto hosts = importedHosts(api);
  size_t expected = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE("node " + std::to_string(row.nodeID) + " \"" + row.caption + "\"");
    if (row.status == "left out") {
      EXPECT_EQ(row.interface, "");
      EXPECT_FALSE(row.why.empty());
      if (!row.hostName.empty()) {
        EXPECT_FALSE(hosts.count(row.hostName));
      }
      continue;
    }
    ++expected;
    auto it = hosts.find(row.hostName);
    if (it == hosts.end()) {
      ADD_FAILURE() << "no host " << row.hostName;
      continue;
    }
    const ZabbixHost& h = it->second;
    EXPECT_EQ(lineFeeds(h.name), row.visibleName.empty() ? row.hostName : row.visibleName);
    EXPECT_EQ(sorted(h.groups), sorted(row.groups));
    if (templateLinks) {
      EXPECT_EQ(sorted(h.templates), sorted(row.templates));
    }
    EXPECT_EQ(h.interfaces.size(), 1u);
    if (h.interfaces.size() != 1) continue;
    EXPECT_EQ(interfaceCell(h.interfaces[0]), row.interface);
    EXPECT_TRUE(h.interfaces[0].main);
    EXPECT_EQ(h.status, row.status == "disabled" ? 1 : 0) << row.status;
    EXPECT_TRUE(row.status == "enabled" || row.status == "disabled") << row.status;
    EXPECT_EQ(support::tagValues(h, "orion.node_id"),
              std::vector<std::string>{std::to_string(row.nodeID)});
    EXPECT_EQ(support::tagValues(h, "orion.poll_method").size(), 1u);
  }
  EXPECT_EQ(hosts.size(), expected);
}

class ZabbixImport : public ZabbixServerCase {
 protected:
  const std::string& version() const { return server_.version; }

  support::TempDir dir_;
};

// Imports an estate's files, checks Zabbix against the mapping, imports them
// again and checks that nothing changed.
void importTwiceAndCheck(ZabbixApi& api, const Drafted& d, const std::string& what) {
  ASSERT_FALSE(d.files.empty());
  checkFiles(d, api.server().version);
  double first = importAll(api, d.files);
  checkAgainstMapping(api, d.rows);
  std::string before = snapshot(api);
  double second = importAll(api, d.files);
  EXPECT_EQ(snapshot(api), before) << "importing the same files again changed Zabbix";
  std::printf("Zabbix %s, %s: %zu files, %zu hosts, %.1f s (again %.1f s)\n",
              api.server().version.c_str(), what.c_str(), d.files.size(), importedHosts(api).size(),
              first, second);
}

TEST_P(ZabbixImport, BundledSampleImportsAsTheMappingSays) {
  auto d = draft(dir_, std::string(SOURCE_DIR) + "/samples/estate-document.json", version());
  ZabbixApi api(server_);
  importTwiceAndCheck(api, d, "sample");
}

TEST_P(ZabbixImport, EveryFamilyImportsAsTheMappingSays) {
  support::writeFile(dir_.file("estate.json"), support::familiesEstate());
  auto d = draft(dir_, dir_.file("estate.json"), version());
  ZabbixApi api(server_);
  importTwiceAndCheck(api, d, "families");
  // The generated templates of the custom pollers exist, in their group.
  std::string t =
      api.call("template.get",
               R"({"output":["host"],"search":{"host":"Orion poller "},"startSearch":true})");
  EXPECT_NE(t.find("Orion poller ciscoEnvMonTemperatureStatusValue"), std::string::npos) << t;
}

// Some seventy device kinds of forty vendors, each on its family's stock
// template (with ICMP Ping only beside a template that does not ping), import
// as the mapping says: a template the version lacks, or a second set of
// icmpping items, would be refused.
TEST_P(ZabbixImport, ManyVendorEstateImportsOnItsFamiliesTemplates) {
  support::writeFile(dir_.file("estate.json"), support::vendorsEstate(2));
  auto d = draft(dir_, dir_.file("estate.json"), version());
  ZabbixApi api(server_);
  importTwiceAndCheck(api, d, "many vendors");
  const auto kinds = support::vendorKinds();
  ASSERT_EQ(d.rows.size(), 2 * kinds.size());
  for (const auto& row : d.rows) {
    const auto& k = kinds[size_t(row.nodeID - 1) % kinds.size()];
    std::string want = version() == "7.0" ? k.template70 : k.template60;
    ASSERT_FALSE(row.templates.empty()) << row.caption;
    EXPECT_EQ(row.templates.front(), want.empty() ? "Generic by SNMP" : want) << row.caption;
  }
}

TEST_P(ZabbixImport, HostileNamesAndAddressesImport) {
  support::writeFile(dir_.file("estate.json"), support::hostileEstate());
  auto d = draft(dir_, dir_.file("estate.json"), version());
  ZabbixApi api(server_);
  importTwiceAndCheck(api, d, "hostile");
  // The node without any address is left out, and said to be.
  bool leftOut = false;
  for (const auto& row : d.rows) {
    if (row.caption == "no-address") leftOut = row.status == "left out";
  }
  EXPECT_TRUE(leftOut);
  // The stock host and the stock templates are as they were.
  auto stock = api.call("host.get", R"({"output":["host"],"filter":{"host":["Zabbix server"]}})");
  EXPECT_NE(stock.find("Zabbix server"), std::string::npos);
}

// WMI and agent nodes, an ESXi host without its vCenter and an SNMP node:
// without --zabbix-agents the WMI and agent hosts carry ICMP Ping alone (and
// no agent template that would report them unavailable), with it their agent
// templates; both import as the mapping says, and the ESXi host has its tag.
TEST_P(ZabbixImport, AgentNodesImportWithAndWithoutTheAgentFlag) {
  auto at = [](int64_t id, const char* caption, const char* poll, const char* machine) {
    auto n = zabbix_test::node(id, caption);
    n.IPAddress = "10.67.0." + std::to_string(id);
    n.ObjectSubType = poll;
    n.MachineType = machine;
    return n;
  };
  auto esx = at(5, "esx-a", "SNMP", "VMware ESXi 8.0.1");
  esx.SysObjectID = "1.3.6.1.4.1.6876.4.1";
  esx.Vendor = "VMware Inc.";
  auto e = zabbix_test::estateOf({at(1, "win-wmi", "WMI", "Windows 2022 Server"),
                                  at(2, "lnx-agent", "Agent", "Red Hat Enterprise Linux 9"),
                                  at(3, "unknown-agent", "Agent", ""),
                                  at(4, "sw", "SNMP", "Cisco Catalyst 9300"), esx});
  e.Source.Product = "Orion";
  e.Source.Version = "2023.4.2";
  support::writeFile(dir_.file("estate.json"), estate::encodeEstate(e));
  struct Want {
    std::string host;
    std::vector<std::string> without, with;
  };
  const std::vector<Want> wants = {
      {"win-wmi", {"ICMP Ping"}, {"ICMP Ping", "Windows by Zabbix agent"}},
      {"lnx-agent", {"ICMP Ping"}, {"ICMP Ping", "Linux by Zabbix agent"}},
      {"unknown-agent", {"ICMP Ping"}, {"ICMP Ping"}},
  };
  for (const bool agents : {false, true}) {
    SCOPED_TRACE(agents ? "--zabbix-agents" : "default");
    support::resetZabbix(server_);
    support::TempDir dir;
    std::vector<std::string> extra;
    if (agents) extra.push_back("--zabbix-agents");
    auto d = draft(dir, dir_.file("estate.json"), version(), extra);
    ZabbixApi api(server_);
    importTwiceAndCheck(api, d, agents ? "agents" : "agentless");
    auto hosts = importedHosts(api);
    for (const auto& w : wants) {
      ASSERT_TRUE(hosts.count(w.host)) << w.host;
      EXPECT_EQ(sorted(hosts[w.host].templates), agents ? w.with : w.without) << w.host;
    }
    ASSERT_TRUE(hosts.count("esx-a"));
    EXPECT_EQ(support::tagValues(hosts["esx-a"], "orion.vmware"), std::vector<std::string>{"esxi"});
  }
}

// A text as Zabbix may store it from an estate: no '{' (no macro can open),
// no control character but tab, LF and CR.
void expectInert(const std::string& what, const std::string& text) {
  EXPECT_EQ(text.find('{'), std::string::npos) << what << ": " << text;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_FALSE((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7f)
        << what << ": " << text;
  }
}

// The "name", "units" or "description" members of a get call's answer.
std::vector<std::string> members(const std::string& json, const char* key) {
  std::vector<std::string> out;
  simdjson::dom::parser p;
  simdjson::dom::array list;
  if (p.parse(json).get_array().get(list) != simdjson::SUCCESS) {
    ADD_FAILURE() << "not a list: " << json;
    return out;
  }
  for (auto e : list) {
    std::string_view s;
    if (e[key].get_string().get(s) == simdjson::SUCCESS) out.push_back(std::string(s));
  }
  return out;
}

// The macros the frontend's own parsers (tests/zabbix/macro_parsers.php, in
// the frontend scripts/zabbix-servers.sh unpacked) find in each text, joined
// by a space; nothing when that frontend or PHP is not at hand.
std::optional<std::vector<std::string>> frontendMacros(const std::string& version,
                                                       const std::vector<std::string>& texts) {
  const char* dir = std::getenv("TARNWICK_ZABBIX_DIR");
  const std::string root =
      (dir != nullptr && *dir != 0 ? std::string(dir) : std::string(SOURCE_DIR) + "/build/zabbix") +
      "/root/" + version + "/usr/share/zabbix";
  const std::string php = "/usr/bin/php8.2";
  if (!support::exists(root + "/include/defines.inc.php") || !support::exists(php))
    return std::nullopt;
  support::RunOptions o;
  for (const auto& t : texts) o.input += support::jsonQuote(t) + "\n";
  auto r =
      support::run(php, {std::string(SOURCE_DIR) + "/tests/zabbix/macro_parsers.php", root}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out;
  for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
    out.push_back(r.out.substr(at, end - at));
  EXPECT_EQ(out.size(), texts.size()) << r.out << r.err;
  return out;
}

std::string withBraces(std::string s) {
  for (size_t at; (at = s.find("\xef\xbd\x9b")) != std::string::npos;) s.replace(at, 3, "{");
  return s;
}

// Every macro form in every text the files take from the estate, control
// characters, and custom properties named as tarnwick's own tags: every file
// imports, and what Zabbix stores in a field where it expands macros (tags,
// inventory, descriptions, the poller items' names and units, the poller
// templates' descriptions) holds no '{' and no control character.
TEST_P(ZabbixImport, HostileTextsImportWithoutALiveMacro) {
  support::writeFile(dir_.file("estate.json"), support::hostileTextsEstate());
  auto d = draft(dir_, dir_.file("estate.json"), version());
  ZabbixApi api(server_);
  importTwiceAndCheck(api, d, "hostile texts");
  const auto hosts = importedHosts(api);
  ASSERT_EQ(hosts.size(), 17u);
  for (const auto& [name, h] : hosts) {
    SCOPED_TRACE(name);
    for (const auto& [k, v] : h.tags) {
      expectInert("tag name", k);
      expectInert("tag " + k, v);
    }
    for (const auto& [k, v] : h.inventory) expectInert("inventory " + k, v);
    expectInert("description", h.description);
    if (name != "lab __SNMP_COMMUNITY_") expectInert("visible name", lineFeeds(h.name));
    // Tarnwick's own tags, once each (orion.unmanaged only on an unmanaged
    // node, and then "true").
    for (const char* own : {"orion.node_id", "orion.poll_method", "orion.vendor"})
      EXPECT_EQ(support::tagValues(h, own).size(), 1u) << own;
    const auto unmanaged = support::tagValues(h, "orion.unmanaged");
    EXPECT_TRUE(unmanaged.empty() || unmanaged == std::vector<std::string>{"true"});
  }
  // The community macro the custom property's value named is text now.
  const ZabbixHost& first = hosts.at("macro-1");
  EXPECT_EQ(support::tagValues(first, "Owner"),
            std::vector<std::string>{"\xef\xbd\x9b$SNMP_COMMUNITY}"});
  EXPECT_EQ(first.inventory.at("location"), "Row 4 \xef\xbd\x9b$SNMP_COMMUNITY}");
  // Zabbix expands no macro in a visible name: it is the caption, as stored.
  EXPECT_EQ(hosts.at("lab __SNMP_COMMUNITY_").name, "lab {$SNMP_COMMUNITY}");
  // Zabbix would have cut both at the NUL: two hosts named "dup".
  EXPECT_EQ(hosts.at("dup_a").name,
            "dup\xe2\x90\x80"
            "a");
  EXPECT_EQ(hosts.at("dup_b").name,
            "dup\xe2\x90\x80"
            "b");
  const ZabbixHost& control = hosts.at("control-texts");
  EXPECT_EQ(support::tagValues(control, "Owner\xe2\x90\x80x"),
            std::vector<std::string>{"net\xe2\x90\x80ops"});
  // Properties named as tarnwick's own tags: renamed, or nothing when the same.
  const ZabbixHost& own = hosts.at("own-tags");
  EXPECT_EQ(support::tagValues(own, "orion.node_id"), std::vector<std::string>{"17"});
  EXPECT_TRUE(support::tagValues(own, "orion.unmanaged").empty());  // a managed node
  EXPECT_EQ(support::tagValues(own, "orion.vendor"), std::vector<std::string>{"net-snmp"});
  EXPECT_EQ(support::tagValues(own, "custom.orion.node_id"), std::vector<std::string>{"999"});
  EXPECT_EQ(support::tagValues(own, "custom.orion.unmanaged"), std::vector<std::string>{"true"});
  EXPECT_EQ(support::tagValues(own, "custom.orion.vendor"), std::vector<std::string>{"Other Inc"});
  EXPECT_EQ(support::tagValues(own, "custom.orion.site"), std::vector<std::string>{"Leeds"});
  EXPECT_TRUE(support::tagValues(own, "custom.orion.poll_method").empty());
  EXPECT_EQ(support::tagValues(own, "Orion.Vendor"), std::vector<std::string>{"Other Inc"});
  // The custom pollers' item prototypes (both poll table columns) and
  // templates. A prototype's name is the poller's and the row's index.
  const std::string items = api.call(
      "itemprototype.get",
      R"({"output":["name","units"],"templated":true,"search":{"key_":"orion.poller["},"sortfield":"name"})");
  auto names = members(items, "name");
  auto units = members(items, "units");
  ASSERT_EQ(names.size(), 2u) << items;
  for (auto& n : names) {
    EXPECT_TRUE(n.ends_with(" [{#SNMPINDEX}]")) << n;
    if (n.ends_with(" [{#SNMPINDEX}]")) n.resize(n.size() - std::string(" [{#SNMPINDEX}]").size());
  }
  for (const auto& n : names) expectInert("item name", n);
  for (const auto& u : units) expectInert("item units", u);
  EXPECT_EQ(sorted(names), (std::vector<std::string>{"temp \xef\xbd\x9b$SNMP_COMMUNITY}",
                                                     "\xef\xbd\x9b?last(/a/b)}\xe2\x90\x80nul"}));
  EXPECT_EQ(sorted(units), (std::vector<std::string>{"", "\xef\xbd\x9b$UNIT}\xef\xbd\x9b#U}"}));
  const std::string templates = api.call(
      "template.get",
      R"({"output":["host","description"],"search":{"host":"Orion poller "},"startSearch":true})");
  auto descriptions = members(templates, "description");
  ASSERT_EQ(descriptions.size(), 2u) << templates;
  for (const auto& t : descriptions) expectInert("template description", t);
  // The frontend's own parsers find no macro in any of those texts; with
  // the '{' put back, they find one in each text of the estate's macros.
  std::vector<std::string> stored;
  for (const auto& [name, h] : hosts) {
    for (const auto& [k, v] : h.tags) stored.insert(stored.end(), {k, v});
    for (const auto& [k, v] : h.inventory) stored.push_back(v);
    stored.push_back(h.description);
  }
  stored.insert(stored.end(), names.begin(), names.end());
  stored.insert(stored.end(), units.begin(), units.end());
  stored.insert(stored.end(), descriptions.begin(), descriptions.end());
  std::vector<std::string> restored;
  for (const auto& t : stored) restored.push_back(withBraces(t));
  auto found = frontendMacros(version(), stored);
  auto foundRestored = frontendMacros(version(), restored);
  if (found && foundRestored && found->size() == stored.size() &&
      foundRestored->size() == stored.size()) {
    size_t macros = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ((*found)[i], "") << stored[i];
      macros += !(*foundRestored)[i].empty();
      if (restored[i] != stored[i]) {
        EXPECT_NE((*foundRestored)[i], "") << restored[i];
      }
    }
    EXPECT_GT(macros, 100u);
  } else {
    std::printf("no frontend of Zabbix %s or PHP at hand: its parsers not run\n",
                version().c_str());
  }
  // Each change is in the mapping, on the node's row.
  for (const auto& row : d.rows) {
    SCOPED_TRACE(row.caption);
    if (row.caption.starts_with("macro-")) {
      EXPECT_NE(row.why.find("tag \"Owner\": '{' written as"), std::string::npos) << row.why;
      EXPECT_NE(row.why.find("inventory location: '{' written as"), std::string::npos) << row.why;
    }
    if (row.caption.starts_with("dup")) {
      EXPECT_NE(row.why.find("visible name: control characters written as"), std::string::npos)
          << row.why;
    }
  }
}

// Inventory is automatic, so that the templates' items fill their fields,
// and the fields the import writes are kept: right after the import Zabbix
// holds each as the file says, on a host whose template links fields of its own.
TEST_P(ZabbixImport, InventoryIsAutomaticAndKeepsTheWrittenFields) {
  auto n = zabbix_test::node(1, "inv-sw");
  n.SysObjectID = "1.3.6.1.4.1.9.1.2494";
  n.Vendor = "Cisco";
  n.MachineType = "Catalyst 9300-48P";
  n.Location = "Leeds DC1, Hall B";
  auto e = zabbix_test::estateOf({n});
  e.Source.Product = "Orion";
  e.Source.Version = "2023.4.2";
  estate::Inventory ncm;
  ncm.NodeID = 1;
  ncm.Model = "C9300-48P";
  ncm.Serial = "FOC2233X0AB";
  ncm.OSVersion = "17.9.4a";
  e.DeviceInventory = std::vector<estate::Inventory>{ncm};
  support::writeFile(dir_.file("estate.json"), estate::encodeEstate(e));
  auto d = draft(dir_, dir_.file("estate.json"), version());
  ASSERT_EQ(d.files.size(), 1u);
  EXPECT_NE(support::readFile(d.files[0]).find("\"inventory_mode\":\"AUTOMATIC\""),
            std::string::npos);
  ZabbixApi api(server_);
  importTwiceAndCheck(api, d, "inventory");
  const std::string r =
      api.call("host.get",
               R"({"output":["host","inventory_mode"],"filter":{"host":["inv-sw"]},)"
               R"("selectInventory":["vendor","hardware","location","model","serialno_a","os"]})");
  simdjson::dom::parser p;
  simdjson::dom::element h;
  ASSERT_EQ(p.parse(r).at(0).get(h), simdjson::SUCCESS) << r;
  EXPECT_EQ(std::string_view(h["inventory_mode"].get_string()), "1") << r;  // automatic
  const std::map<std::string, std::string> want = {
      {"vendor", "Cisco"},    {"hardware", "Catalyst 9300-48P"}, {"location", "Leeds DC1, Hall B"},
      {"model", "C9300-48P"}, {"serialno_a", "FOC2233X0AB"},     {"os", "17.9.4a"}};
  for (const auto& [field, value] : want) {
    std::string_view got;
    EXPECT_EQ(h["inventory"][field].get_string().get(got), simdjson::SUCCESS) << field;
    EXPECT_EQ(got, value) << field;
  }
  std::string t = api.call("host.get", R"({"output":["host"],"filter":{"host":["inv-sw"]},)"
                                       R"("selectParentTemplates":["host"]})");
  EXPECT_NE(t.find("Cisco IOS by SNMP"), std::string::npos) << t;
}

// 20,000 nodes: 20 files, each imported on its own terms (the last one first,
// into the pristine database, so that it relies on no earlier file). The hosts'
// template links are taken out of the files before the import, to keep the
// time reasonable; everything else is imported as written.
TEST_P(ZabbixImport, TwentyThousandNodesMakeTwentyFilesThatEachImport) {
  const int nodes = 20000;
  support::writeFile(dir_.file("estate.json"), support::largeEstate(nodes));
  auto d = draft(dir_, dir_.file("estate.json"), version());
  ASSERT_EQ(d.files.size(), 20u);
  ASSERT_EQ(d.rows.size(), size_t(nodes));
  checkFiles(d, version());
  ZabbixApi api(server_);
  std::vector<std::string> order{d.files.back()};
  order.insert(order.end(), d.files.begin(), d.files.end() - 1);
  double seconds = importAll(api, order, false);
  long hosts = api.count("host.get") - 1;  // less the stock "Zabbix server"
  EXPECT_EQ(hosts, nodes);
  std::printf("Zabbix %s, %d nodes: %zu files, %ld hosts, %.1f s without template links\n",
              version().c_str(), nodes, d.files.size(), hosts, seconds);
  checkAgainstMapping(api, d.rows, false);
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixImport, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace
