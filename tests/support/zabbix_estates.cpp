/*
 * Builds in-memory inventories of nodes, groups, pollers and interfaces and returns each as one
 * JSON document in a string. Each estate function fills an Estate, from the constant tables or
 * from literals and arguments, and passes it to write(), which alone knows the JSON layout. Nodes
 * refer to groups, and pollers to nodes, by bare numbers that nothing here checks, so the ids
 * given in the loops must agree with the hand-written lists. No clock, random source or changing
 * global is used, so the same arguments give the same text.
 */
#include "support/zabbix_estates.hpp"

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "support/json_text.hpp"

namespace support {
namespace {

// One monitored device as write() prints it. The defaults describe a node polled by SNMP with
// status 1, so a builder sets just what differs. Text fields left empty are still written, as "",
// while an empty groups list becomes [].
struct Node {
  int64_t id = 0;
  std::string caption, ip, dns, vendor, machine, oid, subtype = "SNMP";
  int status = 1;
  std::vector<int64_t> groups;
  std::vector<std::pair<std::string, std::string>> props;
  std::string location;
  std::string model, serial, os;  // the NCM record, when one is set
};

// A container of nodes. A parent of 0 marks a top-level group, and write() prints the number as it
// stands. Membership is not kept here: it comes from Node::groups.
struct Group {
  int64_t id = 0;
  std::string name;
  int64_t parent = 0;
};

// A custom poller and the nodes it is assigned to. The node ids are those the builder's loop hands
// out, so a change in the order of the nodes silently assigns the poller to other devices.
struct Poller {
  std::string id, name, oid, target, valueType, unit;
  std::vector<int64_t> nodes;  // none: assigned to nobody (null)
};

// Everything one document holds, in output order. Interfaces are kept as bare pairs because
// write() makes up their other fields, and their ids come from their position in the vector.
struct Estate {
  std::vector<Node> nodes;
  std::vector<Group> groups;
  std::vector<Poller> pollers;
  std::vector<std::pair<int64_t, int64_t>> interfaces;  // (node, ifIndex)
};

// The result must already carry its surrounding quotes, since write() adds none. Every variable
// text goes through here, so captions with quotes, line breaks or NULs need no care in the
// builders.
std::string q(const std::string& s) {
  return jsonQuote(s);
}

// Prints ids as a JSON array: {1, 2, 3, 36} gives [1,2,3,36], and an empty vector gives []. A
// poller without nodes must not come through here, because it needs null.
std::string ids(const std::vector<int64_t>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
  return out + "]";
}

// Builds the JSON by appending to one string, section by section. It takes the Estate as it is: a
// group id no Group has, or a name used twice, is not reported. The layout is one record per line,
// which keeps a failing document readable.
std::string write(const Estate& e) {
  std::string o;
  // About 600 bytes a node is an estimate that spares repeated reallocation for large estates;
  // longer texts merely make the string grow.
  o.reserve(e.nodes.size() * 600 + 4096);
  o += R"({"schema_version":"1.0","source":{"product":"Orion","version":"2023.4.2",)"
       R"("modules":["IPAM","NCM","NPM"],"extracted_at":"2024-05-14T09:30:00Z","redacted":false},)";
  o += "\n\"nodes\":[";
  for (size_t i = 0; i < e.nodes.size(); ++i) {
    const Node& n = e.nodes[i];
    // The comma goes before each element but the first, since JSON allows none after the last. The
    // other lists use the same pattern.
    o += i ? ",\n" : "\n";
    o += R"({"id":)" + std::to_string(n.id) + R"(,"caption":)" + q(n.caption) +
         R"(,"ip_address":)" + q(n.ip) + R"(,"dns":)" + q(n.dns) + R"(,"vendor":)" + q(n.vendor) +
         R"(,"machine_type":)" + q(n.machine) + R"(,"sys_object_id":)" + q(n.oid) +
         R"(,"object_subtype":)" + q(n.subtype) + R"(,"poller":"","status":)" +
         std::to_string(n.status) + R"(,"group_ids":)" + ids(n.groups) +
         R"(,"custom_properties":{)";
    // Properties become keys of an object in the order of the vector, which is why the name is
    // quoted like the value. A name given twice would be written as two equal keys.
    for (size_t p = 0; p < n.props.size(); ++p)
      o += (p ? "," : "") + q(n.props[p].first) + ":" + q(n.props[p].second);
    o += R"(},"location":)" + q(n.location) + R"(,"in_maintenance":false)";
    // Status 9 stands for an unmanaged node, and only then is there a start time. It lies before
    // extracted_at in the header, so the node was already unmanaged when the data was taken.
    if (n.status == 9) o += R"(,"unmanage_from":"2024-04-30T22:00:00Z")";
    o += "}";
  }
  o += "],\n\"interfaces\":[";
  for (size_t i = 0; i < e.interfaces.size(); ++i) {
    // The interface id is its position plus one, unique across the document and independent of the
    // node. The pair (5, 1) at position 4 becomes id 5, node 5, name Gi1/0/1. Speed, MAC and state
    // are the same for all of them.
    auto [node, index] = e.interfaces[i];
    o += i ? ",\n" : "\n";
    o +=
        R"({"id":)" + std::to_string(i + 1) + R"(,"node_id":)" + std::to_string(node) +
        R"(,"if_name":"Gi1/0/)" + std::to_string(index) + R"(","if_index":)" +
        std::to_string(index) +
        R"(,"if_alias":"","if_type":"ethernetCsmacd","if_speed":1000000000,"mac":"00:11:22:33:44:55","admin_status":1,"oper_status":1})";
  }
  o += "],\n\"volumes\":[],\n\"groups\":[";
  // Membership is stored on the nodes, but the document also lists it on the groups, so it is
  // turned round here. Deriving one from the other keeps the two sides in agreement. Ids come out
  // in node order, and a node that names a group twice appears twice in it.
  std::map<int64_t, std::vector<int64_t>> members;
  for (const Node& n : e.nodes) {
    for (int64_t g : n.groups) members[g].push_back(n.id);
  }
  for (size_t i = 0; i < e.groups.size(); ++i) {
    const Group& g = e.groups[i];
    o += i ? ",\n" : "\n";
    // Indexing the map creates an empty list for a group nobody is in, so such a group gets [] and
    // not a missing field. Ids collected for a group that is not in e.groups are never printed.
    o += R"({"id":)" + std::to_string(g.id) + R"(,"name":)" + q(g.name) +
         R"(,"kind":"container","parent_id":)" + std::to_string(g.parent) +
         R"(,"member_node_ids":)" + ids(members[g.id]) + "}";
  }
  o += "],\n\"custom_pollers\":[";
  for (size_t i = 0; i < e.pollers.size(); ++i) {
    const Poller& p = e.pollers[i];
    o += i ? ",\n" : "\n";
    // An empty node list is written as null and not as [], the document's form for a poller
    // assigned to nobody.
    o += R"({"id":)" + q(p.id) + R"(,"name":)" + q(p.name) + R"(,"oid":)" + q(p.oid) +
         R"(,"target_kind":)" + q(p.target) + R"(,"value_type":)" + q(p.valueType) + R"(,"unit":)" +
         q(p.unit) + R"(,"assigned_node_ids":)" + (p.nodes.empty() ? "null" : ids(p.nodes)) + "}";
  }
  o += "],\n\"alert_definitions\":[],\"alert_history_available\":true,\"subnets\":[],"
       "\"device_inventory\":[";
  // Nodes without a record are skipped, so the loop position cannot tell whether a comma is due;
  // this flag does.
  bool firstRecord = true;
  for (const Node& n : e.nodes) {
    // One of model, serial or os is enough for a record, and the others are then written as "".
    // The os text fills both firmware and os_version.
    if (n.model.empty() && n.serial.empty() && n.os.empty()) continue;
    o += firstRecord ? "\n" : ",\n";
    firstRecord = false;
    o += R"({"node_id":)" + std::to_string(n.id) + R"(,"vendor":)" + q(n.vendor) + R"(,"model":)" +
         q(n.model) + R"(,"firmware":)" + q(n.os) + R"(,"serial":)" + q(n.serial) +
         R"(,"os_version":)" + q(n.os) + "}";
  }
  o += "],\"gaps\":[]}\n";
  return o;
}

// The identifying texts of a device type, copied into a Node. Row positions in kFamilies matter:
// largeEstate() picks rows by index, and the poller node ids in familiesEstate() count on the
// order and on there being 34 rows. Inserting or removing a row means adjusting both.
struct Family {
  const char* vendor;
  const char* machine;
  const char* oid;
  const char* subtype;
};

// One line per family of the mapping: the sysObjectID's enterprise, and for
// Cisco the machine type, decide it.
const Family kFamilies[] = {
    {"Cisco", "Catalyst 9300-48P", "1.3.6.1.4.1.9.1.2494", "SNMP"},
    {"Cisco", "ISR4451-X/K9", "1.3.6.1.4.1.9.1.2068", "SNMP"},
    {"Cisco", "Nexus 93180YC-EX", "1.3.6.1.4.1.9.12.3.1.3.1812", "SNMP"},
    {"Cisco", "Cisco ASA 5516-X", "1.3.6.1.4.1.9.1.2114", "SNMP"},
    {"Cisco", "Cisco UCS C220 M5", "1.3.6.1.4.1.9.1.2179", "SNMP"},
    {"Juniper Networks, Inc.", "MX204", "1.3.6.1.4.1.2636.1.1.1.2.150", "SNMP"},
    {"Juniper Networks, Inc.", "EX4300-48T", "1.3.6.1.4.1.2636.1.1.1.2.63", "SNMP"},
    {"Arista Networks", "DCS-7050SX3-48YC8", "1.3.6.1.4.1.30065.1.3011.7050.3741.48", "SNMP"},
    {"Hewlett-Packard", "HP J9850A Switch 5406Rzl2", "1.3.6.1.4.1.11.2.3.7.11.160", "SNMP"},
    {"Hewlett-Packard", "HP LaserJet M608", "1.3.6.1.4.1.11.2.3.9.1", "SNMP"},
    {"H3C", "H3C S5130-52S-EI", "1.3.6.1.4.1.25506.11.1.136", "SNMP"},
    {"Aruba", "8325-48Y8C", "1.3.6.1.4.1.47196.4.1.1.1.57", "SNMP"},
    {"Aruba", "AP-515", "1.3.6.1.4.1.14823.1.2.111", "SNMP"},
    {"Palo Alto Networks", "PA-3220", "1.3.6.1.4.1.25461.2.3.36", "SNMP"},
    {"Fortinet", "FortiGate-300E", "1.3.6.1.4.1.12356.101.1.3002", "SNMP"},
    {"Check Point", "Check Point 6200", "1.3.6.1.4.1.2620.1.6.123.1.69", "SNMP"},
    {"F5 Networks", "BIG-IP i5800", "1.3.6.1.4.1.3375.2.1.3.4.43", "SNMP"},
    {"Windows", "Microsoft Windows Server 2019 Standard", "1.3.6.1.4.1.311.1.1.3.1.2", "SNMP"},
    {"net-snmp", "Linux", "1.3.6.1.4.1.8072.3.2.10", "SNMP"},
    {"UCD-SNMP", "Linux", "1.3.6.1.4.1.2021.250.10", "SNMP"},
    {"VMware Inc", "VMware ESXi 7.0.3", "1.3.6.1.4.1.6876.4.1", "SNMP"},
    {"APC", "Smart-UPS SRT 5000", "1.3.6.1.4.1.318.1.3.27", "SNMP"},
    {"Dell", "iDRAC9", "1.3.6.1.4.1.674.10892.5", "SNMP"},
    {"Dell", "PowerVault ME4024", "1.3.6.1.4.1.674.11000.2000.500.1", "SNMP"},
    {"Dell", "S4048-ON", "1.3.6.1.4.1.6027.1.3.23", "SNMP"},
    {"Hewlett Packard Enterprise", "ProLiant DL380 Gen10", "1.3.6.1.4.1.232.9.4.10", "SNMP"},
    {"NetApp", "FAS2750", "1.3.6.1.4.1.789.2.5", "SNMP"},
    {"", "", "", "SNMP"},
    {"Windows", "Microsoft Windows Server 2022 Datacenter", "1.3.6.1.4.1.311.1.1.3.1.3", "WMI"},
    {"Windows", "Microsoft Windows Server 2016 Standard", "", "WMI"},
    {"net-snmp", "Linux", "1.3.6.1.4.1.8072.3.2.10", "Agent"},
    {"Windows", "Microsoft Windows Server 2019 Standard", "", "Agent"},
    {"", "", "", "ICMP"},
    {"Cisco", "Catalyst 2960X", "1.3.6.1.4.1.9.1.1208", "ICMP"},
};

// vendorsEstate() writes the first three strings of a row into the document; the last two stay out
// of it and are seen through vendorKinds(). The machine text can matter as much as the
// sysObjectID: the iDRAC9, R740 and R660 rows share one OID, yet their fourth strings name three
// templates. A row's index goes into its caption, address and group, so inserting a row shifts
// those of every later one.
const VendorKind kVendorKinds[] = {
    {"Cisco", "Catalyst 9300-48P", "1.3.6.1.4.1.9.1.2494", "Cisco IOS by SNMP",
     "Cisco IOS by SNMP"},
    {"Cisco", "ISR4451-X/K9", "1.3.6.1.4.1.9.1.2068", "Cisco IOS by SNMP", "Cisco IOS by SNMP"},
    {"Cisco", "N9K-C93180YC-FX", "1.3.6.1.4.1.9.12.3.1.3.1812", "Cisco Nexus 9000 Series by SNMP",
     "Cisco Nexus 9000 Series by SNMP"},
    {"Cisco", "N9K-C9336C-FX2", "1.3.6.1.4.1.9.1.2571", "Cisco Nexus 9000 Series by SNMP",
     "Cisco Nexus 9000 Series by SNMP"},
    {"Cisco", "Cisco ASA 5516-X", "1.3.6.1.4.1.9.1.2114", "Cisco ASAv by SNMP",
     "Cisco ASAv by SNMP"},
    {"Cisco", "Cisco Firepower 2130 Threat Defense", "1.3.6.1.4.1.9.1.2404", "Cisco ASAv by SNMP",
     "Cisco ASAv by SNMP"},
    {"Cisco", "Cisco FTDv", "1.3.6.1.4.1.9.1.2315", "Cisco ASAv by SNMP", "Cisco ASAv by SNMP"},
    {"Cisco", "Cisco UCS C220 M5", "1.3.6.1.4.1.9.1.2179", "Cisco UCS by SNMP",
     "Cisco UCS by SNMP"},
    {"Cisco", "UCS-FI-6454", "1.3.6.1.4.1.9.12.3.1.3.1690", "Cisco UCS Manager by SNMP",
     "Cisco UCS Manager by SNMP"},
    {"Cisco", "Cisco UCS 6248UP", "1.3.6.1.4.1.9.1.1682", "Cisco UCS Manager by SNMP",
     "Cisco UCS Manager by SNMP"},
    {"Cisco Meraki", "MS225-48LP", "1.3.6.1.4.1.29671.2.107", "", ""},
    {"Cisco Systems", "MR46", "1.3.6.1.4.1.29671.2.206", "", ""},
    {"Juniper Networks, Inc.", "MX204", "1.3.6.1.4.1.2636.1.1.1.2.150", "Juniper MX by SNMP",
     "Juniper by SNMP"},
    {"Juniper Networks, Inc.", "EX4300-48T", "1.3.6.1.4.1.2636.1.1.1.2.63", "Juniper by SNMP",
     "Juniper by SNMP"},
    {"Arista Networks", "DCS-7050SX3-48YC8", "1.3.6.1.4.1.30065.1.3011.7050.3741.48",
     "Arista by SNMP", "Arista by SNMP"},
    {"Hewlett-Packard", "HP J9850A Switch 5406Rzl2", "1.3.6.1.4.1.11.2.3.7.11.160",
     "HP Enterprise Switch by SNMP", "HP Enterprise Switch by SNMP"},
    {"Hewlett-Packard", "HP LaserJet M608", "1.3.6.1.4.1.11.2.3.9.1", "", ""},
    {"H3C", "H3C S5130-52S-EI", "1.3.6.1.4.1.25506.11.1.136", "HP Comware HH3C by SNMP",
     "HP Comware HH3C by SNMP"},
    {"Aruba", "8325-48Y8C", "1.3.6.1.4.1.47196.4.1.1.1.57", "Aruba CX 8300s by SNMP", ""},
    {"Aruba", "AP-515", "1.3.6.1.4.1.14823.1.2.111", "", ""},
    {"Palo Alto Networks", "PA-3220", "1.3.6.1.4.1.25461.2.3.36", "", ""},
    {"Fortinet", "FortiGate-300E", "1.3.6.1.4.1.12356.101.1.3002", "FortiGate by SNMP", ""},
    {"Fortinet", "FortiSwitch-448E", "1.3.6.1.4.1.12356.106.1.4481", "", ""},
    {"Fortinet", "FortiAP-431F", "1.3.6.1.4.1.12356.120.10.431", "", ""},
    {"Check Point", "Check Point 6200", "1.3.6.1.4.1.2620.1.6.123.1.69",
     "Check Point Next Generation Firewall by SNMP", ""},
    {"F5 Networks", "BIG-IP i5800", "1.3.6.1.4.1.3375.2.1.3.4.43", "F5 Big-IP by SNMP",
     "F5 Big-IP by SNMP"},
    {"Windows", "Microsoft Windows Server 2019 Standard", "1.3.6.1.4.1.311.1.1.3.1.2",
     "Windows by SNMP", "Windows by SNMP"},
    {"net-snmp", "Linux", "1.3.6.1.4.1.8072.3.2.10", "Linux by SNMP", "Linux by SNMP"},
    {"VMware Inc", "VMware ESXi 7.0.3", "1.3.6.1.4.1.6876.4.1", "", ""},
    {"APC", "Smart-UPS SRT 5000", "1.3.6.1.4.1.318.1.3.27", "APC UPS by SNMP", "APC UPS by SNMP"},
    {"APC", "AP8941 Switched Rack PDU", "1.3.6.1.4.1.318.1.3.4.6", "", ""},
    {"Dell", "iDRAC9", "1.3.6.1.4.1.674.10892.5", "Dell iDRAC by SNMP", "Dell iDRAC by SNMP"},
    {"Dell", "PowerEdge R740", "1.3.6.1.4.1.674.10892.5", "DELL PowerEdge R740 by SNMP",
     "DELL PowerEdge R740 by SNMP"},
    {"Dell", "PowerEdge R660", "1.3.6.1.4.1.674.10892.5", "DELL PowerEdge R660 by SNMP",
     "Dell iDRAC by SNMP"},
    {"Dell", "PowerVault ME4024", "1.3.6.1.4.1.674.11000.2000.500.1", "", ""},
    {"Dell", "S4048-ON", "1.3.6.1.4.1.6027.1.3.23", "Dell Force S-Series by SNMP",
     "Dell Force S-Series by SNMP"},
    {"Hewlett Packard Enterprise", "ProLiant DL380 Gen10", "1.3.6.1.4.1.232.9.4.10",
     "HPE ProLiant DL380 by SNMP", "HPE ProLiant DL380 by SNMP"},
    {"Hewlett Packard Enterprise", "ProLiant BL460c Gen9", "1.3.6.1.4.1.232.9.4.10",
     "HPE ProLiant BL460 by SNMP", "HPE ProLiant BL460 by SNMP"},
    {"Hewlett Packard Enterprise", "ProLiant DL560 Gen10", "1.3.6.1.4.1.232.9.4.10",
     "HP iLO by SNMP", "HP iLO by SNMP"},
    {"NetApp", "FAS2750", "1.3.6.1.4.1.789.2.5", "NetApp FAS3220 by SNMP",
     "NetApp FAS3220 by SNMP"},
    {"Huawei", "S5720-52X-EI-AC", "1.3.6.1.4.1.2011.2.23.374", "Huawei VRP by SNMP",
     "Huawei VRP by SNMP"},
    {"Huawei", "OceanStor 5300 V5", "1.3.6.1.4.1.34774.4", "Huawei OceanStor 5300 V5 by SNMP",
     "Huawei OceanStor 5300 V5 by SNMP"},
    {"Extreme Networks", "X440G2-48p-10G4", "1.3.6.1.4.1.1916.2.280", "Extreme EXOS by SNMP",
     "Extreme EXOS by SNMP"},
    {"MikroTik", "CCR1036-8G-2S+", "1.3.6.1.4.1.14988.1", "Mikrotik by SNMP", "Mikrotik by SNMP"},
    {"Brocade", "G620", "1.3.6.1.4.1.1588.2.1.1.1", "Brocade FC by SNMP", "Brocade FC by SNMP"},
    {"Ruckus", "ICX7150-48P", "1.3.6.1.4.1.1991.1.3.62.2.1", "Brocade_Foundry Stackable by SNMP",
     "Brocade_Foundry Stackable by SNMP"},
    {"Netgear", "GS724Tv4", "1.3.6.1.4.1.4526.100.4.10", "Netgear Fastpath by SNMP",
     "Netgear Fastpath by SNMP"},
    {"D-Link", "DGS-3420-26SC", "1.3.6.1.4.1.171.10.119.2", "D-Link DES_DGS Switch by SNMP",
     "D-Link DES_DGS Switch by SNMP"},
    {"D-Link", "DES-7206", "1.3.6.1.4.1.171.10.97.1", "D-Link DES 7200 by SNMP",
     "D-Link DES 7200 by SNMP"},
    {"TP-Link", "T2600G-28TS", "1.3.6.1.4.1.11863.5.41", "TP-LINK by SNMP", "TP-LINK by SNMP"},
    {"Nokia", "7750 SR-7", "1.3.6.1.4.1.6527.1.3.4", "Alcatel Timetra TiMOS by SNMP",
     "Alcatel Timetra TiMOS by SNMP"},
    {"Ubiquiti", "UAP-AC-PRO", "1.3.6.1.4.1.41112.1.6", "Ubiquiti AirOS by SNMP",
     "Ubiquiti AirOS by SNMP"},
    {"Ubiquiti", "Rocket M5", "1.3.6.1.4.1.10002.1", "Ubiquiti AirOS by SNMP",
     "Ubiquiti AirOS by SNMP"},
    {"IBM", "IMM2", "1.3.6.1.4.1.2.3.51.3", "IBM IMM by SNMP", "IBM IMM by SNMP"},
    {"IBM", "AIX 7.2", "1.3.6.1.4.1.2.3.1.2.1.1.3", "", ""},
    {"Ciena", "3906", "1.3.6.1.4.1.6141.1.96", "Ciena 3906 by SNMP", ""},
    {"Stormshield", "SN310", "1.3.6.1.4.1.11256.2.1", "Stormshield SNS by SNMP", ""},
    {"Fraunhofer FOKUS", "OPNsense", "1.3.6.1.4.1.12325.1.1.2.1.1", "OPNsense by SNMP",
     "OPNsense by SNMP"},
    {"Netgate", "pfSense 2.7", "1.3.6.1.4.1.12325.1.1.2.1.1", "PFSense by SNMP", "PFSense by SNMP"},
    {"Squid", "Squid 5.7", "1.3.6.1.4.1.3495.1", "Squid by SNMP", "Squid by SNMP"},
    {"Supermicro", "X11 BMC", "1.3.6.1.4.1.21317.1", "Supermicro Aten by SNMP",
     "Supermicro Aten by SNMP"},
    {"QTECH", "QSW-4610-28T", "1.3.6.1.4.1.27514.1.1.1.290", "QTech QSW by SNMP",
     "QTech QSW by SNMP"},
    {"Mellanox", "SN2700", "1.3.6.1.4.1.33049.1.4.1", "Mellanox by SNMP", "Mellanox by SNMP"},
    {"iXsystems", "TrueNAS", "1.3.6.1.4.1.50536.3.1", "TrueNAS CORE by SNMP", "TrueNAS by SNMP"},
    {"ZyXEL", "MES3500-24S", "1.3.6.1.4.1.890.1.5.8.55", "ZYXEL MES3500-24S by SNMP",
     "ZYXEL MES3500-24S by SNMP"},
    {"ZyXEL", "GS1920-24HP", "1.3.6.1.4.1.890.1.15", "", ""},
    {"Morningstar", "TriStar MPPT 60", "1.3.6.1.4.1.33333.7", "Morningstar TriStar MPPT by SNMP",
     "Morningstar TriStar MPPT by SNMP"},
    {"QLogic", "12300", "1.3.6.1.4.1.10222.1.1", "Intel_Qlogic Infiniband by SNMP",
     "Intel_Qlogic Infiniband by SNMP"},
    // An enterprise the table does not know: its vendor text names Cisco.
    {"Cisco Systems", "Edge Gateway", "1.3.6.1.4.1.99999.1.7", "", ""},
};

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it. An index into
// it is the first number in the captions of vendorsEstate().
std::span<const VendorKind> vendorKinds() {
  return kVendorKinds;
}

// Writes every row of kVendorKinds once per copy. With copies of 0 or less the document has its
// groups and no nodes.
std::string vendorsEstate(int copies) {
  Estate e;
  e.groups = {{1, "Network", 0}, {2, "Servers", 0}, {3, "Power & storage", 0}};
  int64_t id = 0;
  for (int c = 0; c < copies; ++c) {
    for (size_t k = 0; k < std::size(kVendorKinds); ++k) {
      const VendorKind& v = kVendorKinds[k];
      Node n;
      n.id = ++id;
      // The caption holds row and copy, so a result can be traced back to its row: vk-4-0 is the
      // first copy of kVendorKinds[4].
      n.caption = "vk-" + std::to_string(k) + "-" + std::to_string(c);
      n.ip = "10." + std::to_string(65 + c / 250) + "." + std::to_string(k) + "." +
             std::to_string(c % 250 + 1);
      n.dns = n.caption + ".corp.example";
      n.vendor = v.vendor;
      n.machine = v.machine;
      n.oid = v.oid;
      // Spreads the rows over the three groups above: row 4 gives 1 + 4 % 3 = 2, Servers. The
      // divisor has to match the number of groups.
      n.groups = {int64_t(1 + k % 3)};
      n.props = {{"City", c % 2 ? "Leeds" : "York"}};
      e.nodes.push_back(n);
    }
  }
  return write(e);
}

// Writes each row of kFamilies three times, each copy in another state, so that every device type
// meets each combination of status, address and grouping. Node ids run on through the copies: id =
// copy * 34 + row + 1.
std::string familiesEstate() {
  Estate e;
  e.groups = {{1, "Data centres", 0},    {2, "Leeds DC1", 1}, {3, "York DC2", 1},
              {4, "Network", 0},         {5, "Firewalls", 4}, {6, "Core", 4},
              {7, "Servers", 0},         {8, "Windows", 7},   {9, "Linux", 7},
              {10, "Power & storage", 0}};
  const int copies = 3;
  int64_t id = 0;
  for (int c = 0; c < copies; ++c) {
    for (size_t f = 0; f < std::size(kFamilies); ++f) {
      const Family& fam = kFamilies[f];
      Node n;
      n.id = ++id;
      n.caption = "fam-" + std::to_string(f) + "-" + std::to_string(c);
      n.ip = "10.64." + std::to_string(f) + "." + std::to_string(c + 1);
      n.dns = n.caption + ".corp.example";
      n.vendor = fam.vendor;
      n.machine = fam.machine;
      n.oid = fam.oid;
      n.subtype = fam.subtype;
      // The copies differ in status, groups, address form and whether the
      // document holds interfaces of the node: up, in one group, with
      // interfaces; unmanaged, in two groups, by DNS name; down, in none.
      n.status = c == 1 ? 9 : c == 2 ? 2 : 1;
      // Gives groups 2 to 10, so no first copy sits directly in group 1: row 13 gives 2 + 13 % 9 =
      // 6, Core.
      if (c == 0) n.groups = {int64_t(2 + f % 9)};
      if (c == 1) n.groups = {int64_t(1 + f % 10), 6};
      // Clears the address set above, which leaves the DNS name as the one way to reach the second
      // copies.
      if (c == 1) n.ip = "";
      n.props = {{"City", c % 2 ? "Leeds" : "York"}, {"Owner", "Network Operations"}};
      if (c == 2) n.props.push_back({"Rack", "R0" + std::to_string(f % 10) + "-U12"});
      n.location = c % 2 ? "Leeds DC1 Row 4" : "";
      e.nodes.push_back(n);
      if (c == 0) e.interfaces.push_back({n.id, 1});
    }
  }
  // The node ids are worked out from the loop above. 36 is 34 + 1 + 1, the second copy of row 1
  // (ISR4451), and 22 and 56 are the first two copies of row 21, the APC UPS. The list mixes value
  // types and units, and includes a poller with no nodes, written as null, and one whose target is
  // Interface.
  e.pollers = {
      {"3f2a7c1e-5b8d-4e0a-9c61-2d7f0b1a4e55",
       "ciscoEnvMonTemperatureStatusValue",
       "1.3.6.1.4.1.9.9.13.1.3.1.3",
       "Node",
       "Raw Value",
       "celsius",
       {1, 2, 3, 36}},
      {"8c0d4b9a-1f36-47e2-b5a0-6e93c7d2f810",
       "upsAdvBatteryRunTimeRemaining",
       "1.3.6.1.4.1.318.1.1.1.2.2.3.0",
       "Node",
       "Raw Value",
       "timeticks",
       {22, 56}},
      {"5d7e2a10-8b3c-4f61-a0d9-1c2e3f4a5b6c",
       "ifHCInOctetsTotal",
       "1.3.6.1.4.1.2636.3.1.13.1.5",
       "Node",
       "Counter",
       "bytes",
       {6, 7}},
      {"0b9c8d7e-6f5a-4b3c-8d2e-1f0a9b8c7d6e",
       "cpmCPUTotal5minRev table",
       "1.3.6.1.4.1.9.9.109.1.1.1.1.8",
       "Node",
       "Raw Value",
       "%",
       {1}},
      {"e1d2c3b4-a596-4877-8695-a4b3c2d1e0f9",
       "unassignedPoller",
       "1.3.6.1.4.1.9.9.48.1.1.1.5",
       "Node",
       "Raw Value",
       "",
       {}},
      {"a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",
       "ifAliasWatch",
       "1.3.6.1.2.1.31.1.1.1.18",
       "Interface",
       "Raw Value",
       "",
       {1}},
  };
  return write(e);
}

// Builds an estate of names, addresses and lengths that are awkward for an importer: separators,
// markup, emoji, duplicates, blanks and overlong texts. The caption nodes get ids 1 to 29 in list
// order, followed by the two special nodes 30 and 31.
std::string hostileEstate() {
  Estate e;
  const std::string long300(300, 'x');
  // A path of 300 characters with "/" in it, and a name of 300 without.
  std::string longPath;
  // Ten pieces of 10 characters and eighteen of 11 make 298, where the loop stops. It can never
  // pass 300, since the last piece is added at 289 at most, so the subtraction below cannot wrap
  // round; here it pads with two letters.
  for (int i = 0; longPath.size() < 290; ++i) longPath += "segment-" + std::to_string(i) + "/";
  longPath += std::string(300 - longPath.size(), 'p');
  // Zabbix reads "/" in a group name as nesting, so the slashes at the start, at the end and
  // doubled would give empty levels. The names of 300 characters exceed the 255 it stores. Group 8
  // also has a parent, so its long name comes on top of another name with slashes.
  e.groups = {{1, "Sites/Leeds/DC1", 0},
              {2, longPath, 0},
              {3, "/leading slash", 0},
              {4, "trailing slash/", 0},
              {5, "double//slash", 0},
              {6, "  ", 0},
              {7, "Ümlaut <b>&amp;</b> 🚀", 0},
              {8, std::string(300, 'G'), 1},
              {9, "Orion", 0},
              {10, "=SUM(A1)", 0}};
  struct Caption {
    std::string caption, ip, dns;
  };
  // Order matters, as the position is the node id. The two long captions have 301 characters and
  // differ only in the last, so any shorter cut makes them equal. "dup_7" is what the second
  // "dup", node 7, would be called if its id were appended. Hosts and templates share one set of
  // technical names in Zabbix, hence captions that are template names. A leading =, -, + or @
  // starts a formula in spreadsheets.
  const Caption captions[] = {
      {"core/sw/01", "10.99.0.1", ""},
      {"<script>alert(1)</script>", "10.99.0.2", ""},
      {"edge 🚀 router", "10.99.0.3", ""},
      {"x" + long300, "10.99.0.4", ""},
      {long300 + "y", "10.99.0.5", ""},
      {"dup", "10.99.0.6", ""},
      {"dup", "10.99.0.7", ""},
      {"DUP", "10.99.0.8", ""},
      {"Zabbix server", "10.99.0.9", ""},
      {"Linux by SNMP", "10.99.0.10", ""},
      {"Cisco IOS by SNMP", "10.99.0.11", ""},
      {"", "10.99.0.12", ""},
      {"", "10.99.0.13", ""},
      {"   padded   ", "10.99.0.14", ""},
      {"=HYPERLINK(\"http://x\")", "10.99.0.15", ""},
      {"-1+1", "10.99.0.16", ""},
      {"@sum", "10.99.0.17", ""},
      {"+44 20 7946 0000", "10.99.0.18", ""},
      {"comma, \"quote\"\nnew line", "10.99.0.19", ""},
      {"ipv6-node", "2001:db8::10", ""},
      {"ipv6-full", "2001:0db8:0000:0000:0000:ff00:0042:8329", ""},
      {"dns-only", "", "dns-only.corp.example"},
      {"no-address", "", ""},
      {"bad-address", "999.1.1.1", "bad-address.corp.example"},
      {"bad-address-no-dns", "not an ip", ""},
      {"tab\there", "10.99.0.20", ""},
      {"ä ö ü ß", "10.99.0.21", ""},
      {"node-25", "10.99.0.22", ""},
      {"dup_7", "10.99.0.23", ""},
  };
  int64_t id = 0;
  for (const auto& c : captions) {
    Node n;
    n.id = ++id;
    n.caption = c.caption;
    n.ip = c.ip;
    n.dns = c.dns;
    n.vendor = "net-snmp";
    n.machine = "Linux";
    n.oid = "1.3.6.1.4.1.8072.3.2.10";
    n.groups = {int64_t(1 + id % 10)};
    // Every fourth node replaces its single group with all ten, so each odd group name is also met
    // on nodes with many groups. Of the others, node 3 for example is in group 4.
    if (id % 4 == 0) n.groups = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    n.props = {{"Owner", "Network Operations"}};
    e.nodes.push_back(n);
  }
  // Long and odd values where a field has a limit.
  Node big;
  // Takes id 30, after the captions. This node has no group, and its OID is a Cisco one while its
  // vendor text is 200 letters, so the two do not support each other.
  big.id = ++id;
  big.caption = "long-values";
  big.ip = "10.99.1.1";
  big.vendor = std::string(200, 'V');
  big.machine = std::string(200, 'M');
  big.oid = "1.3.6.1.4.1.9.1.2494";
  big.location = std::string(400, 'L');
  big.props = {{"Notes", std::string(3000, 'n')},
               {std::string(300, 'K'), "value of a long name"},
               {"Empty", ""},
               {"Formula", "=1+2"},
               {"Emoji 🚀", "🚀🚀🚀"},
               {"Quote\"Back\\slash", "<tag attr=\"v\">&</tag>"}};
  e.nodes.push_back(big);
  Node poller;
  poller.id = ++id;
  poller.caption = "poller-target";
  poller.ip = "10.99.1.2";
  poller.vendor = "Cisco";
  poller.machine = "Catalyst 9300-48P";
  poller.oid = "1.3.6.1.4.1.9.1.2494";
  e.nodes.push_back(poller);
  // Uses poller.id, so it has to come after that node got its number. The first poller is also
  // assigned to node 1, whose OID is of another vendor than the Cisco OID polled.
  e.pollers = {
      {"11111111-2222-4333-8444-555555555555",
       "weird/name <b> 🚀",
       "1.3.6.1.4.1.9.9.13.1.3.1.3",
       "Node",
       "Raw Value",
       "celsius",
       {poller.id, 1}},
      {"66666666-7777-4888-9999-aaaaaaaaaaaa",
       long300,
       "1.3.6.1.4.1.9.9.13.1.3.1.4",
       "Node",
       "Counter",
       "",
       {poller.id}},
  };
  return write(e);
}

// Builds an estate whose texts Zabbix could read as macros, or which hold control characters,
// placed in each field that can carry free text. Ids 1 to 11 are the macro nodes, and the single
// cases follow as 12 to 17.
std::string hostileTextsEstate() {
  Estate e;
  e.groups = {{1, "Lab", 0}};
  // Every macro form of Zabbix 6.0 and 7.0, and texts that only look alike.
  const std::string macros[] = {
      "{$SNMP_COMMUNITY}",
      "{$SNMP_COMMUNITY:\"ctx\"}",
      "{HOST.HOST}",
      "{HOST.NAME1}",
      "{INVENTORY.SERIALNO.A}",
      "{?last(/Zabbix server/agent.version)}",
      "{#IFNAME}",
      "{{HOST.NAME}.regsub(\"(.*)\",\"\\1\")}",
      "{{$SNMP_COMMUNITY}.regsub(\"(.*)\",\"\\1\")}",
      "{{#IFNAME}.lowercase()}",
      "x{$SNMP_COMMUNITY}y{",
  };
  // Returns a plain, valid Linux node by value, so each case below changes only the fields it is
  // about. The id is also the last octet of the address, which limits this estate to 255 nodes.
  auto node = [&](int64_t id, std::string caption) {
    Node n;
    n.id = id;
    n.caption = std::move(caption);
    n.ip = "10.98.0." + std::to_string(id);
    n.vendor = "net-snmp";
    n.machine = "Linux";
    n.oid = "1.3.6.1.4.1.8072.3.2.10";
    n.groups = {1};
    return n;
  };
  int64_t id = 0;
  for (const auto& m : macros) {
    ++id;
    Node n = node(id, "macro-" + std::to_string(id));
    // A macro as a custom property's value, its name, the vendor, the
    // machine type, the sysObjectID, the location and the NCM record.
    n.props = {{"Owner", m}, {m, "name"}, {"City", "Leeds"}};
    n.vendor = m;
    n.machine = "Linux " + m;
    n.oid = "1.3.6.1.4.1.8072.3.2.10" + m;
    n.location = "Row 4 " + m;
    // Filling these three gives the node a device_inventory record; no other node built by these
    // functions has one.
    n.model = m;
    n.serial = "FOC" + m;
    n.os = m;
    e.nodes.push_back(n);
  }
  // A visible name, where Zabbix expands no macro, keeps its '{'.
  e.nodes.push_back(node(++id, "lab {$SNMP_COMMUNITY}"));
  // Captions with control characters: Zabbix cuts at a NUL, so these two
  // would be one visible name "dup".
  e.nodes.push_back(node(++id, std::string("dup\0a", 5)));
  // The length is passed because the constructor from a plain literal would stop at the NUL and
  // drop the letter that tells the two captions apart.
  e.nodes.push_back(node(++id, std::string("dup\0b", 5)));
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, \x07 would swallow the "e" of "esc".
  e.nodes.push_back(node(++id,
                         "bell\x07"
                         "esc\x1b"
                         "[31mdel\x7f"));
  {
    Node n = node(++id, "control-texts");
    // The lengths count the NUL: "Owner", NUL and "x" are 7 characters. A wrong count would cut
    // the text or read past the literal.
    n.props = {{std::string("Owner\0x", 7), std::string("net\0ops", 7)},
               {"Bell",
                "a\x07"
                "b"},
               {"Lines", "one\ntwo\tthree\r"}};
    n.location = "Row\x01 4\x7f";
    e.nodes.push_back(n);
  }
  // Custom properties named as tarnwick's own tags: the same value adds
  // nothing, another is renamed; a name in other letters is another tag.
  {
    Node n = node(++id, "own-tags");
    n.status = 1;
    // This node is number 17 with vendor net-snmp, so 999 and "Other Inc" differ from its own
    // values, whereas SNMP equals its default poll method. Status 1 likewise contradicts the
    // "true" for orion.unmanaged.
    n.props = {{"orion.node_id", "999"},      {"orion.unmanaged", "true"},
               {"orion.vendor", "Other Inc"}, {"orion.poll_method", "SNMP"},
               {"orion.site", "Leeds"},       {"Orion.Vendor", "Other Inc"}};
    e.nodes.push_back(n);
  }
  // Pollers 1 and 2 put macros into name and unit. In the second name 13 characters of macro, the
  // NUL and "nul" make the 17 passed as length.
  e.pollers = {
      {"11111111-2222-4333-8444-555555555555",
       "temp {$SNMP_COMMUNITY}",
       "1.3.6.1.4.1.9.9.13.1.3.1.3",
       "Node",
       "Gauge",
       "{$UNIT}{#U}",
       {1, 2}},
      {"22222222-3333-4444-8555-666666666666",
       std::string("{?last(/a/b)}\0nul", 17),
       "1.3.6.1.4.1.9.9.13.1.3.1.4",
       "Node",
       "Counter",
       "",
       {1}},
  };
  return write(e);
}

// Builds an estate of any size from seven device types and 50 groups, with every value computed
// from the node number, so a given node looks the same whatever the total. Zero or fewer nodes
// leave just the groups.
std::string largeEstate(int nodes) {
  Estate e;
  // The nesting is in the names alone, as every parent is 0. Subtracting 1 first puts ten sites in
  // each region: site 10 is in Region 0, site 11 in Region 1.
  for (int g = 1; g <= 50; ++g)
    e.groups.push_back(
        {g, "Region " + std::to_string((g - 1) / 10) + "/Site " + std::to_string(g), 0});
  // Picked by row: Catalyst, MX204, PA-3220, Windows and Linux by SNMP, Windows by WMI, and a bare
  // ICMP node without vendor or OID. Counting starts at 1, so node 1 is the MX204 and node 7 the
  // first Catalyst.
  const Family* families[] = {&kFamilies[0],  &kFamilies[5],  &kFamilies[13], &kFamilies[17],
                              &kFamilies[18], &kFamilies[28], &kFamilies[32]};
  for (int i = 1; i <= nodes; ++i) {
    const Family& fam = *families[i % std::size(families)];
    Node n;
    n.id = i;
    char name[32];
    // Padding to six digits makes names sort in node order up to 999999. Even a ten-digit number
    // needs just 29 bytes with the final NUL, so the buffer is large enough for any int counted
    // here.
    std::snprintf(name, sizeof name, "node-%06d.corp.example", i);
    n.caption = name;
    // The lower 24 bits of the number become the last three octets: node 300 is 10.0.1.44.
    // Addresses are therefore distinct up to node 16777215.
    n.ip = "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." +
           std::to_string(i & 255);
    n.vendor = fam.vendor;
    n.machine = fam.machine;
    n.oid = fam.oid;
    n.subtype = fam.subtype;
    // Every fiftieth node is unmanaged. The group formula below sends those same numbers to group
    // 1 and no others, so Region 0/Site 1 holds exactly the unmanaged nodes.
    n.status = i % 50 == 0 ? 9 : 1;
    n.groups = {int64_t(1 + i % 50)};
    n.props = {{"City", i % 2 ? "Leeds" : "York"}};
    e.nodes.push_back(n);
  }
  return write(e);
}

// Turns (caption, address) pairs into Linux nodes polled by SNMP, numbered from 1 in the order
// given. The address goes into the IP field unchecked and dns stays empty, so a host name passed
// here would not be treated as a DNS name. An empty list gives a document with one group and no
// nodes.
std::string snmpHostsEstate(const std::vector<std::pair<std::string, std::string>>& hosts) {
  Estate e;
  e.groups = {{1, "Test hosts", 0}};
  int64_t id = 0;
  for (const auto& [caption, address] : hosts) {
    Node n;
    n.id = ++id;
    n.caption = caption;
    n.ip = address;
    n.vendor = "net-snmp";
    n.machine = "Linux";
    n.oid = "1.3.6.1.4.1.8072.3.2.10";
    n.groups = {1};
    e.nodes.push_back(n);
  }
  return write(e);
}

}  // namespace support
