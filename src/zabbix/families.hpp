// The device families and the stock templates each gets in Zabbix 6.0 and
// 7.0: one table, read in order, the first matching row wins.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zabbix/poll_method.hpp"
#include "zabbix/version.hpp"

namespace zabbix {

// The interface a host gets, which decides the templates it may carry: an
// SNMP template needs an SNMP interface, an agent template an agent one.
enum class InterfaceKind { Snmp, Agent };

// What a node is matched on: its sysObjectID, vendor and machine type texts
// and poll method (Orion's object subtype).
struct NodeSignals {
  std::string_view sysObjectID;
  std::string_view vendor;
  std::string_view machineType;
  std::string_view pollMethod;
};

// True when `oid` is `prefix` or starts with `prefix` followed by '.'; a
// leading '.' of either is ignored.
bool oidUnder(std::string_view oid, std::string_view prefix);

// True when `s` is a dotted OID: decimal numbers joined by single dots, with
// one optional leading dot ("1.3.6.1.4.1.9", ".1.3.6").
bool oidText(std::string_view s);

// The enterprise number N of a sysObjectID 1.3.6.1.4.1.N... ("9" of
// "1.3.6.1.4.1.9.1.2494"); empty when `sysObjectID` is no OID under it.
std::string_view enterpriseOf(std::string_view sysObjectID);

// True when `word` occurs in `text` without regard to ASCII letter case, with
// no ASCII letter just before or after it ("asa" in "Cisco ASA 5516-X", not in
// "Masai").
bool hasWord(std::string_view text, std::string_view word);

// A device family and its templates.
// A family's stock template in one version.
struct StockTemplate {
  std::string_view name = {};  // empty: no stock template in this version
  bool addsPing = false;       // the template has no icmpping items: add "ICMP Ping"
};

// A device family and its templates, one per version (indexed by index(v)).
struct Family {
  std::string_view name;
  InterfaceKind iface;
  StockTemplate templates[kVersionCount] = {};
  std::string_view instead = {};  // what to use when the chosen version has no template
};

// One row of the table: every condition that is not empty must hold.
struct FamilyMatch {
  std::string_view oid = {};            // the sysObjectID is under this prefix
  std::string_view vendor = {};         // a word of the vendor text
  std::string_view machine = {};        // a word of the machine type
  std::optional<PollMethod> poll = {};  // the poll method
  const Family* family = nullptr;
};

// The built-in table: sysObjectID enterprises and prefixes first, then
// machine type and vendor texts, then poll methods. Every sysObjectID row
// comes before every text row.
std::span<const FamilyMatch> familyTable();

bool matches(const FamilyMatch& m, const NodeSignals& node);

// The first row that matches `node` and whose family has interface `iface`;
// null when none does. For an SNMP node whose sysObjectID names an enterprise
// (enterpriseOf) only the sysObjectID rows count: an enterprise without a row
// gets no family, whatever its vendor and machine type texts say.
const Family* findFamily(const NodeSignals& node, InterfaceKind iface);

// The stock template of `f` in `v`; empty when there is none.
std::string_view templateOf(const Family& f, Version v);
bool addsPing(const Family& f, Version v);

// What a VMware node is, as its fields tell: an ESXi host (sysObjectID under
// 1.3.6.1.4.1.6876.4.1, VMware's vmwESX, or "ESX"/"ESXi" in the machine
// type), a vCenter (under 1.3.6.1.4.1.6876.4.3, vmwVC, or "vCenter"/"VCSA" in
// the machine type), or neither.
enum class VMwareRole { None, Esxi, VCenter };
VMwareRole vmwareRole(const NodeSignals& node);

// The names every mapping uses beside the table's.
inline constexpr std::string_view kPingTemplate = "ICMP Ping";
inline constexpr std::string_view kNetworkFallback = "Network Generic Device by SNMP";
inline constexpr std::string_view kGenericFallback = "Generic by SNMP";

// True when `name` is one of the mapping's stock templates of `v` (a
// family's or a fallback) that polls icmpping itself, so that "ICMP Ping"
// beside it has items of the same keys. Names compare without regard to ASCII
// case.
bool pingsItself(std::string_view name, Version v);

// Every stock template name the mapping can put on a host in `v`.
std::vector<std::string> templateNames(Version v);

}  // namespace zabbix
