// Names Zabbix takes: technical host names, visible names, host group paths
// and the stock template names a host must not take; and cutting a text to a
// number of characters on a UTF-8 boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zabbix {

// The longest technical host name and visible name Zabbix takes, in characters.
inline constexpr size_t kHostNameMax = 128;
// The longest host group name, tag name or tag value, in characters.
inline constexpr size_t kGroupNameMax = 255;
inline constexpr size_t kTagMax = 255;

// True when Zabbix takes `caption` as a technical host name unchanged: not
// empty, at most 128 characters, only ASCII letters and digits, space, '.',
// '-' and '_', and no space first or last.
bool hostNameOk(std::string_view caption);

// The technical host name `caption` becomes: every other character (a whole
// UTF-8 sequence, or a byte that is not valid UTF-8) replaced by '_', cut to
// 128 characters, then spaces at either end dropped. Empty when nothing is
// left.
std::string hostName(std::string_view caption);

// True when `s` is valid UTF-8 throughout.
bool validUTF8(std::string_view s);

// `s` with every byte that is not valid UTF-8 replaced by U+FFFD, as the JSON
// writer writes it: texts are compared for clashes in the form Zabbix gets.
std::string validText(std::string_view s);

// `s` without spaces, tabs, CR and LF at either end.
std::string_view trimSpace(std::string_view s);

// True when `name` is, or may be, the technical or visible name of a stock
// template of Zabbix 6.0 or 7.0, or the stock host "Zabbix server", compared
// without regard to ASCII letter case: the names that end in " by " and a
// collection method (SNMP, HTTP, Zabbix agent, ...), and the few stock names
// without one. A host named so would be refused or confused with it.
bool reservedName(std::string_view name);

// The key names are compared by when looking for clashes: ASCII letters in
// lower case, since a MySQL database compares names without regard to case.
std::string clashKey(std::string_view name);

// One segment of a host group path from an Orion group name: '/' (the
// nesting separator) replaced by '_', spaces at either end dropped; empty when
// nothing is left.
std::string groupSegment(std::string_view name);

}  // namespace zabbix
