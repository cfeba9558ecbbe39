#include "zabbix/families.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace zabbix {
namespace {

using enum InterfaceKind;

// The families. A template that already polls icmpping must not get
// "ICMP Ping" beside it: 7.0 refuses the import, 6.0 doubles the items.
constexpr Family kCiscoIOS{"Cisco IOS", Snmp, "Cisco IOS by SNMP", "Cisco IOS by SNMP", false,
                           false,       ""};
constexpr Family kCiscoNexus{"Cisco Nexus",
                             Snmp,
                             "Cisco Nexus 9000 Series by SNMP",
                             "Cisco Nexus 9000 Series by SNMP",
                             false,
                             false,
                             ""};
constexpr Family kCiscoASA{"Cisco ASA", Snmp, "Cisco ASAv by SNMP", "Cisco ASAv by SNMP", true,
                           true,        ""};
constexpr Family kCiscoUCS{"Cisco UCS", Snmp, "Cisco UCS by SNMP", "Cisco UCS by SNMP", false,
                           false,       ""};
constexpr Family kJuniper{"Juniper", Snmp, "Juniper by SNMP", "Juniper by SNMP", false, false, ""};
constexpr Family kJuniperMX{"Juniper MX", Snmp, "Juniper MX by SNMP", "Juniper by SNMP", false,
                            false,        ""};
constexpr Family kArista{"Arista", Snmp, "Arista by SNMP", "Arista by SNMP", false, false, ""};
constexpr Family kHPSwitch{
    "HP switch", Snmp, "HP Enterprise Switch by SNMP", "HP Enterprise Switch by SNMP", false,
    false,       ""};
constexpr Family kComware{"HP Comware / H3C",
                          Snmp,
                          "HP Comware HH3C by SNMP",
                          "HP Comware HH3C by SNMP",
                          false,
                          false,
                          ""};
constexpr Family kArubaCX{"Aruba CX",
                          Snmp,
                          "Aruba CX 8300s by SNMP",
                          "",
                          false,
                          false,
                          "Aruba CX 8300s by SNMP in Zabbix 7.0, or a template of your own"};
constexpr Family kArubaWireless{
    "Aruba wireless",
    Snmp,
    "",
    "",
    false,
    false,
    "no stock template: a community template for Aruba controllers and access points, or one of "
    "your own (AP metrics come from the controller)"};
constexpr Family kPaloAlto{
    "Palo Alto",
    Snmp,
    "",
    "",
    false,
    false,
    "no stock template: a community PAN-OS SNMP template, or one of your own"};
constexpr Family kFortiGate{"FortiGate",
                            Snmp,
                            "FortiGate by SNMP",
                            "",
                            false,
                            false,
                            "FortiGate by SNMP in Zabbix 7.0, or a community template"};
constexpr Family kCheckPoint{"Check Point",
                             Snmp,
                             "Check Point Next Generation Firewall by SNMP",
                             "",
                             false,
                             false,
                             "Check Point Next Generation Firewall by SNMP in Zabbix 7.0, or a "
                             "community template"};
constexpr Family kF5{"F5 BIG-IP", Snmp, "F5 Big-IP by SNMP", "F5 Big-IP by SNMP", true, true, ""};
constexpr Family kWindowsSnmp{"Windows", Snmp, "Windows by SNMP", "Windows by SNMP", false,
                              false,     ""};
constexpr Family kLinuxSnmp{"Linux", Snmp, "Linux by SNMP", "Linux by SNMP", false, false, ""};
constexpr Family kVMware{
    "VMware",
    Snmp,
    "",
    "",
    false,
    false,
    "the VMware template on one host for the vCenter (macros {$VMWARE.URL}, {$VMWARE.USERNAME}, "
    "{$VMWARE.PASSWORD}); it discovers the ESXi hosts and their guests"};
constexpr Family kAPC{"APC UPS", Snmp, "APC UPS by SNMP", "APC UPS by SNMP", true, true, ""};
constexpr Family kIDRAC{"Dell iDRAC", Snmp, "Dell iDRAC by SNMP", "Dell iDRAC by SNMP", true,
                        false,        ""};
constexpr Family kDellNetworking{"Dell networking",
                                 Snmp,
                                 "Dell Force S-Series by SNMP",
                                 "Dell Force S-Series by SNMP",
                                 false,
                                 false,
                                 ""};
constexpr Family kILO{
    "HPE server (iLO)", Snmp, "HP iLO by SNMP", "HP iLO by SNMP", false, false, ""};
constexpr Family kNetApp{"NetApp", Snmp, "NetApp FAS3220 by SNMP", "NetApp FAS3220 by SNMP", false,
                         false,    ""};
constexpr Family kWindowsAgent{
    "Windows", Agent, "Windows by Zabbix agent", "Windows by Zabbix agent", true, true, ""};
constexpr Family kLinuxAgent{"Linux", Agent, "Linux by Zabbix agent", "Linux by Zabbix agent", true,
                             true,    ""};

// The table. Rows of one enterprise go from the most specific to the least.
constexpr FamilyMatch kTable[] = {
    // sysObjectID enterprises and prefixes (1.3.6.1.4.1.N).
    {"1.3.6.1.4.1.9", "", "nexus", "", &kCiscoNexus},
    {"1.3.6.1.4.1.9", "", "asa", "", &kCiscoASA},
    {"1.3.6.1.4.1.9", "", "asav", "", &kCiscoASA},
    {"1.3.6.1.4.1.9", "", "ucs", "", &kCiscoUCS},
    {"1.3.6.1.4.1.9", "", "", "", &kCiscoIOS},
    {"1.3.6.1.4.1.2636", "", "mx", "", &kJuniperMX},
    {"1.3.6.1.4.1.2636", "", "", "", &kJuniper},
    {"1.3.6.1.4.1.30065", "", "", "", &kArista},
    {"1.3.6.1.4.1.11.2.3.7.11", "", "", "", &kHPSwitch},
    {"1.3.6.1.4.1.25506", "", "", "", &kComware},
    {"1.3.6.1.4.1.47196", "", "", "", &kArubaCX},
    {"1.3.6.1.4.1.14823", "", "", "", &kArubaWireless},
    {"1.3.6.1.4.1.25461", "", "", "", &kPaloAlto},
    {"1.3.6.1.4.1.12356", "", "", "", &kFortiGate},
    {"1.3.6.1.4.1.2620", "", "", "", &kCheckPoint},
    {"1.3.6.1.4.1.3375", "", "", "", &kF5},
    {"1.3.6.1.4.1.311", "", "", "", &kWindowsSnmp},
    {"1.3.6.1.4.1.8072", "", "", "", &kLinuxSnmp},
    {"1.3.6.1.4.1.2021", "", "", "", &kLinuxSnmp},
    {"1.3.6.1.4.1.6876", "", "", "", &kVMware},
    {"1.3.6.1.4.1.318", "", "", "", &kAPC},
    {"1.3.6.1.4.1.674.10892", "", "", "", &kIDRAC},
    {"1.3.6.1.4.1.6027", "", "", "", &kDellNetworking},
    {"1.3.6.1.4.1.232", "", "", "", &kILO},
    {"1.3.6.1.4.1.789", "", "", "", &kNetApp},
    // Machine type and vendor texts, for nodes without a known sysObjectID.
    {"", "cisco", "nexus", "", &kCiscoNexus},
    {"", "cisco", "asa", "", &kCiscoASA},
    {"", "cisco", "asav", "", &kCiscoASA},
    {"", "cisco", "ucs", "", &kCiscoUCS},
    {"", "cisco", "", "", &kCiscoIOS},
    {"", "juniper", "mx", "", &kJuniperMX},
    {"", "juniper", "", "", &kJuniper},
    {"", "arista", "", "", &kArista},
    {"", "h3c", "", "", &kComware},
    {"", "", "comware", "", &kComware},
    {"", "aruba", "cx", "", &kArubaCX},
    {"", "aruba", "", "", &kArubaWireless},
    {"", "palo alto", "", "", &kPaloAlto},
    {"", "", "pan-os", "", &kPaloAlto},
    {"", "fortinet", "", "", &kFortiGate},
    {"", "", "fortigate", "", &kFortiGate},
    {"", "check point", "", "", &kCheckPoint},
    {"", "f5", "", "", &kF5},
    {"", "", "big-ip", "", &kF5},
    {"", "vmware", "", "", &kVMware},
    {"", "", "esxi", "", &kVMware},
    {"", "apc", "", "", &kAPC},
    {"", "american power conversion", "", "", &kAPC},
    {"", "", "smart-ups", "", &kAPC},
    {"", "", "idrac", "", &kIDRAC},
    {"", "", "proliant", "", &kILO},
    {"", "", "ilo", "", &kILO},
    {"", "netapp", "", "", &kNetApp},
    {"", "", "procurve", "", &kHPSwitch},
    {"", "", "windows", "", &kWindowsSnmp},
    {"", "", "windows", "", &kWindowsAgent},
    {"", "windows", "", "", &kWindowsSnmp},
    {"", "windows", "", "", &kWindowsAgent},
    {"", "microsoft", "", "", &kWindowsSnmp},
    {"", "microsoft", "", "", &kWindowsAgent},
    {"", "", "linux", "", &kLinuxSnmp},
    {"", "", "linux", "", &kLinuxAgent},
    {"", "net-snmp", "", "", &kLinuxSnmp},
    {"", "linux", "", "", &kLinuxSnmp},
    {"", "linux", "", "", &kLinuxAgent},
    // Poll methods: WMI polls Windows only.
    {"", "", "", "wmi", &kWindowsAgent},
};

constexpr const Family* kFamilies[] = {
    &kCiscoIOS,       &kCiscoNexus, &kCiscoASA,  &kCiscoUCS,     &kJuniper,
    &kJuniperMX,      &kArista,     &kHPSwitch,  &kComware,      &kArubaCX,
    &kArubaWireless,  &kPaloAlto,   &kFortiGate, &kCheckPoint,   &kF5,
    &kWindowsSnmp,    &kLinuxSnmp,  &kVMware,    &kAPC,          &kIDRAC,
    &kDellNetworking, &kILO,        &kNetApp,    &kWindowsAgent, &kLinuxAgent,
};

constexpr VersionRules kVersionRules[] = {
    {Version::V70, true, true},
    {Version::V60, false, false},
};

bool letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view dropDot(std::string_view s) {
  return s.starts_with('.') ? s.substr(1) : s;
}

}  // namespace

