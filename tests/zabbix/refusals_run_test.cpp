// Estate values that a Zabbix server refuses, each of which would make it
// refuse a whole import file (up to 1,000 hosts): DNS names 7.0's parser
// refuses, IPv6 forms neither version takes, a poller OID longer than an item
// holds, a rule line naming a generated template or a stock template that
// pings beside "ICMP Ping", and pollers whose template names meet. Through the
// binary: mapping.csv (and the page, for the pollers) says what was changed;
// against both real servers: every file imports and Zabbix holds what the
// mapping says.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "base/text.hpp"
#include "estate/document_json.hpp"
#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "support/zabbix_mapping.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/server_case.hpp"
#include "zabbix/uuid.hpp"

namespace {

using support::MappingRow;

// The poller digest a taken template name gets: the first four bytes of the
// SHA-256 of the poller's ID, in hex.
std::string hex8(const std::string& id) {
  auto d = base::sha256(id);
  std::string out;
  base::appendHex(out, uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3], 8);
  return out;
}

// One node and what each version's mapping makes of its address: the
// interface cell ("" when left out) and a text its reasons hold ("" for none
// about the address).
struct AddressCase {
  std::string caption, ip, dns;
  std::string cell70, why70;
  std::string cell60, why60;
};

const AddressCase kAddresses[] = {
    // 7.0's CDnsParser: no empty label, a letter or digit first. 6.0 takes them.
    {"dns-empty-label", "10.77.0.1", "a..b.corp", "snmp 10.77.0.1:161",
     "DNS name \"a..b.corp\" not taken by Zabbix 7.0 (an empty label): left empty, the IP address "
     "serves",
     "snmp 10.77.0.1:161", ""},
    {"dns-leading-hyphen", "10.77.0.2", "-sw1.corp", "snmp 10.77.0.2:161",
     "DNS name \"-sw1.corp\" not taken by Zabbix 7.0 (it starts with '-' or '_')",
     "snmp 10.77.0.2:161", ""},
    {"dns-leading-dot", "10.77.0.3", ".corp", "snmp 10.77.0.3:161",
     "DNS name \".corp\" not taken by Zabbix 7.0 (an empty label)", "snmp 10.77.0.3:161", ""},
    {"dns-underscores", "10.77.0.4", "_._", "snmp 10.77.0.4:161",
     "DNS name \"_._\" not taken by Zabbix 7.0 (it starts with '-' or '_')", "snmp 10.77.0.4:161",
     ""},
    {"dns-digits", "10.77.0.5", "10.77.0.5.", "snmp 10.77.0.5:161", "(digits and dots only)",
     "snmp 10.77.0.5:161", "(digits and dots only)"},
    {"dns-dollar", "10.77.0.6", "sw$1.corp", "snmp 10.77.0.6:161",
     "(a character other than ASCII letters, digits, '.', '-' and '_')", "snmp 10.77.0.6:161",
     "(a character other than ASCII letters, digits, '.', '-' and '_')"},
    // Without an IP address the name is all there is.
    {"dns-only-empty-label", "", "a..b.corp", "",
     "DNS name \"a..b.corp\" not taken by Zabbix 7.0 (an empty label) and no IP address: left out",
     "snmp a..b.corp:161", ""},
    {"dns-only-leading-hyphen", "", "-sw2.corp", "", "and no IP address: left out",
     "snmp -sw2.corp:161", ""},
    {"dns-only-trailing-dot", "", "sw-9.corp.", "snmp sw-9.corp.:161", "", "snmp sw-9.corp.:161",
     ""},
    {"dns-only-later-label-dash", "", "a.-b.corp", "snmp a.-b.corp:161", "", "snmp a.-b.corp:161",
     ""},
    // "::" for one group at an end: refused by both, written in full.
    {"ipv6-gap-at-end", "1:2:3:4:5:6:7::", "", "snmp [1:2:3:4:5:6:7:0]:161",
     "IPv6 address \"1:2:3:4:5:6:7::\" written as \"1:2:3:4:5:6:7:0\"",
     "snmp [1:2:3:4:5:6:7:0]:161", "written as \"1:2:3:4:5:6:7:0\""},
    {"ipv6-gap-at-start", "::2:3:4:5:6:7:8", "", "snmp [0:2:3:4:5:6:7:8]:161",
     "written as \"0:2:3:4:5:6:7:8\"", "snmp [0:2:3:4:5:6:7:8]:161",
     "written as \"0:2:3:4:5:6:7:8\""},
    {"ipv6-gap-before-ipv4", "::2:3:4:5:6:10.77.0.7", "", "snmp [0:2:3:4:5:6:10.77.0.7]:161",
     "written as", "snmp [0:2:3:4:5:6:10.77.0.7]:161", "written as"},
    {"ipv6-gap-in-the-middle", "1:2:3::5:6:7:8", "", "snmp [1:2:3::5:6:7:8]:161", "",
     "snmp [1:2:3::5:6:7:8]:161", ""},
};

