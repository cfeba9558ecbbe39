// Orion's alert definitions in Zabbix's terms. Each definition is read (its
// trigger and reset conditions through the one reading of src/condition) into
// the signal it watches, its threshold, and the clauses that choose the
// objects it applies to; then placed on the plan's hosts: the hosts in its
// scope, the stock triggers their templates hold for the signal, the threshold
// macro on exactly those hosts, and an action (trigger-name and scope
// conditions, a severity, a message to a user group named after the alert,
// recovery messages when the definition resets).
//
// A definition is translated, partial (something of it is not carried: each
// such part is listed; the action is never wider than Orion's scope without
// saying so) or not translated (with the reason). Reading a condition never
// fails the run: a condition that cannot be read is "not translated".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "condition/tree.hpp"
#include "estate/document.hpp"
#include "zabbix/alert_signals.hpp"

namespace zabbix {

struct Plan;

enum class AlertOutcome { Translated, Partial, NotTranslated };

// "translated", "partial", "not translated".
std::string_view outcomeText(AlertOutcome o);

// How a clause of the scope reaches Zabbix.
enum class ScopeKind {
  Vendor,     // the host tag orion.vendor
  Tag,        // a custom property's host tag
  HostGroup,  // the host group of an Orion group
  HostName,   // a pattern of the node's caption: the hosts it selects
  Hosts,      // another node field: the hosts it selects
  Carried,    // carried by the stock templates themselves (fixed disks only)
  None,       // no Zabbix counterpart: not carried (the translation is partial)
};

struct ScopeClause {
  ScopeKind kind = ScopeKind::None;
  std::string text;      // readable: "vendor = \"Cisco\"", "caption starts with \"sw-\""
  condition::Node expr;  // the clause, tested on each node
  // For Vendor and Tag: the tag's name and the values it may equal; for
  // HostGroup: the Orion group names.
  std::string tag;
  std::vector<std::string> values;
};

// A definition as read, before it meets the hosts.
struct AlertReading {
  AlertOutcome outcome = AlertOutcome::Translated;
  Signal signal = Signal::None;
  std::string comparison;  // as Orion compares: ">", ">=", "<", ...
  std::string orionValue;  // the threshold as Orion holds it ("90", "200")
  std::string orionField;  // "Nodes.CPULoad"
  std::string macroValue;  // in the macro's unit ("0.2" s for 200 ms); "" when none
  std::vector<ScopeClause> scope;
  bool recovery = true;          // the definition resets: recovery messages
  bool candidate = false;        // disabled or never fired: carried disabled
  std::vector<std::string> why;  // what is not carried, and why
};

// Reads one definition. `history`: the estate holds fire counts (a
// definition that never fired is then a candidate).
AlertReading readAlert(const estate::Alert& a, bool history);

// A threshold macro on one host.
struct AlertMacro {
  size_t node = 0;  // index into the plan's nodes
  std::string macro, value;
  size_t alert = 0;  // the alert whose value it is (index into Alerts::alerts)
};

// Two alerts that set one macro differently on one host: the value kept.
struct MacroConflict {
  std::string macro;
  size_t node = 0;
  size_t kept = 0, other = 0;  // indices into Alerts::alerts
  std::string keptValue, otherValue;
};

// One action condition: its type, operator and value ("" value with
// `ref` set: the id of the named host or host group).
struct ActionCondition {
  int type = 0, op = 0;
  std::string value, value2;
  std::string_view refKind;  // "host", "hostgroup" or "" (a plain value)
};

struct AlertPlan {
  size_t definition = 0;  // index into the estate's alert definitions
  AlertReading reading;
  std::vector<size_t> hosts;          // nodes in scope that are hosts (plan node indices)
  size_t uncovered = 0;               // of those, hosts whose templates do not watch the signal
  std::string macro;                  // the macro it sets ("" none)
  std::vector<std::string> triggers;  // the words of the stock trigger names it acts on
  bool action = false;                // an action is written
  bool enabled = false;               // and enabled
  std::string actionName, userGroup;
  std::vector<ActionCondition> conditions;
  std::vector<std::string> rights;  // host groups the user group reads
  int severity = 0;                 // the action's lowest trigger severity
};

struct Alerts {
  std::vector<AlertPlan> alerts;   // one per definition, in document order
  std::vector<AlertMacro> macros;  // by node, then macro name: each once
  std::vector<MacroConflict> conflicts;
  bool actionsEnabled = false;
};

// Places every definition of `e` on the plan's hosts (the plan's version
// chooses the stock triggers). Actions are enabled with `actionsEnabled`,
// except those of candidates and definitions disabled in Orion.
Alerts placeAlerts(const estate::Estate& e, const Plan& p, bool actionsEnabled);

// The macros on the host of plan node `node`, in name order.
std::vector<const AlertMacro*> macrosOf(const Alerts& a, size_t node);

}  // namespace zabbix