std::string_view versionText(Version v) {
  return v == Version::V70 ? "7.0" : "6.0";
}

const VersionRules& versionRules(Version v) {
  for (const VersionRules& r : kVersionRules) {
    if (r.version == v) return r;
  }
  return kVersionRules[0];
}

bool oidText(std::string_view s) {
  if (s.starts_with('.')) s.remove_prefix(1);
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      if (s[i + 1] == '.') return false;
    } else if (s[i] < '0' || s[i] > '9') {
      return false;
    }
  }
  return true;
}

bool oidUnder(std::string_view oid, std::string_view prefix) {
  oid = dropDot(oid);
  prefix = dropDot(prefix);
  if (prefix.empty() || !oid.starts_with(prefix)) return false;
  return oid.size() == prefix.size() || oid[prefix.size()] == '.';
}

bool hasWord(std::string_view text, std::string_view word) {
  if (word.empty() || text.size() < word.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (!base::asciiEqualFold(text.substr(i, word.size()), word)) continue;
    if (i > 0 && letter(text[i - 1]) && letter(word.front())) continue;
    size_t end = i + word.size();
    if (end < text.size() && letter(text[end]) && letter(word.back())) continue;
    return true;
  }
  return false;
}

std::span<const FamilyMatch> familyTable() {
  return kTable;
}