// The names the generated templates of a poller named A and of two named B
// that poll one OID get first; the second B's name with its ID's digest.
std::string nameA() {
  return "Orion poller A_" + zabbix::pollerDigest("1.3.6.1.4.1.9.9.4", "FLOAT", "", false);
}
std::string nameB() {
  return "Orion poller B_" + zabbix::pollerDigest("1.3.6.1.4.1.9.9.2", "FLOAT", "", false);
}
std::string nameB2() {
  return nameB() + "_" + hex8("c3");
}

// The site's rules: a line naming the templates the pollers A and B ("c3")
// would be given (and "ICMP Ping" beside a stock template that pings itself),
// and the machine type it is for.
std::string rules() {
  return "machine\tRuleBox\tsnmp\t" + nameA() + "\tLinux by SNMP\t" + nameB2() + "\tICMP Ping\n";
}

// The custom pollers' IDs. "c2" and "c3" poll one OID under one name; the
// name "c3" gets then is a site template's.
std::string longOid() {
  std::string oid = "1.3.6.1.4.1.9";
  while (oid.size() <= 600) oid += ".1";
  return oid;
}

estate::Estate refusedEstate() {
  std::vector<estate::Node> nodes;
  int64_t id = 0;
  for (const auto& c : kAddresses) {
    auto n = zabbix_test::node(++id, c.caption);
    n.IPAddress = c.ip;
    n.DNS = c.dns;
    nodes.push_back(n);
  }
  auto box = zabbix_test::node(++id, "rule-box");
  box.IPAddress = "10.77.1.1";
  box.MachineType = "RuleBox";
  nodes.push_back(box);
  auto e = zabbix_test::estateOf(nodes);
  e.Source.Product = "Orion";
  e.Source.Version = "2023.4.2";
  using zabbix_test::poller;
  using Ids = std::vector<int64_t>;
  e.CustomPollers = std::vector<estate::CustomPoller>{
      poller("c1", "B", "1.3.6.1.4.1.9.9.1", "Node", "Gauge", "", Ids{id}),
      poller("c2", "B", "1.3.6.1.4.1.9.9.2", "Node", "Gauge", "", Ids{id}),
      poller("c3", "B", "1.3.6.1.4.1.9.9.2", "Node", "Gauge", "", Ids{id}),
      poller("a1", "A", "1.3.6.1.4.1.9.9.4", "Node", "Gauge", "", Ids{id}),
      poller("long", "long OID", longOid(), "Node", "Gauge", "", Ids{id}),
  };
  return e;
}

// The templates the rule box links, in each version.
std::vector<std::string> boxTemplates(const std::string& version) {
  std::vector<std::string> t{
      nameA(),
      "Linux by SNMP",
      nameB2(),
      "Orion poller B_" + zabbix::pollerDigest("1.3.6.1.4.1.9.9.1", "FLOAT", "", false),
      nameB(),
      nameB2() + "_2",
      nameA() + "_" + hex8("a1")};
  if (version == "6.0") t.insert(t.begin() + 2, "ICMP Ping");
  std::sort(t.begin(), t.end());
  return t;
}

struct Drafted {
  std::vector<std::string> files;
  std::vector<MappingRow> rows;
  std::string page;
};

Drafted draft(const support::TempDir& dir, const std::string& version) {
  support::writeFile(dir.file("estate.json"), estate::encodeEstate(refusedEstate()));
  support::writeFile(dir.file("rules.tsv"), rules());
  auto r = support::tarnwick({"analyze", "--in", dir.file("estate.json"), "--out", dir.file("out"),
                              "--zabbix", "--zabbix-version", version, "--zabbix-templates",
                              dir.file("rules.tsv"), "--html"});
  EXPECT_EQ(r.status, 0) << r.err;
  Drafted d;
  const std::string zdir = dir.file("out") + "/zabbix";
  d.files = support::importFiles(zdir);
  d.rows = support::readMapping(support::readFile(zdir + "/mapping.csv"));
  d.page = support::readFile(dir.file("out") + "/estate-report.html");
  return d;
}

const MappingRow* rowOf(const Drafted& d, const std::string& caption) {
  for (const auto& r : d.rows) {
    if (r.caption == caption) return &r;
  }
  return nullptr;
}

// The generated templates' names in the import files.
std::vector<std::string> generatedTemplates(const Drafted& d) {
  std::vector<std::string> names;
  simdjson::dom::parser p;
  for (const auto& f : d.files) {
    simdjson::dom::element doc;
    if (p.parse(support::readFile(f)).get(doc) != simdjson::SUCCESS) {
      ADD_FAILURE() << f << " is not JSON";
      continue;
    }
    simdjson::dom::array templates;
    if (doc["zabbix_export"]["templates"].get_array().get(templates) != simdjson::SUCCESS) continue;
    for (auto t : templates) names.emplace_back(std::string_view(t["template"].get_string()));
  }
  return names;
}

