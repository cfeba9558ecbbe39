// Node addresses as a Zabbix interface takes them: an IP address that Zabbix
// validates as one, or a DNS name its frontend accepts in the chosen version.
// The rules follow the frontend's own validators (CIPv4Parser, CIPv6Parser,
// CDnsParser in 7.0; the DNS pattern of CHostInterface in 6.0): an import
// file with one address Zabbix refuses is refused whole.
#pragma once

#include <string>
#include <string_view>

#include "zabbix/families.hpp"

namespace zabbix {

// True for a dotted IPv4 address: four decimal parts of 0 to 255, without
// leading zeros.
bool ipv4(std::string_view s);

// True for an IPv6 address in text form (RFC 4291 section 2.2: eight groups
// of one to four hex digits, one "::" for a run of zero groups, an IPv4 tail),
// without a zone index or brackets.
bool ipv6(std::string_view s);

// True when Zabbix takes `s`, an address ipv6() takes, as it is. Its parser
// refuses a "::" at either end that stands for a single group
// ("1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8", "::2:3:4:5:6:1.2.3.4"), in 6.0 and
// 7.0 alike.
bool zabbixIpv6(std::string_view s);

// `s`, an address ipv6() takes, with the zero groups its "::" stands for
// written out ("1:2:3:4:5:6:7::" gives "1:2:3:4:5:6:7:0", the form RFC 5952
// section 4.2.2 prescribes for a single zero group); `s` itself without "::".
std::string fullIpv6(std::string_view s);

// Why Zabbix `v` refuses `s` as an interface's DNS name ("an empty label",
// ...); empty when it takes it. Both versions take 1 to 255 ASCII letters,
// digits, '.', '-' and '_' (tarnwick also refuses a name of digits and dots
// only: an IPv4 address gone wrong); 7.0 also wants the name to start with a
// letter or digit and has no empty label (a single '.' may end it).
std::string_view dnsNameFault(std::string_view s, Version v);

// True when Zabbix `v` takes `s` as an interface's DNS name.
bool dnsName(std::string_view s, Version v);

// The address as written in the mapping: an IPv6 address in brackets.
std::string addressForm(std::string_view address);

}  // namespace zabbix
