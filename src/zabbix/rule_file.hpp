// A site's own template rules (--zabbix-templates FILE), tried before the
// built-in family table, so that a mapping can be corrected without a new
// build.
//
// One rule a line, its fields separated by tabs:
//
//   KIND <tab> PATTERN <tab> INTERFACE <tab> TEMPLATE [<tab> TEMPLATE ...]
//
// KIND is "oid" (PATTERN is a sysObjectID prefix such as 1.3.6.1.4.1.25461:
// the node's sysObjectID equals it or continues it after a dot), "machine" or
// "vendor" (PATTERN is a word or words found in the node's machine type or
// vendor, without regard to ASCII case and not inside a longer word), or
// "poll" (PATTERN is the poll method: snmp, icmp, wmi or agent). INTERFACE is
// "snmp" or "agent": the rule applies to nodes that get that interface (SNMP
// nodes get an SNMP interface; WMI, agent and ICMP nodes an agent one). The
// TEMPLATEs are technical template names, linked as written: the templates
// must exist in Zabbix before the import, and "ICMP Ping" is added only when
// listed. Blank lines and lines whose first non-blank character is '#' are
// comments; fields may have spaces around them. The first matching rule wins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "zabbix/families.hpp"
#include "zabbix/poll_method.hpp"

namespace zabbix {

struct Rule {
  enum class Kind { Oid, Machine, Vendor, Poll };
  Kind kind = Kind::Oid;
  std::string pattern;                 // a Poll rule's: the method's name (pollMethodName)
  PollMethod poll = PollMethod::Snmp;  // a Poll rule's method
  InterfaceKind iface = InterfaceKind::Snmp;
  std::vector<std::string> templates;
  size_t line = 0;  // in the file, from 1
};

// The rules in `text`; `file` names the file in errors, which are one line:
// "FILE:LINE: why".
base::Result<std::vector<Rule>> parseRules(std::string_view text, std::string_view file);

// Reads and parses the rule file at `path` (a regular file of at most 1 MiB).
base::Result<std::vector<Rule>> readRules(const std::string& path);

bool matches(const Rule& r, const NodeSignals& node);

}  // namespace zabbix
