// The family table: which stock templates a node gets in each version.
#include <gtest/gtest.h>

#include "plan_fixture.hpp"
#include "zabbix/families.hpp"
#include "zabbix/plan.hpp"

namespace {

using namespace zabbix;

// A prefix matches whole numbers between dots, and a leading dot on either side is ignored. A word
// matches in either case, must not follow a letter, and may run on into a digit but not into
// another letter.
TEST(ZabbixFamilies, OidPrefixesAndWords) {
  EXPECT_TRUE(oidUnder("1.3.6.1.4.1.9.1.2494", "1.3.6.1.4.1.9"));
  EXPECT_TRUE(oidUnder(".1.3.6.1.4.1.9", "1.3.6.1.4.1.9"));
  EXPECT_TRUE(oidUnder("1.3.6.1.4.1.9", ".1.3.6.1.4.1.9"));
  // As plain text "1.3.6.1.4.1.90.1" does begin with the prefix; 90 is another enterprise than 9,
  // so comparing characters alone would give this node the wrong family.
  EXPECT_FALSE(oidUnder("1.3.6.1.4.1.90.1", "1.3.6.1.4.1.9"));
  EXPECT_FALSE(oidUnder("1.3.6.1.4.1", "1.3.6.1.4.1.9"));
  // An empty sysObjectID is under no prefix, which leaves such a node to be judged by its texts.
  EXPECT_FALSE(oidUnder("", "1.3.6.1.4.1.9"));
  EXPECT_TRUE(hasWord("Cisco ASA 5516-X", "asa"));
  // A digit ends the word, so model numbers written without a space still match; the "v" of "ASAv"
  // below does not.
  EXPECT_TRUE(hasWord("ASA5525", "asa"));
  EXPECT_FALSE(hasWord("Masai", "asa"));
  EXPECT_FALSE(hasWord("Cisco ASAv", "asa"));
  EXPECT_TRUE(hasWord("Juniper Networks, Inc.", "juniper"));
  EXPECT_TRUE(hasWord("MX204", "mx"));
  EXPECT_FALSE(hasWord("EMX", "mx"));
  // The word looked for may itself hold a space.
  EXPECT_TRUE(hasWord("Palo Alto Networks", "palo alto"));
}

// The templates of one SNMP node (an address, no interfaces in the document).
std::vector<std::string> templatesOf(const std::string& oid, const std::string& vendor,
                                     const std::string& machine, Version v,
                                     const std::string& poll = "SNMP") {
  auto n = zabbix_test::node(1, "n");
  n.SysObjectID = oid;
  n.Vendor = vendor;
  n.MachineType = machine;
  // The poll method travels in ObjectSubType; it decides between SNMP, agent and ping templates
  // before the vendor's family matters.
  n.ObjectSubType = poll;
  const auto doc = zabbix_test::estateOf({n});
  auto plan = makePlan(doc, {v, {}});
  // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot stand in a
  // function that returns one. The streamed error text is evaluated only when the expectation
  // fails.
  EXPECT_TRUE(plan) << plan.error().text;
  return zabbix_test::texts(plan->nodes.at(0).templates);
}

using T = std::vector<std::string>;

// The lists are compared in order, so "ICMP Ping" must come after the family's template. Whether
// it is added depends on the version too: the iDRAC row has it in 7.0 but not in 6.0. Within one
// enterprise number the machine text or a longer prefix picks the family: under 9, "Cisco ASA
// 5516-X" gives the ASAv template and "Catalyst 9300-48P" the IOS one; under 674, 10892 is iDRAC
// while 10895 falls back to the generic template.
TEST(ZabbixFamilies, TemplatesPerVersion) {
  struct Case {
    // An empty poll method is a case of its own: with a sysObjectID the node is treated as SNMP,
    // without one it is only pinged. With "ICMP" the sysObjectID is ignored, so the same Cisco OID
    // gives "ICMP Ping" alone.
    std::string oid, vendor, machine, poll;
    // The two lists differ where 6.0 has no template for the family, as with FortiGate, which gets
    // "Generic by SNMP" there, or has only a broader one, as with the MX204, which gets "Juniper
    // by SNMP".
    T v70, v60;
  } cases[] = {
      {"1.3.6.1.4.1.9.1.2494",
       "Cisco",
       "Catalyst 9300-48P",
       "SNMP",
       {"Cisco IOS by SNMP"},
       {"Cisco IOS by SNMP"}},
      {"1.3.6.1.4.1.9.12.3.1.3.1812",
       "Cisco",
       "Cisco Nexus 93180YC",
       "SNMP",
       {"Cisco Nexus 9000 Series by SNMP"},
       {"Cisco Nexus 9000 Series by SNMP"}},
      {"1.3.6.1.4.1.9.1.2114",
       "Cisco",
       "Cisco ASA 5516-X",
       "SNMP",
       {"Cisco ASAv by SNMP", "ICMP Ping"},
       {"Cisco ASAv by SNMP", "ICMP Ping"}},
      {"1.3.6.1.4.1.9.1.1682",
       "Cisco",
       "Cisco UCS 6248UP",
       "SNMP",
       {"Cisco UCS by SNMP"},
       {"Cisco UCS by SNMP"}},
      {"1.3.6.1.4.1.2636.1.1.1.2.150",
       "Juniper Networks, Inc.",
       "MX204",
       "SNMP",
       {"Juniper MX by SNMP"},
       {"Juniper by SNMP"}},
      {"1.3.6.1.4.1.2636.1.1.1.2.31",
       "Juniper",
       "EX4200",
       "SNMP",
       {"Juniper by SNMP"},
       {"Juniper by SNMP"}},
      {"1.3.6.1.4.1.30065.1.3011.7050",
       "Arista",
       "DCS-7050",
       "SNMP",
       {"Arista by SNMP"},
       {"Arista by SNMP"}},
      {"1.3.6.1.4.1.11.2.3.7.11.160",
       "HP",
       "2930F",
       "SNMP",
       {"HP Enterprise Switch by SNMP"},
       {"HP Enterprise Switch by SNMP"}},
      {"1.3.6.1.4.1.25506.11.1.1",
       "H3C",
       "S5130",
       "SNMP",
       {"HP Comware HH3C by SNMP"},
       {"HP Comware HH3C by SNMP"}},
      {"1.3.6.1.4.1.47196.4.1.1.1.200",
       "Aruba",
       "8320",
       "SNMP",
       {"Aruba CX 8300s by SNMP"},
       {"Generic by SNMP"}},
      {"1.3.6.1.4.1.12356.101.1.1",
       "Fortinet",
       "FortiGate 100F",
       "SNMP",
       {"FortiGate by SNMP"},
       {"Generic by SNMP"}},
      {"1.3.6.1.4.1.2620.1.6.123",
       "Check Point",
       "",
       "SNMP",
       {"Check Point Next Generation Firewall by SNMP"},
       {"Generic by SNMP"}},
      {"1.3.6.1.4.1.25461.2.3.36",
       "Palo Alto Networks",
       "PA-3220",
       "SNMP",
       {"Generic by SNMP"},
       {"Generic by SNMP"}},
      {"1.3.6.1.4.1.14823.1.2.111",
       "Aruba",
       "AP-515",
       "SNMP",
       {"Generic by SNMP"},
       {"Generic by SNMP"}},
      {"1.3.6.1.4.1.6876.4.1",
       "VMware Inc",
       "VMware ESXi 7.0.3",
       "SNMP",
       {"Generic by SNMP"},
       {"Generic by SNMP"}},
      {"1.3.6.1.4.1.3375.2.1.3.4.43",
       "F5",
       "BIG-IP i5800",
       "SNMP",
       {"F5 Big-IP by SNMP", "ICMP Ping"},
       {"F5 Big-IP by SNMP", "ICMP Ping"}},
      {"1.3.6.1.4.1.311.1.1.3.1.2",
       "Windows",
       "Windows 2019 Server",
       "SNMP",
       {"Windows by SNMP"},
       {"Windows by SNMP"}},
      {"1.3.6.1.4.1.8072.3.2.10",
       "net-snmp",
       "Linux",
       "SNMP",
       {"Linux by SNMP"},
       {"Linux by SNMP"}},
      {"1.3.6.1.4.1.2021.250.10", "", "", "SNMP", {"Linux by SNMP"}, {"Linux by SNMP"}},
      {"1.3.6.1.4.1.318.1.3.27",
       "APC",
       "Smart-UPS 3000",
       "SNMP",
       {"APC UPS by SNMP", "ICMP Ping"},
       {"APC UPS by SNMP", "ICMP Ping"}},
      {"1.3.6.1.4.1.674.10892.5",
       "Dell",
       "iDRAC9",
       "SNMP",
       {"Dell iDRAC by SNMP", "ICMP Ping"},
       {"Dell iDRAC by SNMP"}},
      {"1.3.6.1.4.1.674.10895.3000",
       "Dell",
       "PowerConnect",
       "SNMP",
       {"Generic by SNMP"},
       {"Generic by SNMP"}},
      {"1.3.6.1.4.1.6027.1.3.23",
       "Dell",
       "S4048-ON",
       "SNMP",
       {"Dell Force S-Series by SNMP"},
       {"Dell Force S-Series by SNMP"}},
      {"1.3.6.1.4.1.232.9.4.10", "HPE", "iLO 5", "SNMP", {"HP iLO by SNMP"}, {"HP iLO by SNMP"}},
      {"1.3.6.1.4.1.789.2.5",
       "NetApp",
       "FAS2750",
       "SNMP",
       {"NetApp FAS3220 by SNMP"},
       {"NetApp FAS3220 by SNMP"}},
      // An HP printer: enterprise 11 outside the switches' prefix.
      {"1.3.6.1.4.1.11.2.3.9.1",
       "Hewlett-Packard",
       "HP LaserJet M608",
       "SNMP",
       {"Generic by SNMP"},
       {"Generic by SNMP"}},
      // No sysObjectID: the texts decide.
      {"",
       "",
       "Smart-UPS SRT 5000",
       "SNMP",
       {"APC UPS by SNMP", "ICMP Ping"},
       {"APC UPS by SNMP", "ICMP Ping"}},
      {"",
       "Cisco",
       "Nexus 7000",
       "SNMP",
       {"Cisco Nexus 9000 Series by SNMP"},
       {"Cisco Nexus 9000 Series by SNMP"}},
      {"", "Cisco Systems", "", "SNMP", {"Cisco IOS by SNMP"}, {"Cisco IOS by SNMP"}},
      // The sysObjectID comes before the texts.
      {"1.3.6.1.4.1.2636.1", "Cisco", "", "SNMP", {"Juniper by SNMP"}, {"Juniper by SNMP"}},
      // Poll methods: WMI is Windows; agent nodes by their texts; ICMP is pinged.
      {"1.3.6.1.4.1.311.1.1.3.1.2",
       "Windows",
       "Windows 2019",
       "WMI",
       {"Windows by Zabbix agent", "ICMP Ping"},
       {"Windows by Zabbix agent", "ICMP Ping"}},
      {"",
       "",
       "",
       "WMI",
       {"Windows by Zabbix agent", "ICMP Ping"},
       {"Windows by Zabbix agent", "ICMP Ping"}},
      {"",
       "",
       "Red Hat Enterprise Linux 9",
       "Agent",
       {"Linux by Zabbix agent", "ICMP Ping"},
       {"Linux by Zabbix agent", "ICMP Ping"}},
      {"",
       "",
       "Microsoft Windows Server 2022",
       "Agent",
       {"Windows by Zabbix agent", "ICMP Ping"},
       {"Windows by Zabbix agent", "ICMP Ping"}},
      {"", "", "", "Agent", {"ICMP Ping"}, {"ICMP Ping"}},
      {"1.3.6.1.4.1.9.1.1", "Cisco", "", "ICMP", {"ICMP Ping"}, {"ICMP Ping"}},
      {"", "", "", "", {"ICMP Ping"}, {"ICMP Ping"}},
      {"1.3.6.1.4.1.9.1.1", "", "", "", {"Cisco IOS by SNMP"}, {"Cisco IOS by SNMP"}},
  };
  for (const auto& c : cases) {
    // The trace names the row by all four inputs, since several rows share a sysObjectID or have
    // none and differ only in a text or the poll method.
    SCOPED_TRACE(c.oid + " / " + c.vendor + " / " + c.machine + " / " + c.poll);
    // The version comes before the poll method in the call, though the poll method comes first in
    // the row.
    EXPECT_EQ(templatesOf(c.oid, c.vendor, c.machine, Version::V70, c.poll), c.v70);
    EXPECT_EQ(templatesOf(c.oid, c.vendor, c.machine, Version::V60, c.poll), c.v60);
  }
}

// A node with interfaces in the document falls back to the network template.
TEST(ZabbixFamilies, FallbackFollowsInterfaces) {
  // Neither node is given a sysObjectID, vendor or machine type here, so the interface added below
  // is the one difference between them that can change the template.
  auto a = zabbix_test::node(1, "a");
  auto b = zabbix_test::node(2, "b");
  auto e = zabbix_test::estateOf({a, b});
  estate::Interface i;
  // The interface's own ID matches neither node, so the test would fail if interfaces were looked
  // up by ID instead of by NodeID.
  i.ID = 5;
  i.NodeID = 2;
  e.Interfaces = std::vector<estate::Interface>{i};
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  // The plan keeps the document's node order: index 0 is node 1, index 1 is node 2.
  EXPECT_EQ(zabbix_test::texts(plan->nodes[0].templates), T{"Generic by SNMP"});
  EXPECT_EQ(zabbix_test::texts(plan->nodes[1].templates), T{"Network Generic Device by SNMP"});
  EXPECT_TRUE(plan->nodes[0].fallback);
  // The network template counts as a fallback as well: the flag tells that no family matched, not
  // which generic template was used.
  EXPECT_TRUE(plan->nodes[1].fallback);
}

// A family without a template in the version says what to use instead.
TEST(ZabbixFamilies, MissingFamiliesAreListedWithWhatToUse) {
  auto n = zabbix_test::node(1, "fw");
  // The same sysObjectID gets "FortiGate by SNMP" in 7.0, so the reason expected below comes from
  // the version and not from an unknown device.
  n.SysObjectID = "1.3.6.1.4.1.12356.101.1.1";
  const auto doc = zabbix_test::estateOf({n});
  auto plan = makePlan(doc, {Version::V60, {}});
  ASSERT_TRUE(plan);
  // Exactly one reason: the missing template is reported once, and the ASSERT stops the test
  // before why[0] is read from an empty list.
  ASSERT_EQ(plan->nodes[0].why.size(), 1u);
  EXPECT_EQ(plan->nodes[0].why[0],
            "FortiGate: no stock template in Zabbix 6.0, on Generic by SNMP; instead: FortiGate "
            "by SNMP in Zabbix 7.0, or a community template");
}

// Every template the mapping can put on a host exists in that version's stock
// list, and the table's SNMP and agent families name templates of their kind.
TEST(ZabbixFamilies, EveryTemplateExistsInItsVersion) {
  // The skip leaves the whole test, so the check of the family table further down does not run
  // without the stock lists either.
  if (zabbix_test::zabbixDataDir().empty()) GTEST_SKIP() << "no ../shared/zabbix";
  struct {
    Version v;
    std::string file;
  } versions[] = {{Version::V70, "templates-7.0.22.tsv"}, {Version::V60, "templates-6.0.14.tsv"}};
  for (const auto& ver : versions) {
    auto stock = zabbix_test::stockTemplates(ver.file);
    // An empty list would fail every name below; stopping here gives one failure that points at
    // the list itself.
    ASSERT_FALSE(stock.hosts.empty());
    // The names are asked for per version and checked against that version's list only, so a
    // template that exists just in 7.0 fails if the 6.0 mapping uses it.
    for (const auto& name : templateNames(ver.v))
      EXPECT_TRUE(stock.hosts.contains(name)) << ver.file << ": " << name;
  }
  for (const auto& m : familyTable()) {
    for (Version v : {Version::V70, Version::V60}) {
      // An empty name means that the family has no stock template in this version.
      std::string_view t = templateOf(*m.family, v);
      if (t.empty()) {
        // Such a family must carry the text that ends up after "instead:" in the node's reasons;
        // without it the reason would name no replacement.
        EXPECT_FALSE(m.family->instead.empty()) << m.family->name;
        // An empty name has neither ending, so it must not reach the check below.
        continue;
      }
      // The ending ties the template to the interface the host will get: an SNMP template on an
      // agent interface would collect nothing. "ICMP Ping" has neither ending, so it cannot be a
      // family's own template; it is only ever listed beside one or used alone.
      EXPECT_TRUE(m.family->iface == InterfaceKind::Snmp ? t.ends_with(" by SNMP")
                                                         : t.ends_with(" by Zabbix agent"))
          << t;
    }
  }
}

}  // namespace