void checkMapping(const Drafted& d, const std::string& version) {
  ASSERT_EQ(d.rows.size(), std::size(kAddresses) + 1);
  for (const auto& c : kAddresses) {
    SCOPED_TRACE(version + " " + c.caption);
    const MappingRow* row = rowOf(d, c.caption);
    ASSERT_NE(row, nullptr);
    const std::string& cell = version == "7.0" ? c.cell70 : c.cell60;
    const std::string& why = version == "7.0" ? c.why70 : c.why60;
    EXPECT_EQ(row->interface, cell);
    EXPECT_EQ(row->status, cell.empty() ? "left out" : "enabled");
    if (why.empty()) {
      EXPECT_EQ(row->why.find("DNS name"), std::string::npos) << row->why;
      EXPECT_EQ(row->why.find("IPv6"), std::string::npos) << row->why;
    } else {
      EXPECT_NE(row->why.find(why), std::string::npos) << row->why;
    }
  }
  const MappingRow* box = rowOf(d, "rule-box");
  ASSERT_NE(box, nullptr);
  auto templates = box->templates;
  std::sort(templates.begin(), templates.end());
  EXPECT_EQ(templates, boxTemplates(version));
  const bool dropped = box->why.find(
                           "ICMP Ping of the rule file's line 1 not linked: Linux by "
                           "SNMP pings itself") != std::string::npos;
  EXPECT_EQ(dropped, version == "7.0") << box->why;
  // Every generated template once, none with the name of a site's template,
  // none another's in another letter case.
  auto generated = generatedTemplates(d);
  std::set<std::string> folded;
  for (const auto& name : generated) {
    EXPECT_TRUE(folded.insert(zabbix::clashKey(name)).second) << name;
    EXPECT_NE(name, nameA());
    EXPECT_NE(name, nameB2());
  }
  EXPECT_EQ(generated.size(), 4u);
  // The poller whose OID no item holds is listed, not written.
  EXPECT_NE(d.page.find("OID of " + std::to_string(longOid().size()) +
                        " characters, longer than the 512 an item takes; not translated"),
            std::string::npos);
  for (const auto& f : d.files) EXPECT_EQ(support::readFile(f).find(longOid()), std::string::npos);
}

TEST(ZabbixRefusals, MappingSaysWhatEachVersionWasSpared) {
  for (const std::string version : {"7.0", "6.0"}) {
    support::TempDir dir;
    checkMapping(draft(dir, version), version);
  }
}

class ZabbixRefusalsImport : public ZabbixServerCase {
 protected:
  support::TempDir dir_;
};

// The site's own template the rule line names, as it would be in Zabbix
// before the import.
std::string siteTemplate(const std::string& version) {
  const std::string groups = version == "6.0" ? "groups" : "template_groups";
  return R"({"zabbix_export":{"version":")" + version + R"(",")" + groups +
         R"(":[{"uuid":"5b4c1a2e3d6f4a7b8c9d0e1f2a3b4c5d","name":"Templates/Site"}],)"
         R"("templates":[{"uuid":"6c5d2b3f4e7a4b8c9d0e1f2a3b4c5d6e","template":")" +
         nameA() + R"(","name":")" + nameA() +
         R"(","groups":[{"name":"Templates/Site"}]},)"
         R"({"uuid":"7d6e3c4f5a8b4c9d8e1f2a3b4c5d6e7f","template":")" +
         nameB2() + R"(","name":")" + nameB2() + R"(","groups":[{"name":"Templates/Site"}]}]}})";
}

TEST_P(ZabbixRefusalsImport, EveryFileImportsAsTheMappingSays) {
  const std::string version = GetParam();
  auto d = draft(dir_, version);
  checkMapping(d, version);
  support::ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(siteTemplate(version)), "");
  ASSERT_FALSE(d.files.empty());
  for (const auto& f : d.files)
    EXPECT_EQ(api.importFile(support::readFile(f)), "") << "Zabbix " << version << " refused " << f;
  std::map<std::string, support::ZabbixHost> hosts;
  for (auto& h : api.hosts()) hosts[h.host] = h;
  for (const auto& row : d.rows) {
    SCOPED_TRACE(row.caption);
    auto it = hosts.find(row.hostName);
    if (row.status == "left out") {
      EXPECT_EQ(it, hosts.end());
      continue;
    }
    ASSERT_NE(it, hosts.end());
    const auto& h = it->second;
    ASSERT_EQ(h.interfaces.size(), 1u);
    const auto& i = h.interfaces[0];
    std::string address = i.useIP ? i.ip : i.dns;
    if (i.useIP && address.find(':') != std::string::npos) address = "[" + address + "]";
    EXPECT_EQ("snmp " + address + ":" + i.port, row.interface);
    auto templates = h.templates;
    std::sort(templates.begin(), templates.end());
    auto want = row.templates;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(templates, want);
  }
  // 6.0 keeps the DNS names 7.0 refuses beside the IP address.
  const auto& empty = hosts.at("dns-empty-label").interfaces.at(0);
  EXPECT_EQ(empty.dns, version == "6.0" ? "a..b.corp" : "");
  EXPECT_TRUE(empty.useIP);
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixRefusalsImport, ::testing::Values("7.0", "6.0"),
                         zabbixCaseName);

}  // namespace
