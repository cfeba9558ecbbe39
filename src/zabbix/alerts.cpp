/*
 * Reads each Orion alert definition and works out which hosts, macros and action carry it in
 * Zabbix. readAlert() parses the trigger condition, splits it at its ANDs, lets signalOf() find
 * the one clause that names a signal, and hands the rest to scopeClause() as scope. placeAlerts()
 * then tests that scope on each planned host with passes(), checks which templates watch the
 * signal, and builds the action. Macro values are collected over all definitions and settled at
 * the end, because two alerts may want the same macro on one host. What is lost on the way is
 * recorded in the reading's why list.
 */
#include "zabbix/alerts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "condition/readable.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/safe_text.hpp"

namespace zabbix {

namespace {

using condition::Node;
using condition::NodeKind;

// Zabbix's action condition types and operators (the API's numbers, the same
// in 6.0 and 7.0).
constexpr int kConditionHostGroup = 0, kConditionHost = 1, kConditionTriggerName = 3,
              kConditionSeverity = 4, kConditionTagValue = 26;
// The numbers mean "equals", "contains" and "is greater than or equal to" in an action condition.
constexpr int kOpEquals = 0, kOpContains = 2, kOpAtLeast = 5;

// The longest names Zabbix stores: an action's and a user group's.
constexpr size_t kActionNameMax = 255, kUserGroupNameMax = 64;

// Folds ASCII letters alone and leaves other bytes as they are, so the result does not depend on
// the locale and UTF-8 text stays whole. "É" and "é" therefore stay different.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

bool same(std::string_view a, std::string_view b) {
  return lower(a) == lower(b);
}

std::string quotedValue(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// The readable form of a clause, as the page shows conditions.
std::string readable(const Node& n) {
  return condition::renderNode(n);
}

// A clause as a field compared with constants.
struct Comparison {
  // The field is split into its parts by condition::fieldParts(); entityOf() reads the entity and
  // the path it is reached by.
  condition::FieldParts field;
  std::string op;
  // These point into the condition tree that was read, which must outlive the Comparison. The list
  // is empty for an operator without a constant, such as IS NULL.
  std::vector<const Node*> values;
};

// Accepts the shape field, operator, constants and nothing else. "Nodes.CPULoad > 90" gives one
// value, an IN list gives several, while a comparison of two fields, or one with the constant
// written first, gives nullopt.
std::optional<Comparison> comparison(const Node& n) {
  if (n.kind != NodeKind::Operator || n.children.empty()) return std::nullopt;
  if (n.children[0].kind != NodeKind::Field) return std::nullopt;
  Comparison c{condition::fieldParts(n.children[0].value), n.value, {}};
  for (size_t i = 1; i < n.children.size(); ++i) {
    if (n.children[i].kind != NodeKind::Constant) return std::nullopt;
    c.values.push_back(&n.children[i]);
  }
  return c;
}

// The whole text must be a finite number: "90" and "0.5" pass, "80%", "nan" and an empty text do
// not. Read out only after a true result; a refused text may have changed it.
bool numberText(std::string_view s, double& out) {
  if (s.empty() || s.size() > 30) return false;
  std::string t(s);
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && std::isfinite(out);
}

// Six significant digits hide the noise of binary fractions, so that 500 * 0.001 is written "0.5"
// and 100 - 15 is written "85". These texts are later compared as they are to find conflicts, so
// equal values must be written alike.
std::string numberOut(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The clauses of an AND chain, nested ANDs flattened.
void clauses(const Node& n, std::vector<const Node*>& out) {
  // An OR is kept as one clause: "a AND (b OR c) AND d" gives a, b OR c, d. Splitting it as well
  // would turn alternatives into requirements. The pointers lead into the caller's tree.
  if (n.kind == NodeKind::Operator && n.value == "AND") {
    for (const auto& c : n.children) clauses(c, out);
    return;
  }
  out.push_back(&n);
}

// The object a field belongs to.
enum class Entity { Node, NodeProperty, Group, Interface, Volume, Component, Poller, Other };

// The order of the tests matters. Custom properties are looked for first, because such a field may
// name Nodes as its entity and show the properties in its path alone.
Entity entityOf(const condition::FieldParts& f) {
  const std::string e = lower(f.entity);
  if (e == "nodescustomproperties" || lower(f.via) == "customproperties")
    return Entity::NodeProperty;
  if (e == "nodes" && f.via.empty()) return Entity::Node;
  if (e == "containers" || e == "groups" || e == "container") return Entity::Group;
  if (e == "interfaces") return Entity::Interface;
  if (e == "volumes") return Entity::Volume;
  // The path is tested too, so a field of Nodes that is reached through an application counts as a
  // component.
  if (e.starts_with("apm") || e == "component" || e == "componentalert" || e == "application" ||
      lower(f.via).starts_with("application"))
    return Entity::Component;
  if (e.find("custompoller") != std::string::npos ||
      e.find("customnodepoller") != std::string::npos)
    return Entity::Poller;
  // A Nodes field reached by some other path still belongs to the node. The test comes last, so
  // that the component and poller tests above see the path first.
  if (e == "nodes") return Entity::Node;
  return Entity::Other;
}

// The signal a clause tests, with its comparison and value; Signal::None when
// it tests none of them.
struct SignalTest {
  // With signal None and an empty notTranslated the clause is not about a signal, and readAlert()
  // treats it as scope. The op and field are filled for a readable comparison even then; value is
  // filled when there is exactly one constant.
  Signal signal = Signal::None;
  std::string op, value, field;
  bool available = false;     // a free-space percentage (the macro takes used space)
  std::string notTranslated;  // the clause names a signal no stock trigger watches
};

// Orion's status 2 is Down; a condition may hold the number or the word.
bool downValue(const Node& v) {
  return v.value == "2" || same(v.value, "Down");
}

// Sorts one clause into three outcomes: a signal, a reason why no stock trigger fits, or neither.
// It does not judge whether the operator suits the signal; readAlert() checks the direction once
// it has the whole condition.
SignalTest signalOf(const Node& n) {
  SignalTest t;
  if (n.kind == NodeKind::Event) {
    // Takes the text after the first dot as the field. Without a dot, find() returns npos, npos +
    // 1 wraps to 0, and the whole text is used.
    auto f = condition::fieldParts(n.value.substr(n.value.find('.') + 1));
    if (n.value.starts_with("[updateEvent].") && entityOf(f) == Entity::Node &&
        same(f.field, "LastBoot")) {
      t.signal = Signal::NodeRebooted;
      t.field = "Nodes.LastBoot";
    }
    return t;
  }
  // Nodes.Status = 3 OR Nodes.Status = 14 and the like.
  if (n.kind == NodeKind::Operator && n.value == "OR") {
    // Each branch must be an equality on the node's status for the OR to count as a status alert.
    // One branch on something else makes it an ordinary clause, which goes on to the scope.
    bool status = !n.children.empty();
    for (const auto& c : n.children) {
      auto cmp = comparison(c);
      status = status && cmp && entityOf(cmp->field) == Entity::Node &&
               same(cmp->field.field, "Status") && cmp->op == "=";
    }
    if (status) {
      t.signal = Signal::None;
      t.notTranslated = "node status " + readable(n) +
                        ": warning and critical are Orion's summary of its own thresholds; no "
                        "one stock trigger watches that";
      t.field = "Nodes.Status";
    }
    return t;
  }
  auto cmp = comparison(n);
  if (!cmp) return t;
  const Entity ent = entityOf(cmp->field);
  const std::string field = lower(cmp->field.field);
  t.op = cmp->op;
  // The path, when there is one, stands in place of the entity. inverseReset() and the event check
  // in readAlert() build their names in the same way and compare them as text, so the three must
  // stay alike.
  t.field = (cmp->field.via.empty() ? cmp->field.entity : cmp->field.via) + "." + cmp->field.field;
  if (cmp->values.size() == 1) t.value = cmp->values[0]->value;
  // Status = 2 is the node down signal, and any other status but Up gets a reason that ends the
  // translation. Status = 1 falls through with neither, so it is kept as a scope clause.
  if (ent == Entity::Node && field == "status" && cmp->field.via.empty()) {
    if (cmp->op == "=" && cmp->values.size() == 1 && downValue(*cmp->values[0])) {
      t.signal = Signal::NodeDown;
    } else if (cmp->op == "=" && cmp->values.size() == 1 && t.value != "1" &&
               !same(t.value, "Up")) {
      t.notTranslated = "node status " + readable(n) +
                        ": Orion's status other than down has no one stock trigger";
    }
    return t;
  }
  // An interface status other than down gives no signal; as a scope clause it then ends up as
  // ScopeKind::None, which makes the alert partial.
  if (ent == Entity::Interface && (field == "status" || field == "operstatus")) {
    if (cmp->op == "=" && cmp->values.size() == 1 && downValue(*cmp->values[0]))
      t.signal = Signal::InterfaceDown;
    return t;
  }
  struct Metric {
    Entity entity;
    std::string_view field;
    Signal signal;
    bool available;
  };
  // Field names are in lower case because field was lowered above; an entry with a capital would
  // not match. The last member marks percentages of free space, which must be turned into used
  // space before they go into a macro.
  static constexpr Metric kMetrics[] = {
      {Entity::Node, "cpuload", Signal::Cpu, false},
      {Entity::Node, "percentmemoryused", Signal::Memory, false},
      {Entity::Node, "responsetime", Signal::ResponseTime, false},
      {Entity::Node, "avgresponsetime", Signal::ResponseTime, false},
      {Entity::Node, "percentloss", Signal::PacketLoss, false},
      {Entity::Volume, "volumepercentused", Signal::VolumeSpace, false},
      {Entity::Volume, "percentused", Signal::VolumeSpace, false},
      {Entity::Volume, "volumepercentavailable", Signal::VolumeSpace, true},
      {Entity::Volume, "percentavailable", Signal::VolumeSpace, true},
      {Entity::Interface, "inpercentutil", Signal::InterfaceUtilization, false},
      {Entity::Interface, "outpercentutil", Signal::InterfaceUtilization, false},
      {Entity::Interface, "percentutil", Signal::InterfaceUtilization, false},
  };
  for (const auto& m : kMetrics) {
    if (m.entity == ent && m.field == field) {
      t.signal = m.signal;
      t.available = m.available;
      return t;
    }
  }
  // Whatever the field, a clause on a component or a custom poller names that signal; its row in
  // the signal table holds the reason for not translating it.
  if (ent == Entity::Component) {
    t.signal = Signal::ComponentDown;
  } else if (ent == Entity::Poller) {
    t.signal = Signal::PollerValue;
  }
  return t;
}

// The node field a scope clause reads, as the node holds it; nullopt for a
// field the estate does not hold.
std::optional<std::string> nodeField(const estate::Node& n, const condition::FieldParts& f) {
  // Keeps two kinds of absence apart: nullopt says that the estate has no such field at all, an
  // empty string that this node has no value. scopeClause() relies on it when it tries a field on
  // an empty node.
  const std::string field = lower(f.field);
  if (entityOf(f) == Entity::NodeProperty) {
    if (n.CustomProperties) {
      for (const auto& [k, v] : *n.CustomProperties) {
        if (same(k, f.field)) return v;
      }
    }
    // A custom property that is missing on this node reads as empty, so IS NULL holds for it and
    // an equality with a real value fails.
    return std::string();
  }
  if (field == "caption" || field == "nodename" || field == "sysname") return n.Caption;
  if (field == "vendor") return n.Vendor;
  if (field == "machinetype") return n.MachineType;
  if (field == "ip_address" || field == "ipaddress" || field == "ip") return n.IPAddress;
  if (field == "dns") return n.DNS;
  if (field == "location") return n.Location;
  if (field == "objectsubtype") return n.ObjectSubType;
  if (field == "sysobjectid") return n.SysObjectID;
  if (field == "status") return std::to_string(n.Status);
  if (field == "nodeid") return std::to_string(n.ID);
  return std::nullopt;
}

// SQL Server's LIKE with its default collation: % and _ wildcards, letters
// without regard to case.
bool like(std::string_view text, std::string_view pattern) {
  // Walks both texts once and goes back to the last % on a mismatch, giving it one more character
  // each time. For "sw-a01" and "sw%01" the % first takes nothing, then "-", then "-a", after
  // which "01" matches. Remembering the last % is enough, since an earlier one need not take more
  // once the part after it has matched.
  std::string t = lower(text), p = lower(pattern);
  size_t ti = 0, pi = 0, star = std::string::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '_' || p[pi] == t[ti])) {
      ++ti;
      ++pi;
    } else if (pi < p.size() && p[pi] == '%') {
      star = pi++;
      mark = ti;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  // What is left of the pattern may be % signs, which match nothing; anything else still wants
  // text.
  return pi == p.size();
}

// Compares as numbers when both sides are numbers, so "10" equals "10.0" and "9" is less than
// "10". Otherwise equality ignores ASCII case, and the ordering operators give false rather than
// compare letters.
bool compareValues(std::string_view have, std::string_view op, const Node& want) {
  // A null constant is matched against emptiness: "=" holds for an empty value, and every other
  // operator is taken as "is not null".
  if (want.nil) return op == "=" ? have.empty() : !have.empty();
  double a = 0, b = 0;
  const bool numbers = numberText(have, a) && numberText(want.value, b);
  if (op == "=") return numbers ? a == b : same(have, want.value);
  if (op == "<>" || op == "!=") return numbers ? a != b : !same(have, want.value);
  if (op == "LIKE") return like(have, want.value);
  if (!numbers) return false;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  if (op == ">=") return a >= b;
  return false;
}

// Whether node `n` (in groups `groups`) passes a scope clause; nullopt when
// the clause reads something the estate does not hold.
std::optional<bool> passes(const Node& c, const estate::Node& n,
                           const std::vector<std::string_view>& groups) {
  // Unknown is kept apart from false, because NOT would turn a false answer into a pass.
  if (c.kind != NodeKind::Operator) return std::nullopt;
  if (c.value == "AND" || c.value == "OR") {
    bool all = true, any = false;
    for (const auto& x : c.children) {
      auto r = passes(x, n, groups);
      // One unreadable branch makes the whole AND or OR unknown, even if the other branches would
      // decide it. The loop does not stop early at a decided answer either, so an unreadable
      // branch is found whatever the node's values are, which the trial in scopeClause() depends
      // on.
      if (!r) return std::nullopt;
      all = all && *r;
      any = any || *r;
    }
    return c.value == "AND" ? all : any;
  }
  if (c.value == "NOT" && c.children.size() == 1) {
    auto r = passes(c.children[0], n, groups);
    if (!r) return std::nullopt;
    return !*r;
  }
  auto cmp = comparison(c);
  if (!cmp) return std::nullopt;
  std::vector<std::string> have;
  if (entityOf(cmp->field) == Entity::Group) {
    if (!same(cmp->field.field, "Name")) return std::nullopt;
    for (auto g : groups) have.emplace_back(g);
    // A node in no group is given one empty name. Without it the list would be empty, and IS NULL,
    // which asks for one empty entry, would fail for such a node.
    if (have.empty()) have.emplace_back();
  } else if (entityOf(cmp->field) == Entity::Node || entityOf(cmp->field) == Entity::NodeProperty) {
    auto v = nodeField(n, cmp->field);
    if (!v) return std::nullopt;
    have.push_back(std::move(*v));
  } else {
    return std::nullopt;
  }
  // A node may be in several groups, so a test holds when one of its values meets it; a node field
  // gives a list of one.
  auto any = [&](auto test) {
    for (const auto& h : have) {
      if (test(h)) return true;
    }
    return false;
  };
  const std::string& op = cmp->op;
  if (op == "IS NULL" || op == "ISNULL") return any([](const std::string& h) { return h.empty(); });
  if (op == "ISNOTNULL") return any([](const std::string& h) { return !h.empty(); });
  if (op == "IN") {
    return any([&](const std::string& h) {
      for (const Node* v : cmp->values) {
        if (compareValues(h, "=", *v)) return true;
      }
      return false;
    });
  }
  // The operators below compare with a single constant. Any other count makes the clause
  // unreadable rather than false.
  if (cmp->values.size() != 1) return std::nullopt;
  if (op == "<>" || op == "!=") {
    // Not equal for every group the node is in.
    for (const auto& h : have) {
      // For a node in Core and Lab, Name = 'Core' holds but Name <> 'Core' must not, although Lab
      // differs from Core; hence one equal group is enough to fail.
      if (!compareValues(h, op, *cmp->values[0])) return false;
    }
    return true;
  }
  return any([&](const std::string& h) { return compareValues(h, op, *cmp->values[0]); });
}

// The values of a clause "field = v" or "field IN (v, ...)"; empty otherwise.
std::vector<std::string> equalValues(const Comparison& c) {
  // A null among the constants empties the whole list, since a tag or host group condition cannot
  // say "no value". The callers then fall back to testing each host.
  std::vector<std::string> out;
  if (c.op != "=" && c.op != "IN") return out;
  for (const Node* v : c.values) {
    if (v->nil) return {};
    out.push_back(v->value);
  }
  return out;
}

// A clause of the scope: what kind of Zabbix condition carries it.
ScopeClause scopeClause(const Node& n, Signal signal) {
  // Picks the most direct Zabbix condition that can carry the clause: a tag or host group where
  // the values are plain equalities, a list of hosts where the estate can answer the test, and
  // None where it cannot. The expression is kept in each case, because placeAlerts() tests it on
  // every host in the plan unless the kind is None or Carried.
  ScopeClause s;
  s.expr = n;
  s.text = readable(n);
  auto cmp = comparison(n);
  // An OR or NOT of node fields: tested on each node, when it reads only
  // what the estate holds.
  if (!cmp) {
    // An empty node is enough for the trial: the answer itself is ignored, and what counts is
    // whether there is one.
    const estate::Node probe;
    s.kind = passes(n, probe, {}).has_value() ? ScopeKind::Hosts : ScopeKind::None;
    return s;
  }
  const Entity ent = entityOf(cmp->field);
  const std::string field = lower(cmp->field.field);
  if (ent == Entity::Volume && signal == Signal::VolumeSpace &&
      (field == "type" || field == "volumetype") && cmp->op == "=" && cmp->values.size() == 1 &&
      same(cmp->values[0]->value, "Fixed Disk")) {
    // The stock file system discovery keeps fixed disks only (its
    // {$VFS.FS.FSTYPE.MATCHES} and {$VFS.FS.FSDRIVETYPE.MATCHES}).
    s.kind = ScopeKind::Carried;
    return s;
  }
  // Name = 'Core' or Name IN (...) can be a host group condition. Another operator on the name,
  // such as LIKE, is tested on each node, and another field of the group cannot be carried.
  if (ent == Entity::Group) {
    auto values = equalValues(*cmp);
    if (same(cmp->field.field, "Name") && !values.empty()) {
      s.kind = ScopeKind::HostGroup;
      s.values = std::move(values);
    } else {
      s.kind = same(cmp->field.field, "Name") ? ScopeKind::Hosts : ScopeKind::None;
    }
    return s;
  }
  if (ent != Entity::Node && ent != Entity::NodeProperty) return s;  // None
  // The same trial with an empty node, for a single field: nullopt means that no node can answer,
  // and the kind stays None.
  const estate::Node probe;
  if (!nodeField(probe, cmp->field)) return s;  // a field the estate does not hold
  auto values = equalValues(*cmp);
  // A tag condition compares exact text, so the value has to be usable as it stands: not empty, at
  // most 255 bytes, and with nothing that unsafeParts() objects to. One unsuitable value sends the
  // whole clause to the host list.
  auto safeTag = [](const std::string& v) {
    return !v.empty() && v.size() <= 255 && unsafeParts(v, Field::Macros) == 0;
  };
  const bool tagValues = !values.empty() && std::all_of(values.begin(), values.end(), safeTag);
  if (ent == Entity::NodeProperty) {
    // Tag names starting with "orion." are used for facts about the node, such as orion.vendor
    // below. A custom property with such a name is therefore tested on the hosts and not matched
    // as a tag.
    const bool ownName = lower(cmp->field.field).starts_with("orion.");
    // The property's name becomes the tag's name, so it must pass the same test as the values.
    if (tagValues && !ownName && safeTag(cmp->field.field)) {
      s.kind = ScopeKind::Tag;
      s.tag = cmp->field.field;
      s.values = std::move(values);
    } else {
      s.kind = ScopeKind::Hosts;
    }
    return s;
  }
  // Only equalities get here, as tagValues is false for an empty list: Vendor LIKE 'Cis%' goes on
  // to the end and becomes a test on each host.
  if (field == "vendor" && tagValues) {
    s.kind = ScopeKind::Vendor;
    s.tag = "orion.vendor";
    s.values = std::move(values);
    return s;
  }
  if (field == "objectsubtype" && tagValues) {
    s.kind = ScopeKind::Tag;
    s.tag = "orion.poll_method";
    s.values = std::move(values);
    return s;
  }
  // Both kinds make placeAlerts() list the hosts one by one; they differ in the words alerts.csv
  // shows.
  s.kind = field == "caption" || field == "nodename" || field == "sysname" ? ScopeKind::HostName
                                                                           : ScopeKind::Hosts;
  return s;
}

// Whether a reset condition is the trigger's own inverse (Nodes.Status = 1
// for a node down, the value back under the same threshold).
bool inverseReset(const Node& reset, const AlertReading& r) {
  // Needs r.signal, r.orionField, r.comparison and r.orionValue, so it works only after
  // readAlert() has filled them. Anything it does not recognise counts as a reset of its own and
  // makes the alert partial.
  auto cmp = comparison(reset);
  if (!cmp) return false;
  const std::string field =
      (cmp->field.via.empty() ? cmp->field.entity : cmp->field.via) + "." + cmp->field.field;
  if (r.signal == Signal::NodeDown || r.signal == Signal::InterfaceDown) {
    return field == r.orionField && cmp->op == "=" && cmp->values.size() == 1 &&
           (cmp->values[0]->value == "1" || same(cmp->values[0]->value, "Up"));
  }
  // The threshold must be the same text. For a trigger at > 90 a reset at < 80 is a second
  // threshold, which the stock trigger does not have.
  if (field != r.orionField || cmp->values.size() != 1 || cmp->values[0]->value != r.orionValue)
    return false;
  auto flip = [](std::string_view op) -> std::string {
    if (op == ">") return "<=";
    if (op == ">=") return "<";
    if (op == "<") return ">=";
    if (op == "<=") return ">";
    return "";
  };
  // Takes the exact opposite and also the strict one: for a trigger at > 90 both <= 90 and < 90
  // pass, as they differ at exactly 90 alone.
  return cmp->op == flip(r.comparison) || (cmp->op == "<" && r.comparison == ">") ||
         (cmp->op == ">" && r.comparison == "<");
}

// Every item of a chain with an expression, nested chains flattened.
void expressionItems(const condition::Chain& c, std::vector<const condition::Item*>& out) {
  // Nested chains come before the item that holds them. The pointers lead into the chain, so the
  // readings must stay in place while the list is used.
  for (const auto& i : c.items) {
    for (const auto& n : i.nested) expressionItems(n, out);
    if (i.expr) out.push_back(&i);
  }
}

// Sets the outcome whatever it was before; callers return straight after it, so later steps cannot
// soften it.
void notTranslated(AlertReading& r, std::string why) {
  r.outcome = AlertOutcome::NotTranslated;
  r.why.push_back(std::move(why));
}

// Lowers the outcome only from Translated, so an alert already marked as not translated stays so.
// The reason is added in either case, and several may pile up.
void partly(AlertReading& r, std::string why) {
  if (r.outcome == AlertOutcome::Translated) r.outcome = AlertOutcome::Partial;
  r.why.push_back(std::move(why));
}

// The reset conditions: whether the definition resets and whether its reset
// is carried.
void readReset(const estate::Alert& a, AlertReading& r) {
  // A definition without reset conditions keeps the recovery flag it has, and no reason is added.
  if (!a.ResetConditions || a.ResetConditions->empty()) return;
  for (const auto& text : *a.ResetConditions) {
    auto reading = condition::readCondition(text);
    if (!reading) {
      partly(r, "the reset condition could not be read: the stock trigger's own recovery applies");
      return;
    }
    for (const auto& item : reading->chain.items) {
      // With recovery off, actionsJson() writes no recovery operation for this alert.
      if (item.chainType == "NoReset") {
        r.recovery = false;
        continue;
      }
      if (!item.expr) continue;  // when the trigger ends, after a time: the stock recovery
      std::vector<const Node*> parts;
      clauses(*item.expr, parts);
      for (const Node* p : parts) {
        if (p->kind == NodeKind::Event) continue;  // the update that re-tests it
        if (inverseReset(*p, r)) continue;
        partly(r, "the reset condition " + readable(*p) +
                      " is not carried: the stock trigger recovers by its own expression");
      }
    }
  }
}

}  // namespace

std::string_view outcomeText(AlertOutcome o) {
  switch (o) {
    case AlertOutcome::Translated:
      return "translated";
    case AlertOutcome::Partial:
      return "partial";
    case AlertOutcome::NotTranslated:
      return "not translated";
  }
  return "";
}

// Goes from the cheap checks to the costly ones and returns at the first reason that rules out a
// translation; after the signal and threshold are settled, the remaining steps can lower the
// outcome to partial at most. Being a candidate does not stop the reading: the alert is still
// translated, but placeAlerts() sets no macros for it and leaves its action disabled.
AlertReading readAlert(const estate::Alert& a, bool history) {
  AlertReading r;
  if (!a.Enabled) {
    r.candidate = true;
    r.why.emplace_back("disabled in Orion: carried disabled, a candidate not to migrate");
  } else if (history && a.FireCount12Months == 0) {
    r.candidate = true;
    r.why.emplace_back(
        "no trigger event in the last 12 months: carried disabled, a candidate not to migrate");
  }
  if (!a.TriggerConditions || a.TriggerConditions->empty()) {
    notTranslated(r, "the estate holds no trigger condition for it");
    return r;
  }
  std::vector<condition::Reading> readings;
  // One unreadable text is enough to give up, as the alert cannot be judged from the others alone.
  for (const auto& text : *a.TriggerConditions) {
    auto reading = condition::readCondition(text);
    if (!reading) {
      notTranslated(r, "its trigger condition could not be read (the page shows it as written)");
      return r;
    }
    readings.push_back(std::move(*reading));
  }
  // Filled after readings is complete, since the pointers would dangle if that vector grew and
  // moved its elements.
  std::vector<const condition::Item*> items;
  for (const auto& reading : readings) expressionItems(reading.chain, items);
  if (items.empty()) {
    notTranslated(r, "its trigger condition holds no expression");
    return r;
  }
  // The count runs over all the texts and their nested chains, so two simple conditions are
  // refused just as one chain of two is.
  if (items.size() > 1) {
    notTranslated(r, "a chain of " + std::to_string(items.size()) +
                         " conditions: Zabbix's stock triggers watch one");
    return r;
  }
  const condition::Item& item = *items[0];
  std::vector<const Node*> parts, scopeParts;
  clauses(*item.expr, parts);
  // The item's own scope is kept apart from the expression: its clauses are not searched for a
  // signal and go straight to the scope below.
  if (item.scope) clauses(*item.scope, scopeParts);
  // The signal: exactly one clause names it; events on the signal's own field
  // only say when Orion tests it.
  std::vector<const Node*> rest;
  SignalTest found;
  std::vector<std::string> events;
  for (const Node* p : parts) {
    SignalTest t = signalOf(*p);
    if (!t.notTranslated.empty()) {
      notTranslated(r, t.notTranslated);
      return r;
    }
    if (t.signal == Signal::None) {
      if (p->kind == NodeKind::Event) {
        // Held back until the loop is done, because the signal's field, which an event must match,
        // may come from a later clause.
        events.push_back(p->value);
      } else {
        rest.push_back(p);
      }
      continue;
    }
    // Two different signals would need two stock triggers to fire together, which one trigger-name
    // condition cannot ask for.
    if (found.signal != Signal::None && found.signal != t.signal) {
      r.signal = found.signal;
      notTranslated(r, "it watches two things at once (" +
                           std::string(signalRow(found.signal).name) + " and " +
                           std::string(signalRow(t.signal).name) + ")");
      return r;
    }
    // CPULoad > 80 AND CPULoad < 90 ends here. Component clauses are let through, so that the
    // alert gets the reason from the signal table instead.
    if (found.signal == t.signal && t.signal != Signal::ComponentDown) {
      // A second test of the same signal (a band): not one threshold.
      r.signal = t.signal;
      notTranslated(r, "it tests " + std::string(signalRow(t.signal).name) +
                           " twice: a band has no stock trigger");
      return r;
    }
    if (found.signal == Signal::None) found = t;
  }
  r.signal = found.signal;
  if (r.signal == Signal::None) {
    std::string what = readable(*item.expr);
    notTranslated(r, "it watches nothing a stock Zabbix trigger watches: " +
                         (what.size() > 200 ? what.substr(0, 200) + "..." : what));
    return r;
  }
  const SignalRow& row = signalRow(r.signal);
  if (!row.notTranslated.empty()) {
    notTranslated(r, std::string(row.notTranslated));
    return r;
  }
  // An event on the same field, such as an update of Nodes.CPULoad beside a CPU threshold, adds
  // nothing and is dropped. An event on another field would change when the alert fires, so it
  // ends the translation.
  for (const auto& e : events) {
    auto f = condition::fieldParts(e.substr(e.find('.') + 1));
    const std::string field = (f.via.empty() ? f.entity : f.via) + "." + f.field;
    if (field != found.field) {
      notTranslated(r, "the event " + e + " has no Zabbix counterpart");
      return r;
    }
  }
  r.orionField = found.field;
  r.comparison = found.op;
  r.orionValue = found.value;
  // Signals without a threshold macro, such as node down, skip this and leave macroValue empty,
  // which later means that no macro is planned.
  if (!row.criticalMacro.empty()) {
    double v = 0;
    const bool up = found.op == ">" || found.op == ">=";
    const bool down = found.op == "<" || found.op == "<=";
    if (!numberText(found.value, v)) {
      notTranslated(r, "its threshold " + quotedValue(found.value) + " is not a number");
      return r;
    }
    // The stock triggers fire above their macro. A used percentage must therefore be tested with >
    // or >=, and a free percentage with < or <=, because it turns round when it is converted.
    if (found.available ? !down : !up) {
      notTranslated(r, "it alerts on a low " + std::string(row.name) +
                           "; the stock trigger watches a high one");
      return r;
    }
    // VolumePercentAvailable < 15 becomes 100 - 15 = 85 percent used; ResponseTime > 500 becomes
    // 500 * 0.001 = 0.5 seconds.
    double m = found.available ? 100 - v : v * row.scale;
    r.macroValue = numberOut(m);
  }
  // The scope: the rest of the expression and the item's own scope.
  for (const Node* p : rest) r.scope.push_back(scopeClause(*p, r.signal));
  for (const Node* p : scopeParts) r.scope.push_back(scopeClause(*p, r.signal));
  for (const auto& s : r.scope) {
    if (s.kind == ScopeKind::None)
      partly(r, "the clause " + s.text +
                    " has no Zabbix counterpart: the action and macros reach every object it "
                    "would have left out");
  }
  if (!item.sustain.empty())
    partly(r, "held for at least " + condition::durationText(item.sustain) +
                  " in Orion: the stock trigger's own time window applies");
  // Comes last because inverseReset() compares with the signal, field and value stored above.
  readReset(a, r);
  return r;
}

// Relies on a.macros being sorted by node, as placeAlerts() leaves it: a binary search finds the
// node's first macro and the walk ends at the next node. The node is an index into the plan's
// nodes, not an Orion ID. The pointers hold until a.macros changes.
std::vector<const AlertMacro*> macrosOf(const Alerts& a, size_t node) {
  std::vector<const AlertMacro*> out;
  auto it = std::lower_bound(a.macros.begin(), a.macros.end(), node,
                             [](const AlertMacro& m, size_t n) { return m.node < n; });
  for (; it != a.macros.end() && it->node == node; ++it) out.push_back(&*it);
  return out;
}

namespace {

// A name cut to `max` bytes on a character boundary.
std::string cutName(std::string s, size_t max) {
  // The limit counts bytes, so the cut may fall inside a UTF-8 character; s[n] is then a
  // continuation byte and n steps back to the character's first byte. With a limit of 64 and a
  // two-byte character at bytes 63 and 64, 63 bytes are kept.
  if (s.size() <= max) return s;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

// Compares as numbers, since as text "100" would come before "90". The values were written by
// numberOut(). For free space they are already in used percent, so lower is stricter there too.
bool stricter(std::string_view a, std::string_view b) {
  double x = 0, y = 0;
  numberText(a, x);
  numberText(b, y);
  return x < y;
}

}  // namespace

Alerts placeAlerts(const estate::Estate& e, const Plan& p, bool actionsEnabled) {
  Alerts out;
  out.actionsEnabled = actionsEnabled;
  // Without definitions or nodes there is nothing to place; the lists stay empty and the loops
  // below may dereference both.
  if (!e.AlertDefinitions || !e.Nodes) return out;
  // The Orion group names of each node (its group IDs, as the plan reads them).
  std::map<int64_t, std::string_view> groupName;
  // The names are views into the estate, which must outlive this call. Of two groups with one ID,
  // emplace() keeps the first.
  if (e.Groups) {
    for (const auto& g : *e.Groups) groupName.emplace(g.ID, g.Name);
  }
  std::map<int64_t, std::vector<std::string_view>> groupNames;
  for (const auto& n : *e.Nodes) {
    if (!n.GroupIDs) continue;
    // An ID that no group has is passed over, so the node simply lacks that name.
    for (int64_t id : *n.GroupIDs) {
      auto it = groupName.find(id);
      if (it != groupName.end()) groupNames[n.ID].push_back(it->second);
    }
  }
  // A named empty list lets the reference below bind to either side without copying a node's
  // groups.
  static const std::vector<std::string_view> kNoGroups;
  struct Setting {
    size_t alert;
    std::string value;
  };
  // Keyed by the host's index in p.nodes and the macro's name. The map's order is what leaves
  // out.macros sorted for macrosOf().
  std::map<std::pair<size_t, std::string>, std::vector<Setting>> settings;
  const auto& defs = *e.AlertDefinitions;
  // One plan is pushed for each definition, translated or not, so d is also the plan's index in
  // out.alerts. Settings and conflicts store d and depend on this.
  for (size_t d = 0; d < defs.size(); ++d) {
    const estate::Alert& a = defs[d];
    AlertPlan ap;
    ap.definition = d;
    ap.reading = readAlert(a, e.AlertHistoryAvailable);
    // Refers to the reading inside ap, so changes made through ap.reading below are seen here as
    // well.
    const AlertReading& r = ap.reading;
    const SignalRow& row = signalRow(r.signal);
    const bool placed = r.outcome != AlertOutcome::NotTranslated;
    if (placed) {
      for (size_t k : p.hosts) {
        const HostPlan& h = p.nodes[k];
        const estate::Node& n = (*e.Nodes)[h.node];
        auto g = groupNames.find(n.ID);
        const auto& groups = g == groupNames.end() ? kNoGroups : g->second;
        bool in = true;
        for (const auto& s : r.scope) {
          // None cannot be tested, and Carried is already met by the stock discovery, so neither
          // may narrow the hosts.
          if (s.kind == ScopeKind::None || s.kind == ScopeKind::Carried) continue;
          auto pass = passes(s.expr, n, groups);
          in = in && pass.value_or(true);
        }
        if (!in) continue;
        ap.hosts.push_back(k);
      }
      // The hosts whose templates watch the signal.
      // Of those, the hosts whose trigger reads the signal's own macro.
      std::vector<size_t> covered, readsMacro;
      // Built in the same way as the masks of templateSignals().
      const uint32_t bit = 1u << unsigned(r.signal);
      for (size_t k : ap.hosts) {
        uint32_t bits = 0, macroBits = 0;
        for (auto t : p.nodes[k].templates) {
          // The masks of a host's templates are joined: one template that watches the signal
          // covers the host, whichever of them it is.
          bits |= templateSignals(t, p.version);
          macroBits |= templateMacroSignals(t, p.version);
        }
        if (bits & bit) {
          covered.push_back(k);
          if (macroBits & bit) readsMacro.push_back(k);
        } else {
          // Such a host stays in ap.hosts, and so in the count of alerts.csv, but gets no macro
          // and is not listed in the action.
          ++ap.uncovered;
        }
      }
      if (ap.uncovered > 0)
        ap.reading.why.push_back(std::to_string(ap.uncovered) + " of " +
                                 std::to_string(ap.hosts.size()) +
                                 " hosts in scope have no stock trigger for " +
                                 std::string(row.name) + " in their templates");
      if (ap.uncovered > 0 && ap.reading.outcome == AlertOutcome::Translated)
        ap.reading.outcome = AlertOutcome::Partial;
      // For volume space a critical alert keeps the two names with "critically", one per spelling,
      // and another alert keeps all four.
      for (auto n : row.names) {
        if (n.empty()) continue;
        // A warning on space acts on the "low" triggers as well as the
        // critical ones; a critical one on the critical ones alone.
        if (r.signal == Signal::VolumeSpace && criticalSeverity(a.Severity) &&
            n.find("critically") == std::string_view::npos)
          continue;
        ap.triggers.emplace_back(n);
      }
      // From here on a threshold exists. The macro's name is stored even when no host receives it,
      // so that the report can show the value.
      if (!r.macroValue.empty()) {
        ap.macro = std::string(criticalSeverity(a.Severity) ? row.criticalMacro : row.warningMacro);
        const bool whole = std::none_of(r.scope.begin(), r.scope.end(), [](const ScopeClause& s) {
          return s.kind == ScopeKind::None;
        });
        // A macro acts on the whole host. With a clause that could not be carried, ap.hosts may
        // hold hosts Orion left out, and their thresholds would change as well; so nothing is set
        // and the reason is given instead.
        if (!r.candidate && whole) {
          // Stored as a wish, not yet as a result: the loop at the end chooses between alerts that
          // want the same macro on the same host.
          for (size_t k : readsMacro) settings[{k, ap.macro}].push_back({d, r.macroValue});
          if (readsMacro.size() < covered.size())
            ap.reading.why.push_back(std::to_string(covered.size() - readsMacro.size()) +
                                     " hosts' templates read a threshold macro of their own for " +
                                     std::string(row.name) + ": set it by hand (" + r.macroValue +
                                     " in " + ap.macro + "'s unit)");
        } else {
          ap.reading.why.push_back(
              "its macro " + ap.macro + " = " + r.macroValue + " is not set: " +
              (r.candidate ? "a candidate not to migrate" : "its scope is not carried whole"));
        }
      }
      // The action: the trigger names, a severity, the scope.
      const bool byHosts = [&] {
        // Zabbix ORs conditions of one type. Two tag clauses, City = A and Dept = B, would reach
        // hosts that meet either, where Orion wants both; a second clause of a type therefore
        // switches the action to a list of hosts. A vendor clause counts as a tag, as it becomes
        // one.
        std::set<ScopeKind> kinds;
        for (const auto& s : r.scope) {
          if (s.kind == ScopeKind::HostName || s.kind == ScopeKind::Hosts) return true;
          if (s.kind == ScopeKind::Vendor || s.kind == ScopeKind::Tag ||
              s.kind == ScopeKind::HostGroup) {
            // One condition type per clause: Zabbix ORs conditions of a type.
            const ScopeKind k = s.kind == ScopeKind::Vendor ? ScopeKind::Tag : s.kind;
            if (!kinds.insert(k).second) return true;
          }
        }
        return false;
      }();
      // An action whose hosts have no fitting trigger could not fire, so none is made; the reason
      // goes into the report.
      if (covered.empty()) {
        ap.reading.why.push_back("no action: no host of the estate in its scope watches " +
                                 std::string(row.name));
      } else {
        ap.action = true;
        ap.enabled = actionsEnabled && a.Enabled && !r.candidate;
        // The ID stands near the front of both names, so it survives the cut to 64 bytes and keeps
        // alerts with the same long name apart. That matters because the action refers to its user
        // group by name.
        const std::string id = std::to_string(a.ID);
        ap.actionName =
            cutName(safeText("Orion alert " + id + ": " + a.Name, Field::Plain), kActionNameMax);
        ap.userGroup =
            cutName(safeText("Orion alert " + id + ": " + a.Name, Field::Plain), kUserGroupNameMax);
        for (const auto& t : ap.triggers)
          ap.conditions.push_back({kConditionTriggerName, kOpContains, t, "", ""});
        // A floor above the stock trigger's priority would silence it. A critical CPU alert maps
        // to 4, but the CPU triggers start at 2, so the condition asks for 2 or more.
        ap.severity = std::min(zabbixSeverity(a.Severity), row.lowestPriority);
        // A critical space alert names the "critically low" triggers alone, so its floor need not
        // go down to the 2 of the plain "low" ones: Critical gives min(4, 3) = 3.
        if (r.signal == Signal::VolumeSpace && criticalSeverity(a.Severity))
          ap.severity = std::min(zabbixSeverity(a.Severity), 3);
        ap.conditions.push_back(
            {kConditionSeverity, kOpAtLeast, std::to_string(ap.severity), "", ""});
        if (byHosts) {
          // Lists the covered hosts, not all in scope; the others have no trigger to act on.
          for (size_t k : covered)
            ap.conditions.push_back(
                {kConditionHost, kOpEquals, std::string(p.nodes[k].host), "", "host"});
        } else {
          for (const auto& s : r.scope) {
            if (s.kind == ScopeKind::Vendor || s.kind == ScopeKind::Tag) {
              for (const auto& v : s.values)
                ap.conditions.push_back({kConditionTagValue, kOpEquals, v, s.tag, ""});
            } else if (s.kind == ScopeKind::HostGroup) {
              // Hosts share groups, so a set keeps each path from being written more than once.
              // The paths are taken from groups that covered hosts are really in.
              std::set<std::string> paths;
              for (size_t k : covered) {
                for (size_t gi : p.nodes[k].groups) {
                  const std::string& path = p.groups[gi].name;
                  for (const auto& v : s.values) {
                    // The group's own path ends in its name.
                    std::string_view tail = path;
                    size_t slash = tail.rfind('/');
                    if (slash != std::string_view::npos) tail.remove_prefix(slash + 1);
                    std::string name = v;
                    // A slash separates levels in a Zabbix group path, so an Orion name is
                    // compared with its slashes replaced: "Core/DC1" matches a path whose last
                    // part is "Core_DC1".
                    std::replace(name.begin(), name.end(), '/', '_');
                    if (same(tail, name)) paths.insert(path);
                  }
                }
              }
              for (const auto& path : paths)
                ap.conditions.push_back({kConditionHostGroup, kOpEquals, path, "", "hostgroup"});
            }
          }
        }
        // Zabbix notifies a user only about hosts that user may read, so the alert's user group
        // needs read rights on the groups of each covered host. The set drops duplicates and puts
        // the names in a fixed order.
        std::set<std::string> rights;
        for (size_t k : covered) {
          for (size_t gi : p.nodes[k].groups) rights.insert(p.groups[gi].name);
        }
        ap.rights.assign(rights.begin(), rights.end());
      }
    }
    out.alerts.push_back(std::move(ap));
  }
  // One value per macro and host: of two, a critical alert's over another's,
  // then the stricter (the lower threshold).
  for (auto& [key, list] : settings) {
    // For a critical alert at 90 and a warning at 80 on one macro, 90 is kept: severity is
    // compared first, and the lower threshold decides between alerts of equal rank.
    auto better = [&](const Setting& x, const Setting& y) {
      const bool cx = criticalSeverity(defs[x.alert].Severity);
      const bool cy = criticalSeverity(defs[y.alert].Severity);
      if (cx != cy) return cx;
      return stricter(x.value, y.value);
    };
    // The list holds at least one setting, since a key is made by adding one. On a tie the earlier
    // definition stays, because better() must be strictly true to replace it.
    const Setting* kept = &list[0];
    for (const auto& s : list) {
      if (better(s, *kept)) kept = &s;
    }
    for (const auto& s : list) {
      // Two alerts that want the same value do not conflict; the macro is then credited to the
      // kept one alone.
      if (&s != kept && s.value != kept->value)
        out.conflicts.push_back(
            {key.second, key.first, kept->alert, s.alert, kept->value, s.value});
    }
    // One entry per host and macro, added in the map's order, which sorts by host index first.
    out.macros.push_back({key.first, key.second, kept->value, kept->alert});
  }
  return out;
}

}  // namespace zabbix
