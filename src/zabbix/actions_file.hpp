// What the alert definitions become beside the import files: actions.json
// (the user groups and actions that only the API makes, as usergroup.create
// and action.create parameters of the plan's version, ids of objects that
// exist only by name until they are pushed as {"$ref": KIND, "name": NAME})
// and alerts.csv (one row per definition: what it became and why).
#pragma once

#include <string>
#include <string_view>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace zabbix {

inline constexpr std::string_view kActionsFile = "actions.json";
inline constexpr std::string_view kAlertsFile = "alerts.csv";

// The header row's cells of alerts.csv.
inline constexpr std::string_view kAlertsHeader =
    "alert_id,name,signal,threshold,scope,triggers,hosts_in_scope,macros,action,status,why";

// {"user_groups": [...], "actions": [...]}: one user group and one action per
// definition that has an action, in document order.
std::string actionsJson(const estate::Estate& e, const Plan& p);

// The whole of alerts.csv (mapping.csv's rules for cells and rows).
std::string alertsCsv(const estate::Estate& e, const Plan& p);

// A scope clause's counterpart in words ("host tag City", "not carried").
std::string_view scopeKindText(ScopeKind k);

}  // namespace zabbix
