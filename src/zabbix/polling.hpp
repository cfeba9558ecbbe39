// How Orion polls each node, carried into the plan from the document's
// "monitoring" member: the SNMP interface's version, port and credential
// macros, the polling engines as proxies (7.0: HA pools as proxy groups), the
// unmanage windows as maintenance periods, and what the document lacks. A plan
// of a document without the member has none of it, and its files are those of
// a plan without these facts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estate/monitoring.hpp"
#include "zabbix/version.hpp"

namespace zabbix {

// The macro contexts' fallback for a credential whose name cannot be one:
// "orion-credential-" and its ID.
inline constexpr std::string_view kCredentialContextPrefix = "orion-credential-";
// The longest text of an SNMP interface's community, security name and
// passphrases (interface_snmp), in characters.
inline constexpr size_t kSnmpFieldMax = 64;

// A maintenance period's longest: 999 days 23:59 in 7.0, a 32-bit count of
// seconds in 6.0 (their maintenance.create validators).
constexpr int64_t maintenancePeriodMax(Version v) {
  return v == Version::V70 ? 999 * 86400 + 23 * 3600 + 59 * 60 : 2147483647;
}

// An SNMP interface's details as the import file writes them. `set` false:
// the interface of a plan without the facts (v2c, port 161,
// {$SNMP_COMMUNITY}).
struct SnmpDetails {
  bool set = false;
  int version = 2;                // 1, 2 (v2c), 3
  std::string_view port = "161";  // the interface's port
  std::string_view community;     // v1, v2c: a macro
  // v3.
  std::string_view securityName, contextName;
  std::string_view securityLevel;                   // NOAUTHNOPRIV, AUTHNOPRIV, AUTHPRIV
  std::string_view authProtocol, privProtocol;      // the import file's names; empty when not used
  std::string_view authPassphrase, privPassphrase;  // macros; empty when not used
};

// `name` as a user macro's quoted context: '"' and the name with each '"'
// written as '\"', '"'. Zabbix ends a quoted context at a '"' that no '\'
// comes before and takes '\' literally otherwise, so a name that ends in '\'
// has no quoted form: none then. A name with a control character or invalid
// UTF-8 has none either (Zabbix would cut or refuse it).
std::optional<std::string> quotedContext(std::string_view name);

// The macro `base` ("{$SNMP_COMMUNITY}") with the context of the credential
// named `name` of ID `id`: the name when it has a quoted form and the macro
// then fits an interface's field (kSnmpFieldMax characters), else the
// fallback context (kCredentialContextPrefix and the ID). An empty name: the
// plain macro.
std::string credentialMacro(std::string_view base, std::string_view name, int64_t id);

// Orion's SNMPv3 authentication and privacy method names ("SHA1", "SHA-256",
// "AES128", "DES56", "None", in any letter case, with or without '-', '_' or
// spaces) as the import file's authprotocol and privprotocol values of
// `version`. "" for "None" and an empty text (no authentication, no privacy);
// none for a name Zabbix has no protocol for (3DES) or one not known.
// Zabbix 6.0 and 7.0 take the same values (their frontends' import validators
// and getSnmpV3AuthProtocols / getSnmpV3PrivProtocols): MD5, SHA1, SHA224,
// SHA256, SHA384, SHA512; DES, AES128, AES192, AES256, AES192C, AES256C.
std::optional<std::string_view> authProtocolOf(std::string_view orion);
std::optional<std::string_view> privProtocolOf(std::string_view orion);

// What a document with these facts lacks, one line each: every limitation of
// the account that read it (Orion returned only what the account may see),
// and every part that could not be read, with why. Empty when it lacks
// nothing.
std::vector<std::string> partialLines(const estate::Monitoring& m);

// A Zabbix proxy for one additional polling engine.
struct ProxyPlan {
  std::string name;
  int64_t engine = 0;       // Orion's engine ID
  size_t group = SIZE_MAX;  // its proxy group (7.0), or SIZE_MAX
  std::string address;      // the engine's IP address ("" when none Zabbix takes)
  size_t hosts = 0;         // hosts it monitors (in 7.0 a group's hosts are the group's)
};

// A proxy group (7.0) for one HA pool of additional engines.
struct ProxyGroupPlan {
  std::string name;
  int64_t pool = 0;
  size_t hosts = 0;
};

// A polling engine as the page and proxies.json show it.
struct EnginePlan {
  int64_t id = 0;
  std::string name, type;
  int64_t nodes = 0, interfaces = 0, volumes = 0;  // Orion's counts
  size_t proxy = SIZE_MAX;                         // SIZE_MAX: polled by the server
  size_t group = SIZE_MAX;                         // its proxy group (7.0)
  size_t hosts = 0;                                // hosts of the plan on it
  std::string why;                                 // why the server polls it, when it does
};

// One maintenance period: the hosts whose Orion unmanage window ends at one
// time, from the extraction to that end, without data collection.
struct MaintenancePlan {
  std::string name;
  int64_t since = 0, till = 0;  // Unix seconds
  std::vector<size_t> hosts;    // indices into Plan::nodes
};

struct MonitoringPlan {
  bool present = false;     // the document holds the member
  bool proxyLinks = false;  // hosts name their proxy or group (--zabbix-proxies)
  std::vector<ProxyPlan> proxies;
  std::vector<ProxyGroupPlan> groups;
  std::vector<EnginePlan> engines;
  std::vector<MaintenancePlan> maintenances;
  // What the document lacks, one line each: the account's limitations and the
  // parts that could not be read.
  std::vector<std::string> partial;
};

}  // namespace zabbix
