// The mapping of an estate onto Zabbix: for every node the host it becomes
// (or why it is left out), the host groups, the templates generated for the
// custom pollers, and what the engineer still has to do (macros to set,
// pollers not translated). The import files and mapping.csv are written from
// this plan and say nothing it does not.
//
// The plan's texts are views: into the estate's own texts where a value is
// taken as it is (a caption, an address, a custom property), else into texts
// the plan keeps (Plan::texts). So a plan is used only while its estate lives,
// and it is moved, never copied.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/error.hpp"
#include "estate/document.hpp"
#include "zabbix/alerts.hpp"
#include "zabbix/families.hpp"
#include "zabbix/host_texts.hpp"
#include "zabbix/polling.hpp"
#include "zabbix/rule_file.hpp"

namespace zabbix {

// Hosts per import file.
inline constexpr size_t kHostsPerFile = 1000;

// The host group of nodes in no Orion group, and the group of the templates
// made for custom pollers.
inline constexpr std::string_view kUngrouped = "Orion/Ungrouped";
inline constexpr std::string_view kTemplateGroup = "Templates/Orion";
// The macro every SNMP interface names as its community.
inline constexpr std::string_view kCommunityMacro = "{$SNMP_COMMUNITY}";

enum class HostStatus { Enabled, Disabled, LeftOut };

// A user macro of one host, as the import file writes it: set on the host, it
// overrides the value a linked template gives the macro.
struct HostMacro {
  std::string macro;  // "{$CPU.UTIL.CRIT}", or with a context "{$VFS.FS.PUSED.MAX.CRIT:\"C:\"}"
  std::string value;
  std::string description;
};

// "enabled", "disabled", "left out".
std::string_view statusText(HostStatus s);

// One node of the document and the host it becomes.
struct HostPlan {
  size_t node = 0;  // index into the document's nodes
  HostStatus status = HostStatus::Enabled;
  std::string_view host;     // technical name; empty when left out
  std::string_view visible;  // visible name
  InterfaceKind iface = InterfaceKind::Snmp;
  std::string_view ip, dns;
  bool useIp = true;
  std::vector<std::string_view> templates;  // stock or the site's templates, in link order
  std::vector<size_t> pollers;              // generated templates, indices into Plan::pollers
  std::vector<size_t> groups;               // indices into Plan::groups
  const estate::Inventory* ncm = nullptr;   // the node's NCM record, if any
  bool fallback = false;  // on a fallback template: no family with a template matched
  // A WMI or agent node on ICMP Ping alone until a Zabbix agent is deployed
  // (no --zabbix-agents), and the template to link then ("" when its system
  // is unknown: Windows or Linux by Zabbix agent).
  bool awaitsAgent = false;
  std::string_view agentTemplate;
  // An ESXi host: left out when the estate holds a vCenter, else tagged
  // orion.vmware=esxi.
  bool esxi = false;
  bool renamed = false;  // host or visible name differs from the caption
  // From the document's monitoring facts (zabbix/polling.hpp): the SNMP
  // interface's details, and the proxy or proxy group (indices into
  // Plan::monitoring) that polls the host; SIZE_MAX for the server.
  SnmpDetails snmp;
  size_t proxy = SIZE_MAX, proxyGroup = SIZE_MAX;
  std::vector<std::string_view> why;  // what was changed or left out, and why
  // The host's macros, in the order written; none without the document's
  // monitoring facts.
  std::vector<HostMacro> macros;
  // What Orion set on the node (a threshold, a discovery filter) that no
  // macro carries, and why; also in `why`.
  std::vector<std::string_view> notCarried;
};

struct GroupPlan {
  std::string name;
  std::string uuid;
};

// A trigger made from one of a custom poller's thresholds.
struct PollerTrigger {
  std::string name, expression, uuid, description;
  std::string_view priority;  // WARNING (Orion's warning) or HIGH (Orion's critical)
};

// A template made for one custom poller: one SNMP item for a scalar; for a
// table column a discovery rule of its rows with an item prototype (in 7.0
// fed by an item that walks the column).
struct PollerPlan {
  size_t poller = 0;  // index into the document's custom pollers
  // The technical name holds a digest of what the item polls (OID, form,
  // value type, unit, rate, multiplier), and so does the uuid made from it;
  // the visible name is the poller's name with the same digest.
  std::string templateName, visibleName, templateUuid;
  // The item, or for a table the item prototype (its key with {#SNMPINDEX};
  // its name is itemName and the row's index, the rule's and the walk's
  // itemName and ": rows", ": walk").
  std::string itemName, itemUuid, key, oid, units;
  std::string_view valueType;               // FLOAT, UNSIGNED, CHAR or TEXT
  bool perSecond = false;                   // a counter: the item stores change per second
  std::string_view multiplier;              // a MULTIPLIER step's factor, or empty
  bool table = false;                       // a table column: discovered rows
  std::string discoveryKey, discoveryUuid;  // a table's discovery rule
  std::string walkKey, walkUuid;            // a table's walk item (7.0)
  std::string told;                         // how the form, value type and interval were told
  size_t hosts = 0;                         // hosts it is linked to
  // Orion's poll interval as the item's delay (kPollerDelay when the document
  // holds none), its enabled state (a disabled poller's item, or table's walk
  // and rule, is disabled) and its description (made safe; empty when none).
  std::string delay;
  bool enabled = true;
  std::string description;
  // The triggers of Orion's thresholds (trigger prototypes of a table's rule):
  // the warning one first; it depends on the critical one when both exist.
  std::vector<PollerTrigger> triggers;
};

// Something the engineer sets or builds by hand, with the number of hosts it
// concerns.
struct Note {
  std::string subject;  // a macro's name, or "poller:" and the poller's ID
  std::string text;
  size_t hosts = 0;
};

// The hosts that got macros from the document's monitoring facts.
struct MonitoringCounts {
  bool facts = false;  // the document holds them
  size_t thresholdHosts = 0, interfaceFilterHosts = 0, fsFilterHosts = 0;
  size_t notCarriedHosts = 0;
};

struct Plan {
  Plan() = default;
  Plan(Plan&&) = default;
  Plan& operator=(Plan&&) = default;
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  Version version = Version::V70;
  std::vector<HostPlan> nodes;  // one per node, in document order
  std::vector<size_t> hosts;    // the nodes that become hosts, in document order
  std::vector<GroupPlan> groups;
  std::vector<PollerPlan> pollers;
  std::vector<Note> pollersListed;  // custom pollers not translated
  // What the engineer should know of translated custom pollers: a threshold
  // that became no trigger, and (only for a document with the monitoring
  // facts) a poller whose get type and interval the facts do not hold.
  std::vector<Note> pollerNotes;
  std::vector<Note> macros;      // macros and credentials to set
  MonitoringPlan monitoring;     // proxies, maintenance, what the document lacks
  MonitoringCounts macroCounts;  // host macros from Orion's thresholds and filters
  Alerts alerts;                 // the alert definitions in Zabbix's terms
  // The texts the plan's views show that are not the estate's own: names
  // made, reasons, texts made valid UTF-8. (Elements of this set keep their
  // place when it grows or moves.)
  std::unordered_set<std::string> texts;
};

// Eight hex digits of what a generated template's item polls (its OID without
// a leading dot, value type, units, change per second, and for a table column
// or a multiplier those too): the part of the template's name, and so of its
// uuid, that keeps two pollers of one name apart when they poll different
// things. `more` adds lines of what else the template makes when the
// document tells it (an interval other than kPollerDelay, a disabled state,
// the thresholds' comparisons), so that two estates whose pollers differ in
// them never share a template either.
std::string pollerDigest(std::string_view oid, std::string_view valueType, std::string_view units,
                         bool perSecond, bool table = false, std::string_view multiplier = {},
                         std::string_view more = {});

struct PlanOptions {
  Version version = Version::V70;
  std::vector<Rule> rules;  // the site's rules, tried before the built-in table
  // WMI and agent nodes get their agent template (else ICMP Ping alone until
  // an agent is deployed).
  bool agents = false;
  // Hosts name the proxy or proxy group of their polling engine (the
  // proxies must exist before the import).
  bool proxies = false;
  // The actions made from alert definitions are enabled (else written
  // disabled, so that Orion and Zabbix do not both notify).
  bool actionsEnabled = false;
};

// The plan for `e`. Refuses a redacted estate (its keyed tokens are neither
// names nor addresses): one line, no plan.
base::Result<Plan> makePlan(const estate::Estate& e, const PlanOptions& o);
// The plan shows the estate's texts: a temporary estate would leave it none.
base::Result<Plan> makePlan(const estate::Estate&& e, const PlanOptions& o) = delete;

}  // namespace zabbix
