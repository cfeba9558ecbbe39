/*
 * Holds one constant row per Zabbix version and finds it by enum value or by text.
 */
#include "zabbix/version.hpp"

#include <iterator>

namespace zabbix {
namespace {

// A member left out of a row would become false, empty or the first enumerator, so a new
// VersionRow member needs a value in both rows.
constexpr VersionRow kVersions[] = {
    {.version = Version::V70,
     .text = "7.0",
     .hostGroupsKey = "host_groups",
     .templateGroups = true,
     .perSecondParameters = false,
     .snmpWalk = true,
     .apiAuth = ApiAuth::BearerHeader,
     .hostsMenu = {"Data collection", "Hosts"},
     .dnsLabels = true,
     .uniqueInheritedKeys = true},
    {.version = Version::V60,
     .text = "6.0",
     .hostGroupsKey = "groups",
     .templateGroups = false,
     .perSecondParameters = true,
     .snmpWalk = false,
     .apiAuth = ApiAuth::BodyField,
     .hostsMenu = {"Configuration", "Hosts"},
     .dnsLabels = false,
     .uniqueInheritedKeys = false},
};

// Checks the count, then that each row sits at its own version's index. With V60's row first,
// index gives 1 at position 0 and the build stops; versionRow, which indexes directly, would
// return the wrong row.
constexpr bool rowPerVersion() {
  if (std::size(kVersions) != kVersionCount) return false;
  for (size_t i = 0; i < std::size(kVersions); ++i) {
    if (index(kVersions[i].version) != i) return false;
  }
  return true;
}
static_assert(rowPerVersion(), "one row per Version, in the enum's order");

}  // namespace

const VersionRow& versionRow(Version v) {
  return kVersions[index(v)];
}

std::string_view versionText(Version v) {
  return versionRow(v).text;
}

std::optional<Version> versionOf(std::string_view text) {
  for (const VersionRow& r : kVersions) {
    // The whole text must match: "7" or "7.0.1" gives none.
    if (r.text == text) return r.version;
  }
  return std::nullopt;
}

std::vector<std::string> versionTexts() {
  std::vector<std::string> out;
  for (const VersionRow& r : kVersions) out.emplace_back(r.text);
  return out;
}

}  // namespace zabbix
