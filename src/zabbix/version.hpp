// The Zabbix versions the import files are written for, and everything that
// differs between them: one row per version, read wherever a version differs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zabbix {

// The rows' order: a per-version array (Family's templates) is indexed by it.
enum class Version { V70, V60 };
inline constexpr size_t kVersionCount = 2;

constexpr size_t index(Version v) {
  return static_cast<size_t>(v);
}

// How the API takes a token.
enum class ApiAuth {
  BearerHeader,  // "Authorization: Bearer <token>"
  BodyField,     // "auth" in the JSON-RPC body (a session or a token)
};

struct VersionRow {
  Version version;
  std::string_view text;  // "7.0", the import file's "version"
  // The import file's member and rule for host groups: "host_groups" in 7.0,
  // "groups" in 6.0.
  std::string_view hostGroupsKey;
  // Templates have groups of their own ("template_groups"); without them a
  // template's group is a host group.
  bool templateGroups;
  // A CHANGE_PER_SECOND step is written with "parameters": [""] (6.0's form;
  // 7.0's step has none).
  bool perSecondParameters;
  // SNMP items may walk a subtree (snmp_oid "walk[...]", 7.0's
  // SNMP_WALK_TO_JSON and SNMP_WALK_VALUE steps): a table column is one walk
  // and dependent rows; without it the rows are discovered by SNMP and each
  // polled on its own.
  bool snmpWalk;
  ApiAuth apiAuth;
  // The frontend menu that holds the hosts' import, as two steps.
  std::string_view hostsMenu[2];
  // What the frontend refuses where the versions differ (read from their
  // validators and checked against real servers).
  //
  // An interface's DNS name starts with a letter or digit and has no empty
  // label: 7.0 parses it with CDnsParser; 6.0 takes any run of the name
  // characters (ZBX_PREG_DNS_FORMAT).
  bool dnsLabels;
  // Two templates of one host may not have an item key in common ("Cannot
  // inherit items with key ..."): 7.0 refuses the host; 6.0 takes it.
  bool uniqueInheritedKeys;
};

const VersionRow& versionRow(Version v);

// "7.0" or "6.0".
std::string_view versionText(Version v);

// The version whose text is `text` ("7.0"); none for any other text.
std::optional<Version> versionOf(std::string_view text);

// Every version's text, in the table's order ("7.0", "6.0").
std::vector<std::string> versionTexts();

}  // namespace zabbix
