// Node addresses as a Zabbix interface takes them: an IP address that Zabbix
// validates as one, or a DNS name of the characters it allows.
#pragma once

#include <string>
#include <string_view>

namespace zabbix {

// True for a dotted IPv4 address: four decimal parts of 0 to 255, without
// leading zeros.
bool ipv4(std::string_view s);

// True for an IPv6 address in text form (RFC 4291 section 2.2: eight groups
// of one to four hex digits, one "::" for a run of zero groups, an IPv4 tail),
// without a zone index or brackets.
bool ipv6(std::string_view s);

// True for a DNS name a Zabbix interface takes: 1 to 255 ASCII letters,
// digits, '.', '-' and '_', not only digits and dots.
bool dnsName(std::string_view s);

// The address as written in the mapping: an IPv6 address in brackets.
std::string addressForm(std::string_view address);

}  // namespace zabbix
