// Estate documents made for the Zabbix import tests, as JSON text in the
// document's own form (samples/estate-document.json): deterministic, built in
// memory.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace support {

// A few hundred nodes covering every family the mapping tells apart (the
// sysObjectID enterprises, Cisco's machine types, HP's switches, Dell's iDRAC),
// every poll method (SNMP, WMI, Agent, ICMP), unmanaged and down nodes, nested
// groups and nodes in none, custom properties and custom pollers (scalar node
// pollers, a counter, a table poller and one assigned to nobody).
std::string familiesEstate();

// Names and addresses that a careless mapping would get wrong: captions with
// "/", "<", emoji, 300 characters, duplicates, "Zabbix server", a stock
// template's name, formula starts, empty; group names with "/" and 300
// characters; IPv6, DNS-only, address-less and unparsable addresses; long custom
// property values, locations and machine types.
std::string hostileEstate();

// One kind of device of the many-vendor estate, and the stock template its
// family has in Zabbix 7.0 and 6.0 ("" where the family has none there: the
// generic fallback is then right).
struct VendorKind {
  const char* vendor;
  const char* machine;
  const char* oid;
  const char* template70;
  const char* template60;
};

// About seventy kinds of SNMP devices of some forty vendors, as the Orion of a
// large mixed estate describes them: the families of the stock templates and
// their sub-families, and devices of known enterprises without a template.
std::span<const VendorKind> vendorKinds();

// `copies` SNMP nodes of every vendor kind, in a few groups; the node of kind
// k, copy c is captioned "vk-K-C".
std::string vendorsEstate(int copies);

// Texts Zabbix would read as macros or cut: every macro form as a custom
// property's value and name, vendor, machine type, sysObjectID, location, NCM
// record, custom poller name and unit; captions and texts with NUL and other
// control characters; a caption with a macro; custom properties named as
// tarnwick's own tags.
std::string hostileTextsEstate();

// `nodes` plain nodes of a handful of families in 50 groups, for the volume case.
std::string largeEstate(int nodes);

// One SNMP node per (caption, address): net-snmp on Linux, as Orion describes
// a host running snmpd, for the cases polled by a real server.
std::string snmpHostsEstate(const std::vector<std::pair<std::string, std::string>>& hosts);

}  // namespace support
