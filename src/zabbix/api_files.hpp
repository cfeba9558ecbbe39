// The files of what an import cannot make and only the API does, written
// beside the import files from the plan's monitoring facts: proxies.json
// (proxy.create and, in 7.0, proxygroup.create parameters, and the engines as
// the page shows them) and maintenance.json (maintenance.create parameters).
// Each holds the version's own API parameters; where an ID is expected it
// holds {"$ref": KIND, "name": NAME}, resolved by name when they are sent.
#pragma once

#include <string>
#include <string_view>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace zabbix {

inline constexpr std::string_view kProxiesFile = "proxies.json";
inline constexpr std::string_view kMaintenanceFile = "maintenance.json";
// The port a proxy of a group listens on for the agents it redirects (7.0).
inline constexpr std::string_view kProxyPort = "10051";

// Written only for a plan of a document with the monitoring facts.
std::string proxiesFile(const Plan& p);
std::string maintenanceFile(const Plan& p);

}  // namespace zabbix
