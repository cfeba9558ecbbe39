// The family table: which stock templates a node gets in each version.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "plan_fixture.hpp"
#include "support/zabbix_estates.hpp"
#include "zabbix/families.hpp"
#include "zabbix/plan.hpp"

namespace {

using namespace zabbix;

// oidUnder compares whole numbers between the dots: 9.1.2494 is under 9, but 90.1 is not, though
// its text starts the same. A leading dot on either side is ignored, an OID counts as under
// itself, and one that is shorter than the prefix or empty does not match.
TEST(ZabbixFamilies, OidPrefixesAndWords) {
  EXPECT_TRUE(oidUnder("1.3.6.1.4.1.9.1.2494", "1.3.6.1.4.1.9"));
  EXPECT_TRUE(oidUnder(".1.3.6.1.4.1.9", "1.3.6.1.4.1.9"));
  EXPECT_TRUE(oidUnder("1.3.6.1.4.1.9", ".1.3.6.1.4.1.9"));
  EXPECT_FALSE(oidUnder("1.3.6.1.4.1.90.1", "1.3.6.1.4.1.9"));
  EXPECT_FALSE(oidUnder("1.3.6.1.4.1", "1.3.6.1.4.1.9"));
  EXPECT_FALSE(oidUnder("", "1.3.6.1.4.1.9"));
  // hasWord ignores case and wants no letter right before or after the word. A digit may follow,
  // so "ASA5525" has "asa" and "MX204" has "mx", while "Masai", "ASAv" and "EMX" do not match. A
  // word may hold a space, as "palo alto" does. The family rows rely on this to keep short words
  // from matching inside longer ones.
  EXPECT_TRUE(hasWord("Cisco ASA 5516-X", "asa"));
  EXPECT_TRUE(hasWord("ASA5525", "asa"));
  EXPECT_FALSE(hasWord("Masai", "asa"));
  EXPECT_FALSE(hasWord("Cisco ASAv", "asa"));
  EXPECT_TRUE(hasWord("Juniper Networks, Inc.", "juniper"));
  EXPECT_TRUE(hasWord("MX204", "mx"));
  EXPECT_FALSE(hasWord("EMX", "mx"));
  EXPECT_TRUE(hasWord("Palo Alto Networks", "palo alto"));
  // enterpriseOf gives the one number after 1.3.6.1.4.1, with or without a leading dot. It gives
  // an empty text when that number is absent, when the OID lies in another branch such as
  // 1.3.6.1.2.1, or when the text is no OID. An empty result is what lets the vendor and machine
  // texts decide.
  EXPECT_EQ(enterpriseOf("1.3.6.1.4.1.9.1.2494"), "9");
  EXPECT_EQ(enterpriseOf(".1.3.6.1.4.1.29671"), "29671");
  EXPECT_EQ(enterpriseOf("1.3.6.1.4.1"), "");
  EXPECT_EQ(enterpriseOf("1.3.6.1.4.1."), "");
  EXPECT_EQ(enterpriseOf("1.3.6.1.2.1.1"), "");
  EXPECT_EQ(enterpriseOf("Cisco"), "");
  EXPECT_EQ(enterpriseOf(""), "");
}

// The templates of one SNMP node (an address, no interfaces in the document),
// as analyze --zabbix --zabbix-agents maps it (without the flag when `agents`
// is false).
std::vector<std::string> templatesOf(const std::string& oid, const std::string& vendor,
                                     const std::string& machine, Version v,
                                     const std::string& poll = "SNMP", bool agents = true) {
  // The fixture's node already has an address, so it is never left out for lack of one; only the
  // four fields that choose a family are replaced.
  auto n = zabbix_test::node(1, "n");
  n.SysObjectID = oid;
  n.Vendor = vendor;
  n.MachineType = machine;
  // The poll method is weighed before the sysObjectID: a Cisco OID polled by "ICMP" gets "ICMP
  // Ping" alone. An empty method with a sysObjectID is mapped like SNMP, and an empty method
  // without one is only pinged.
  n.ObjectSubType = poll;
  const auto doc = zabbix_test::estateOf({n});
  // The second option stays at its default; the third is the agents flag, which the WMI and Agent
  // rows need to get agent templates.
  auto plan = makePlan(doc, {v, {}, agents});
  EXPECT_TRUE(plan) << plan.error().text;
  // The order is kept, so callers compare the family's template first and "ICMP Ping" after it.
  return zabbix_test::texts(plan->nodes.at(0).templates);
}

using T = std::vector<std::string>;

TEST(ZabbixFamilies, TemplatesPerVersion) {
  // Each row gives one node and the full template list it must get in 7.0 and in 6.0. The lists
  // differ where a template came later or changed: the MX204 is on "Juniper MX by SNMP" in 7.0 and
  // on "Juniper by SNMP" in 6.0, and a FortiGate falls back to the generic one in 6.0.
  struct Case {
    std::string oid, vendor, machine, poll;
    // The lists are compared whole, so an "ICMP Ping" too many or too few fails as well. The
    // iDRAC9 row has it beside the template in 7.0 but not in 6.0.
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
      {"1.3.6.1.4.1.9.1.2179",
       "Cisco",
       "Cisco UCS C220 M5",
       "SNMP",
       {"Cisco UCS by SNMP"},
       {"Cisco UCS by SNMP"}},
      // A fabric interconnect is managed by UCS Manager.
      {"1.3.6.1.4.1.9.1.1682",
       "Cisco",
       "Cisco UCS 6248UP",
       "SNMP",
       {"Cisco UCS Manager by SNMP", "ICMP Ping"},
       {"Cisco UCS Manager by SNMP", "ICMP Ping"}},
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
    // The rows have no names, so the trace puts all four inputs into the message of a failed row.
    SCOPED_TRACE(c.oid + " / " + c.vendor + " / " + c.machine + " / " + c.poll);
    // The version comes before the poll method in the call, unlike the order of the fields in the
    // row. All of them but the version are strings, so two swapped texts would still compile.
    EXPECT_EQ(templatesOf(c.oid, c.vendor, c.machine, Version::V70, c.poll), c.v70);
    EXPECT_EQ(templatesOf(c.oid, c.vendor, c.machine, Version::V60, c.poll), c.v60);
  }
}

// Every enterprise with a stock template, and the sub-prefixes and machine
// types that tell an enterprise's families apart. A sysObjectID that names an
// enterprise decides: its vendor and machine type words never overrule it.
TEST(ZabbixFamilies, EnterprisesAndSubPrefixes) {
  // The prefix ends in a dot, so a row goes on with the enterprise number: e + "29671.2.107" is
  // 1.3.6.1.4.1.29671.2.107. Rows without a sysObjectID must use "" and not e, since only they are
  // meant to be told by texts alone.
  const std::string e = "1.3.6.1.4.1.";
  // No "ICMP Ping" stands beside the fallback, because it has icmpping items of its own.
  const T generic{"Generic by SNMP"};
  // The narrower rule has to win in these rows. 9.12.3.1.3.1690 lies under the same prefix as the
  // Nexus switches, yet "UCS-FI-6454" must reach UCS Manager. A server model comes before its
  // management controller: "PowerEdge R740xd" gets the R740 template, "PowerEdge R650" the iDRAC
  // one. Letters after a model number are accepted, so "DL360p" counts as DL360.
  struct Case {
    // There is no poll method in these rows: templatesOf takes its default, "SNMP".
    std::string oid, vendor, machine;
    T v70, v60;
  } cases[] = {
      // Cisco Meraki is not IOS, whatever its vendor text says.
      {e + "29671.2.107", "Cisco Meraki", "MS225-48LP", generic, generic},
      {e + "29671.2.206", "Cisco Systems", "MR46", generic, generic},
      // An enterprise without a row: the words "Cisco" and "Nexus" do not count.
      {e + "99999.1.7", "Cisco Systems", "Nexus 9000", generic, generic},
      {e + "2.3.1.2.1.1.3", "IBM", "AIX 7.2", generic, generic},
      // FortiGate's template polls 12356.101 only.
      {e + "12356.101.1.3002", "Fortinet", "FortiGate-300E", {"FortiGate by SNMP"}, generic},
      {e + "12356.106.1.4481", "Fortinet", "FortiSwitch-448E", generic, generic},
      {e + "12356.120.10.431", "Fortinet", "FortiAP-431F", generic, generic},
      {e + "12356.103.1.1000", "Fortinet", "FortiManager", generic, generic},
      // APC's UPS template polls the UPS subtree: a rack PDU is no UPS.
      {e + "318.1.3.4.6", "APC", "AP8941 Switched Rack PDU", generic, generic},
      {e + "318.1.3.27",
       "APC",
       "Smart-UPS SRT 5000",
       {"APC UPS by SNMP", "ICMP Ping"},
       {"APC UPS by SNMP", "ICMP Ping"}},
      // NX-OS sysObjectIDs, whatever the machine type; Nexus part numbers.
      {e + "9.12.3.1.3.1812",
       "Cisco",
       "N9K-C93180YC-FX",
       {"Cisco Nexus 9000 Series by SNMP"},
       {"Cisco Nexus 9000 Series by SNMP"}},
      {e + "9.12.3.1.3.1507",
       "Cisco",
       "",
       {"Cisco Nexus 9000 Series by SNMP"},
       {"Cisco Nexus 9000 Series by SNMP"}},
      {e + "9.1.2571",
       "Cisco",
       "N9K-C9336C-FX2",
       {"Cisco Nexus 9000 Series by SNMP"},
       {"Cisco Nexus 9000 Series by SNMP"}},
      // Firepower Threat Defense answers with the ASA MIBs.
      {e + "9.1.2404",
       "Cisco",
       "Cisco Firepower 2130 Threat Defense",
       {"Cisco ASAv by SNMP", "ICMP Ping"},
       {"Cisco ASAv by SNMP", "ICMP Ping"}},
      {e + "9.1.2315",
       "Cisco",
       "Cisco FTDv",
       {"Cisco ASAv by SNMP", "ICMP Ping"},
       {"Cisco ASAv by SNMP", "ICMP Ping"}},
      // UCS: fabric interconnects (NX-OS too) by UCS Manager, C-series alone.
      {e + "9.12.3.1.3.1690",
       "Cisco",
       "UCS-FI-6454",
       {"Cisco UCS Manager by SNMP", "ICMP Ping"},
       {"Cisco UCS Manager by SNMP", "ICMP Ping"}},
      {e + "9.1.2179", "Cisco", "Cisco UCS C220 M5", {"Cisco UCS by SNMP"}, {"Cisco UCS by SNMP"}},
      // Within an enterprise, the words that told its families apart before.
      {e + "11.2.3.7.8.4",
       "Hewlett-Packard",
       "HP ProCurve 2626",
       {"HP Enterprise Switch by SNMP"},
       {"HP Enterprise Switch by SNMP"}},
      {e + "674.10893.1",
       "Dell",
       "iDRAC6",
       {"Dell iDRAC by SNMP", "ICMP Ping"},
       {"Dell iDRAC by SNMP"}},
      {e + "674.10895.3000", "Dell", "PowerConnect 5548", generic, generic},
      {e + "2011.10.1.77",
       "H3C",
       "S5500",
       {"HP Comware HH3C by SNMP"},
       {"HP Comware HH3C by SNMP"}},
      // Enterprises of their own templates.
      {e + "2011.2.23.374", "Huawei", "S5720", {"Huawei VRP by SNMP"}, {"Huawei VRP by SNMP"}},
      {e + "34774.4",
       "Huawei",
       "OceanStor 5300 V5",
       {"Huawei OceanStor 5300 V5 by SNMP"},
       {"Huawei OceanStor 5300 V5 by SNMP"}},
      {e + "34774.4",
       "Huawei",
       "OceanStor Dorado 5000",
       {"Huawei OceanStor Dorado by SNMP"},
       generic},
      {e + "1916.2.280", "Extreme", "X440G2", {"Extreme EXOS by SNMP"}, {"Extreme EXOS by SNMP"}},
      {e + "14988.1", "MikroTik", "CCR1036", {"Mikrotik by SNMP"}, {"Mikrotik by SNMP"}},
      {e + "1588.2.1.1.1", "Brocade", "G620", {"Brocade FC by SNMP"}, {"Brocade FC by SNMP"}},
      {e + "1991.1.3.62.2.1",
       "Ruckus",
       "ICX7150-48P",
       {"Brocade_Foundry Stackable by SNMP"},
       {"Brocade_Foundry Stackable by SNMP"}},
      {e + "4526.100.4.10",
       "Netgear",
       "GS724T",
       {"Netgear Fastpath by SNMP"},
       {"Netgear Fastpath by SNMP"}},
      {e + "171.10.119.2",
       "D-Link",
       "DGS-3420-26SC",
       {"D-Link DES_DGS Switch by SNMP"},
       {"D-Link DES_DGS Switch by SNMP"}},
      {e + "171.10.97.1", "D-Link", "", {"D-Link DES 7200 by SNMP"}, {"D-Link DES 7200 by SNMP"}},
      {e + "171.10.1.1",
       "D-Link",
       "DES-7206",
       {"D-Link DES 7200 by SNMP"},
       {"D-Link DES 7200 by SNMP"}},
      {e + "11863.5.41", "TP-Link", "T2600G", {"TP-LINK by SNMP"}, {"TP-LINK by SNMP"}},
      {e + "6527.1.3.4",
       "Nokia",
       "7750 SR-7",
       {"Alcatel Timetra TiMOS by SNMP"},
       {"Alcatel Timetra TiMOS by SNMP"}},
      {e + "41112.1.6",
       "Ubiquiti",
       "UAP-AC-PRO",
       {"Ubiquiti AirOS by SNMP"},
       {"Ubiquiti AirOS by SNMP"}},
      {e + "10002.1",
       "Ubiquiti",
       "Rocket M5",
       {"Ubiquiti AirOS by SNMP"},
       {"Ubiquiti AirOS by SNMP"}},
      {e + "2.3.51.3", "IBM", "IMM2", {"IBM IMM by SNMP"}, {"IBM IMM by SNMP"}},
      {e + "6141.1.96", "Ciena", "3906", {"Ciena 3906 by SNMP"}, generic},
      {e + "10222.1.1",
       "QLogic",
       "12300",
       {"Intel_Qlogic Infiniband by SNMP"},
       {"Intel_Qlogic Infiniband by SNMP"}},
      {e + "11256.2.1", "Stormshield", "SN310", {"Stormshield SNS by SNMP"}, generic},
      {e + "12325.1.1.2.1.1",
       "",
       "OPNsense",
       {"OPNsense by SNMP", "ICMP Ping"},
       {"OPNsense by SNMP", "ICMP Ping"}},
      {e + "12325.1.1.2.1.1",
       "Netgate",
       "",
       {"PFSense by SNMP", "ICMP Ping"},
       {"PFSense by SNMP", "ICMP Ping"}},
      {e + "12325.1.1.2.1.1", "", "FreeBSD", generic, generic},
      {e + "3495.1", "", "", {"Squid by SNMP", "ICMP Ping"}, {"Squid by SNMP", "ICMP Ping"}},
      {e + "21317.1", "Supermicro", "", {"Supermicro Aten by SNMP"}, {"Supermicro Aten by SNMP"}},
      {e + "27514.1.1.1.290", "QTECH", "", {"QTech QSW by SNMP"}, {"QTech QSW by SNMP"}},
      {e + "33049.1.4.1", "Mellanox", "SN2700", {"Mellanox by SNMP"}, {"Mellanox by SNMP"}},
      {e + "50536.3.1", "iXsystems", "", {"TrueNAS CORE by SNMP"}, {"TrueNAS by SNMP"}},
      // ZyXEL and Morningstar: a template per model, a longer model first.
      {e + "890.1.5.8.55",
       "ZyXEL",
       "MES3500-24S",
       {"ZYXEL MES3500-24S by SNMP", "ICMP Ping"},
       {"ZYXEL MES3500-24S by SNMP", "ICMP Ping"}},
      {e + "890.1.5.8.54",
       "ZyXEL",
       "MES3500-24",
       {"ZYXEL MES3500-24 by SNMP", "ICMP Ping"},
       {"ZYXEL MES3500-24 by SNMP", "ICMP Ping"}},
      {e + "890.1.15", "ZyXEL", "GS1920-24HP", generic, generic},
      {e + "33333.7",
       "Morningstar",
       "TriStar MPPT 600V",
       {"Morningstar TriStar MPPT 600V by SNMP", "ICMP Ping"},
       {"Morningstar TriStar MPPT 600V by SNMP", "ICMP Ping"}},
      {e + "33333.7",
       "Morningstar",
       "TriStar MPPT 60",
       {"Morningstar TriStar MPPT by SNMP", "ICMP Ping"},
       {"Morningstar TriStar MPPT by SNMP", "ICMP Ping"}},
      // Server models with templates of their own; other models by the
      // management controller's template.
      {e + "232.9.4.10",
       "HPE",
       "ProLiant DL380 Gen10",
       {"HPE ProLiant DL380 by SNMP", "ICMP Ping"},
       {"HPE ProLiant DL380 by SNMP", "ICMP Ping"}},
      {e + "232.9.4.10",
       "HPE",
       "ProLiant DL360p Gen8",
       {"HPE ProLiant DL360 by SNMP", "ICMP Ping"},
       {"HPE ProLiant DL360 by SNMP", "ICMP Ping"}},
      {e + "232.9.4.10",
       "HPE",
       "ProLiant BL460c Gen9",
       {"HPE ProLiant BL460 by SNMP", "ICMP Ping"},
       {"HPE ProLiant BL460 by SNMP", "ICMP Ping"}},
      {e + "232.9.4.10",
       "HPE",
       "ProLiant BL920s Gen9",
       {"HPE ProLiant BL920 by SNMP", "ICMP Ping"},
       {"HPE ProLiant BL920 by SNMP", "ICMP Ping"}},
      {e + "232.9.4.10", "HPE", "ProLiant DL560 Gen10", {"HP iLO by SNMP"}, {"HP iLO by SNMP"}},
      {e + "674.10892.5",
       "Dell",
       "PowerEdge R740xd",
       {"DELL PowerEdge R740 by SNMP", "ICMP Ping"},
       {"DELL PowerEdge R740 by SNMP", "ICMP Ping"}},
      {e + "674.10892.5",
       "Dell",
       "PowerEdge R720",
       {"DELL PowerEdge R720 by SNMP", "ICMP Ping"},
       {"DELL PowerEdge R720 by SNMP", "ICMP Ping"}},
      {e + "674.10892.5",
       "Dell",
       "PowerEdge R820",
       {"DELL PowerEdge R820 by SNMP", "ICMP Ping"},
       {"DELL PowerEdge R820 by SNMP", "ICMP Ping"}},
      {e + "674.10892.5",
       "Dell",
       "PowerEdge R840",
       {"DELL PowerEdge R840 by SNMP", "ICMP Ping"},
       {"DELL PowerEdge R840 by SNMP", "ICMP Ping"}},
      // R660 and R750 have templates in 7.0 only: iDRAC's in 6.0.
      {e + "674.10892.5",
       "Dell",
       "PowerEdge R660",
       {"DELL PowerEdge R660 by SNMP", "ICMP Ping"},
       {"Dell iDRAC by SNMP"}},
      {e + "674.10892.5",
       "Dell",
       "PowerEdge R750",
       {"DELL PowerEdge R750 by SNMP", "ICMP Ping"},
       {"Dell iDRAC by SNMP"}},
      {e + "674.10892.5",
       "Dell",
       "PowerEdge R650",
       {"Dell iDRAC by SNMP", "ICMP Ping"},
       {"Dell iDRAC by SNMP"}},
      // The same families told by texts when there is no sysObjectID.
      {"", "Cisco Meraki", "MX68", generic, generic},
      {"",
       "Cisco",
       "N9K-C93180YC-FX",
       {"Cisco Nexus 9000 Series by SNMP"},
       {"Cisco Nexus 9000 Series by SNMP"}},
      {"",
       "Cisco",
       "Cisco Firepower 1120 Threat Defense",
       {"Cisco ASAv by SNMP", "ICMP Ping"},
       {"Cisco ASAv by SNMP", "ICMP Ping"}},
      {"", "Fortinet", "FortiSwitch-448E", generic, generic},
      {"", "APC", "Switched Rack PDU", generic, generic},
      {"", "Huawei", "", {"Huawei VRP by SNMP"}, {"Huawei VRP by SNMP"}},
      {"",
       "Dell",
       "PowerEdge R740",
       {"DELL PowerEdge R740 by SNMP", "ICMP Ping"},
       {"DELL PowerEdge R740 by SNMP", "ICMP Ping"}},
      {"",
       "",
       "ProLiant DL380 Gen10",
       {"HPE ProLiant DL380 by SNMP", "ICMP Ping"},
       {"HPE ProLiant DL380 by SNMP", "ICMP Ping"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oid + " / " + c.vendor + " / " + c.machine);
    // Both versions are checked on the same node, so a row also catches a template name that is
    // right in one version and used in the other.
    EXPECT_EQ(templatesOf(c.oid, c.vendor, c.machine, Version::V70), c.v70);
    EXPECT_EQ(templatesOf(c.oid, c.vendor, c.machine, Version::V60), c.v60);
  }
}

// A node of an enterprise without a row says so; one of a family without a
// template says what to use instead.
TEST(ZabbixFamilies, EnterpriseWithoutAFamilySaysSo) {
  auto a = zabbix_test::node(1, "a");
  // The vendor text names a known family on purpose: the unknown number 99999 must still win, and
  // the reason must quote it.
  a.SysObjectID = "1.3.6.1.4.1.99999.1.7";
  a.Vendor = "Cisco Systems";
  auto b = zabbix_test::node(2, "b");
  // This enterprise does have a row, only no template, so its reason starts with the family's name
  // instead of the enterprise number.
  b.SysObjectID = "1.3.6.1.4.1.29671.2.107";
  b.Vendor = "Cisco Meraki";
  const auto doc = zabbix_test::estateOf({a, b});
  auto plan = makePlan(doc, {Version::V70, {}});
  ASSERT_TRUE(plan);
  // The flag marks a node that got a fallback template in place of one of its family.
  EXPECT_TRUE(plan->nodes[0].fallback);
  // The whole list is compared: this must be the node's only reason.
  EXPECT_EQ(zabbix_test::texts(plan->nodes[0].why),
            std::vector<std::string>{"SNMP enterprise 99999 (sysObjectID 1.3.6.1.4.1.99999.1.7) "
                                     "has no template family: on Generic by SNMP"});
  // The size is asserted first because the next check reads why[0].
  ASSERT_EQ(plan->nodes[1].why.size(), 1u);
  // Only the start is fixed. What follows "instead: " is the advice from the family table, which
  // can be reworded without breaking this test.
  EXPECT_TRUE(plan->nodes[1].why[0].starts_with(
      "Cisco Meraki: no stock template in Zabbix 7.0, on Generic by SNMP; instead: "))
      << plan->nodes[1].why[0];
}

// The stock templates that poll icmpping themselves, by the item keys of their
// triggers ("icmpping", "icmppingloss", "icmppingsec").
std::set<std::string> pingingTemplates(const std::string& file) {
  std::set<std::string> out;
  // If the file can't be opened, the loop does not run and the set comes back empty. The caller
  // has to check for that, as an empty set would look like "no template pings".
  std::ifstream in(zabbix_test::zabbixDataDir() + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    // The item keys are in the last column and the template's name is in the first. A line without
    // a tab has no key column and is passed over.
    size_t keys = line.rfind('\t');
    if (keys == std::string::npos) continue;
    // The view points into line, so it holds only until the next getline.
    std::string_view k = std::string_view(line).substr(keys + 1);
    // Each place where "icmpping" occurs is tried in turn, since the first one may lie inside
    // another key and a real one may follow it.
    for (size_t at = k.find("icmpping"); at != std::string_view::npos;
         at = k.find("icmpping", at + 1)) {
      // A hit counts only where a key begins: at the start of the column or right after ", ". In
      // "a, icmppingloss" the hit is at 3 and the text before it is "a, ", so it counts. Only the
      // start of the key is compared, which takes in icmppingloss and icmppingsec too.
      if (at == 0 || k.substr(0, at).ends_with(", ")) {
        // One hit settles the template. The set keeps a name once, however many of its lines
        // match.
        out.insert(line.substr(0, line.find('\t')));
        break;
      }
    }
  }
  return out;
}

// "ICMP Ping" goes beside a template exactly when the template has no icmpping
// items of its own (beside one that has, 7.0 refuses the import and 6.0 polls
// twice); the fallbacks all have their own.
TEST(ZabbixFamilies, PingPairingFollowsTheTemplatesItems) {
  // The stock lists lie outside the test tree. Where they are absent the test is skipped, not
  // failed, so a skipped run says nothing about the pairing.
  if (zabbix_test::zabbixDataDir().empty()) GTEST_SKIP() << "no ../shared/zabbix";
  struct {
    Version v;
    std::string file;
  } versions[] = {{Version::V70, "template-triggers-7.0.22.tsv"},
                  {Version::V60, "template-triggers-6.0.14.tsv"}};
  for (const auto& ver : versions) {
    const auto pinging = pingingTemplates(ver.file);
    // This proves the file was read and its columns understood. With an empty set the loop below
    // would ask for "ICMP Ping" beside every template and report the table instead of the file.
    ASSERT_TRUE(pinging.contains(std::string(kPingTemplate))) << ver.file;
    // Hosts on a fallback get no "ICMP Ping" beside it, so both fallbacks must bring their own
    // icmpping items or those hosts would not be pinged.
    EXPECT_TRUE(pinging.contains(std::string(kGenericFallback)));
    EXPECT_TRUE(pinging.contains(std::string(kNetworkFallback)));
    for (const auto& m : familyTable()) {
      std::string t(templateOf(*m.family, ver.v));
      // An empty name means that the version has no template for the family. Its nodes go to a
      // fallback, which is checked above.
      if (t.empty()) continue;
      // The comparison works both ways: it fails when the ping is added beside a template that
      // already has it, and when it is missing beside one that has not. The answer depends on the
      // version, so addsPing must get the same one as templateOf.
      EXPECT_EQ(addsPing(*m.family, ver.v), !pinging.contains(t))
          << ver.file << ": " << m.family->name << " on " << t;
    }
  }
}

// A many-vendor estate: every node gets its family's stock template where the
// version has one, and the generic fallback where it has none.
TEST(ZabbixFamilies, ManyVendorEstateGetsItsFamiliesTemplates) {
  std::vector<estate::Node> nodes;
  const auto kinds = support::vendorKinds();
  // The plan keeps the nodes in the order of the document, so kinds[k] is read back below as
  // nodes.at(k). The IDs start at 1, one above the index.
  for (size_t k = 0; k < kinds.size(); ++k) {
    auto n = zabbix_test::node(int64_t(k + 1), "vk-" + std::to_string(k));
    n.Vendor = kinds[k].vendor;
    n.MachineType = kinds[k].machine;
    n.SysObjectID = kinds[k].oid;
    nodes.push_back(n);
  }
  const auto doc = zabbix_test::estateOf(nodes);
  // The same document is planned for both versions; only the expected column changes.
  for (Version v : {Version::V70, Version::V60}) {
    auto plan = makePlan(doc, {v, {}});
    ASSERT_TRUE(plan) << plan.error().text;
    // These two counts only feed the printed line; the checks in the loop decide whether the test
    // passes.
    size_t withTemplate = 0, onIt = 0;
    for (size_t k = 0; k < kinds.size(); ++k) {
      // An empty name in the list means that this version has no stock template for the vendor
      // kind.
      std::string want = v == Version::V70 ? kinds[k].template70 : kinds[k].template60;
      const auto& got = plan->nodes.at(k).templates;
      // front() below needs at least one template, so an empty list has to end the test here.
      ASSERT_FALSE(got.empty());
      SCOPED_TRACE(std::string(kinds[k].vendor) + " / " + kinds[k].machine + " / " + kinds[k].oid);
      if (want.empty()) {
        // None of these nodes has interfaces in the document, so the fallback is the generic one
        // and not the network one.
        EXPECT_EQ(got.front(), kGenericFallback);
        continue;
      }
      ++withTemplate;
      // The comparison adds 1 or 0. Counting before the check keeps the printed share right even
      // when some nodes miss their template.
      onIt += got.front() == want;
      // Only the first template is compared, since "ICMP Ping" may come after it.
      EXPECT_EQ(got.front(), want);
    }
    // The copy into a std::string gives %s a terminated text, and it lives until the call is over.
    std::printf("Zabbix %s: %zu of %zu nodes of families with a stock template on it\n",
                std::string(versionText(v)).c_str(), onIt, withTemplate);
  }
}

// A node with interfaces in the document falls back to the network template.
TEST(ZabbixFamilies, FallbackFollowsInterfaces) {
  // Both nodes come from the fixture with no vendor, machine type or sysObjectID set here, so only
  // the interface can make their templates differ.
  auto a = zabbix_test::node(1, "a");
  auto b = zabbix_test::node(2, "b");
  auto e = zabbix_test::estateOf({a, b});
  estate::Interface i;
  i.ID = 5;
  // NodeID ties the interface to node b. Node a stays without one and shows the other half of the
  // rule in the same plan.
  i.NodeID = 2;
  e.Interfaces = std::vector<estate::Interface>{i};
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  // The first node has no interface and the second has one. Neither list holds "ICMP Ping", as
  // both fallbacks ping by themselves.
  EXPECT_EQ(zabbix_test::texts(plan->nodes[0].templates), T{"Generic by SNMP"});
  EXPECT_EQ(zabbix_test::texts(plan->nodes[1].templates), T{"Network Generic Device by SNMP"});
  // The flag is set for either fallback, not just for the generic one.
  EXPECT_TRUE(plan->nodes[0].fallback);
  EXPECT_TRUE(plan->nodes[1].fallback);
}

// A family without a template in the version says what to use instead.
TEST(ZabbixFamilies, MissingFamiliesAreListedWithWhatToUse) {
  auto n = zabbix_test::node(1, "fw");
  // 12356.101 is the FortiGate branch. Its template is in 7.0 but not in 6.0, so planning for 6.0
  // below gives a known family without a template.
  n.SysObjectID = "1.3.6.1.4.1.12356.101.1.1";
  const auto doc = zabbix_test::estateOf({n});
  auto plan = makePlan(doc, {Version::V60, {}});
  ASSERT_TRUE(plan);
  // Exactly one reason is expected, and the check must stop the test before why[0] is read from an
  // empty list.
  ASSERT_EQ(plan->nodes[0].why.size(), 1u);
  // The full text is fixed here, unlike in the Meraki case, so changing the FortiGate advice in
  // the family table means changing this string as well.
  EXPECT_EQ(plan->nodes[0].why[0],
            "FortiGate: no stock template in Zabbix 6.0, on Generic by SNMP; instead: FortiGate "
            "by SNMP in Zabbix 7.0, or a community template");
}

// Every template the mapping can put on a host exists in that version's stock
// list, and the table's SNMP and agent families name templates of their kind.
TEST(ZabbixFamilies, EveryTemplateExistsInItsVersion) {
  // Without the stock lists the whole test is skipped, the check of the table's names at its end
  // included.
  if (zabbix_test::zabbixDataDir().empty()) GTEST_SKIP() << "no ../shared/zabbix";
  struct {
    Version v;
    std::string file;
  } versions[] = {{Version::V70, "templates-7.0.22.tsv"}, {Version::V60, "templates-6.0.14.tsv"}};
  for (const auto& ver : versions) {
    auto stock = zabbix_test::stockTemplates(ver.file);
    // A missing or unreadable list ends the test with this one failure, in place of one for each
    // template name.
    ASSERT_FALSE(stock.hosts.empty());
    // templateNames is asked per version, so a name that exists only in 7.0 is caught when it is
    // offered for 6.0.
    for (const auto& name : templateNames(ver.v))
      EXPECT_TRUE(stock.hosts.contains(name)) << ver.file << ": " << name;
  }
  for (const auto& m : familyTable()) {
    for (Version v : {Version::V70, Version::V60}) {
      std::string_view t = templateOf(*m.family, v);
      // A family may lack a template in one version, but then it must say what to use instead:
      // that text ends the node's reason after "instead: ".
      if (t.empty()) {
        EXPECT_FALSE(m.family->instead.empty()) << m.family->name;
        continue;
      }
      // The end of the name must fit the interface the family asks for. An SNMP family with a
      // template "by Zabbix agent" would give its hosts items that their interface cannot serve.
      // Any kind other than Snmp is held to the agent ending.
      EXPECT_TRUE(m.family->iface == InterfaceKind::Snmp ? t.ends_with(" by SNMP")
                                                         : t.ends_with(" by Zabbix agent"))
          << t;
    }
  }
}

}  // namespace