bool matches(const FamilyMatch& m, const NodeSignals& node) {
  if (!m.oid.empty() && !oidUnder(node.sysObjectID, m.oid)) return false;
  if (!m.vendor.empty() && !hasWord(node.vendor, m.vendor)) return false;
  if (!m.machine.empty() && !hasWord(node.machineType, m.machine)) return false;
  if (!m.poll.empty() && !base::asciiEqualFold(node.pollMethod, m.poll)) return false;
  return true;
}

const Family* findFamily(const NodeSignals& node, InterfaceKind iface) {
  for (const auto& m : kTable) {
    if (m.family->iface == iface && matches(m, node)) return m.family;
  }
  return nullptr;
}

std::string_view templateOf(const Family& f, Version v) {
  return v == Version::V70 ? f.template70 : f.template60;
}

bool addsPing(const Family& f, Version v) {
  return v == Version::V70 ? f.ping70 : f.ping60;
}

bool pingsItself(std::string_view name, Version v) {
  // Both fallbacks poll icmpping (and icmppingloss, icmppingsec) themselves.
  if (base::asciiEqualFold(name, kNetworkFallback) || base::asciiEqualFold(name, kGenericFallback))
    return true;
  for (const Family* f : kFamilies) {
    if (!templateOf(*f, v).empty() && !addsPing(*f, v) &&
        base::asciiEqualFold(templateOf(*f, v), name))
      return true;
  }
  return false;
}

std::vector<std::string> templateNames(Version v) {
  std::vector<std::string> names = {std::string(kPingTemplate), std::string(kNetworkFallback),
                                    std::string(kGenericFallback)};
  for (const Family* f : kFamilies) {
    if (!templateOf(*f, v).empty()) names.emplace_back(templateOf(*f, v));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace zabbix
