/*
 * Turns the alert part of a finished Plan into two texts: the JSON of user groups and actions, and
 * a CSV report with one row per alert plan. The helpers at the top append to the caller's
 * json::Writer, so the order of the calls is the order of the output. actionsJson() writes the
 * user groups ahead of the actions that refer to them by name; alertsCsv() first indexes the
 * macros and conflicts by alert, then walks the plans once and looks them up.
 */
#include "zabbix/actions_file.hpp"

#include <map>

#include "json/writer.hpp"
#include "zabbix/csv.hpp"

namespace zabbix {

namespace {

// The API's numbers: an action on trigger events, a message operation, a
// recovery operation that tells everyone told of the problem, a group that
// may use the frontend as the system says, read permission.
constexpr int kEventSourceTriggers = 0, kOperationMessage = 0, kRecoveryNotifyAll = 11;
constexpr int kReadPermission = 2;

void member(json::Writer& w, std::string_view k, std::string_view v) {
  w.key(k);
  w.string(v);
}

void number(json::Writer& w, std::string_view k, int64_t v) {
  w.key(k);
  w.integer(v);
}

// The writer must stand just after a key or inside an array, since the object becomes that value:
// a host named core-1 gives {"$ref": "host", "name": "core-1"}.
void ref(json::Writer& w, std::string_view kind, std::string_view name) {
  w.beginObject();
  member(w, "$ref", kind);
  member(w, "name", name);
  w.endObject();
}

// The group's name must stay the text that action() puts in its usrgrpid reference; both read
// a.userGroup, and that name is what joins the two objects.
void userGroup(json::Writer& w, const AlertPlan& a, Version v) {
  w.beginObject();
  member(w, "name", a.userGroup);
  number(w, "gui_access", 0);
  number(w, "users_status", 0);
  // 7.0 gives host groups rights of their own (template groups have theirs).
  w.key(v == Version::V70 ? "hostgroup_rights" : "rights");
  w.beginArray();
  for (const auto& g : a.rights) {
    w.beginObject();
    w.key("id");
    ref(w, "hostgroup", g);
    number(w, "permission", kReadPermission);
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void action(json::Writer& w, const AlertPlan& a) {
  w.beginObject();
  member(w, "name", a.actionName);
  number(w, "eventsource", kEventSourceTriggers);
  // The API counts the other way round from a flag: 0 is enabled, 1 is disabled.
  number(w, "status", a.enabled ? 0 : 1);
  member(w, "esc_period", "1h");
  w.key("filter");
  w.beginObject();
  // And/or: conditions of one type are ORed, of different types ANDed (the
  // scope has one clause per type, else its hosts are listed).
  number(w, "evaltype", 0);
  w.key("conditions");
  w.beginArray();
  for (const auto& c : a.conditions) {
    w.beginObject();
    number(w, "conditiontype", c.type);
    number(w, "operator", c.op);
    w.key("value");
    // An empty refKind marks a literal value, such as a severity or a tag's value. Otherwise
    // c.value is the name of a host or host group whose ID the API wants, so it goes out as a
    // reference.
    if (c.refKind.empty()) {
      w.string(c.value);
    } else {
      ref(w, c.refKind, c.value);
    }
    // For a tag value condition value2 is the tag's name; the other condition types leave it empty
    // and the key is not written.
    if (!c.value2.empty()) member(w, "value2", c.value2);
    w.endObject();
  }
  w.endArray();
  w.endObject();
  w.key("operations");
  w.beginArray();
  w.beginObject();
  number(w, "operationtype", kOperationMessage);
  w.key("opmessage");
  w.beginObject();
  number(w, "default_msg", 1);
  w.endObject();
  w.key("opmessage_grp");
  w.beginArray();
  w.beginObject();
  w.key("usrgrpid");
  ref(w, "usergroup", a.userGroup);
  w.endObject();
  w.endArray();
  w.endObject();
  w.endArray();
  w.key("recovery_operations");
  w.beginArray();
  // An alert that does not reset gets an empty array here, so its action sends nothing on
  // recovery.
  if (a.reading.recovery) {
    w.beginObject();
    number(w, "operationtype", kRecoveryNotifyAll);
    w.key("opmessage");
    w.beginObject();
    number(w, "default_msg", 1);
    w.endObject();
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

// The newline keeps several items inside one CSV cell: "a" and "b" give one cell of two lines, and
// an empty list gives an empty cell.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : "\n") + s;
  return out;
}

}  // namespace

std::string_view scopeKindText(ScopeKind k) {
  switch (k) {
    case ScopeKind::Vendor:
      return "host tag orion.vendor";
    case ScopeKind::Tag:
      return "host tag";
    case ScopeKind::HostGroup:
      return "host group";
    case ScopeKind::HostName:
      return "hosts by name";
    case ScopeKind::Hosts:
      return "hosts";
    case ScopeKind::Carried:
      return "the stock discovery";
    case ScopeKind::None:
      return "not carried";
  }
  return "";
}

std::string actionsJson(const estate::Estate&, const Plan& p) {
  json::Writer w(true);
  w.beginObject();
  w.key("user_groups");
  w.beginArray();
  // This test must match the one in the actions loop below, or an action would refer to a user
  // group that is not in the output.
  for (const auto& a : p.alerts.alerts) {
    if (a.action) userGroup(w, a, p.version);
  }
  w.endArray();
  w.key("actions");
  w.beginArray();
  for (const auto& a : p.alerts.alerts) {
    if (a.action) action(w, a);
  }
  w.endArray();
  w.endObject();
  std::string out = std::move(w.out());
  out.push_back('\n');
  return out;
}

std::string alertsCsv(const estate::Estate& e, const Plan& p) {
  std::string out(kAlertsHeader);
  out += "\r\n";
  // An estate without alert definitions gives the header row alone; the code below dereferences
  // AlertDefinitions freely.
  if (!e.AlertDefinitions) return out;
  // The macros each alert's value is kept in, and the conflicts it is in.
  std::map<size_t, std::map<std::string, size_t>> kept;  // alert -> macro=value -> hosts
  // Each entry of macros is one host, so counting equal texts counts hosts: 12 hosts with
  // {$CPU.UTIL.CRIT} at 90 become "{$CPU.UTIL.CRIT}=90" -> 12.
  for (const auto& m : p.alerts.macros) ++kept[m.alert][m.macro + "=" + m.value];
  std::map<size_t, std::vector<std::string>> conflicts;
  // A conflict is told twice, once in the row of the alert that lost and once in the row of the
  // one that was kept, each worded from its own side.
  for (const auto& c : p.alerts.conflicts) {
    const auto& defs = *e.AlertDefinitions;
    const std::string host(p.nodes[c.node].host);
    const std::string keptId = std::to_string(defs[p.alerts.alerts[c.kept].definition].ID);
    const std::string otherId = std::to_string(defs[p.alerts.alerts[c.other].definition].ID);
    conflicts[c.other].push_back(c.macro + " on " + host + ": " + c.keptValue + " of alert " +
                                 keptId + " kept over this one's " + c.otherValue);
    conflicts[c.kept].push_back(c.macro + " on " + host + ": this one's " + c.keptValue +
                                " kept over " + c.otherValue + " of alert " + otherId);
  }
  // The index i is also the key of kept and conflicts, which hold positions in p.alerts.alerts
  // rather than Orion alert IDs.
  for (size_t i = 0; i < p.alerts.alerts.size(); ++i) {
    const AlertPlan& a = p.alerts.alerts[i];
    const estate::Alert& d = (*e.AlertDefinitions)[a.definition];
    const AlertReading& r = a.reading;
    appendCell(out, std::to_string(d.ID));
    out.push_back(',');
    appendCell(out, d.Name);
    out.push_back(',');
    appendCell(out, signalRow(r.signal).name);
    out.push_back(',');
    std::string threshold;
    // Both halves together read "Nodes.ResponseTime > 500; {$ICMP_RESPONSE_TIME_WARN} = 0.5":
    // Orion's own test, then the value in the macro's unit. An alert on a plain status has no
    // macro and shows the first half.
    if (!r.comparison.empty() && !r.orionValue.empty())
      threshold = r.orionField + " " + r.comparison + " " + r.orionValue;
    if (!a.macro.empty())
      threshold += (threshold.empty() ? "" : "; ") + a.macro + " = " + r.macroValue;
    appendCell(out, threshold);
    out.push_back(',');
    std::vector<std::string> scope;
    for (const auto& s : r.scope)
      scope.push_back(s.text + " -> " + std::string(scopeKindText(s.kind)) +
                      (s.kind == ScopeKind::Tag ? " " + s.tag : std::string()));
    appendCell(out, joined(scope));
    out.push_back(',');
    appendCell(out, joined(a.triggers));
    out.push_back(',');
    // A blank cell says that no scope was worked out, while "0" says that the scope was tested and
    // held no host.
    appendCell(out, r.outcome == AlertOutcome::NotTranslated ? std::string()
                                                             : std::to_string(a.hosts.size()));
    out.push_back(',');
    std::vector<std::string> macros;
    if (auto it = kept.find(i); it != kept.end()) {
      for (const auto& [mv, hosts] : it->second)
        macros.push_back(mv + " on " + std::to_string(hosts) + " hosts");
    }
    if (auto it = conflicts.find(i); it != conflicts.end())
      macros.insert(macros.end(), it->second.begin(), it->second.end());
    appendCell(out, joined(macros));
    out.push_back(',');
    appendCell(
        out, a.action ? a.actionName + (a.enabled ? " (enabled)" : " (disabled)") : std::string());
    out.push_back(',');
    appendCell(out, outcomeText(r.outcome));
    out.push_back(',');
    appendCell(out, joined(r.why));
    out += "\r\n";
  }
  return out;
}

}  // namespace zabbix
