/*
 * Turns a finished plan, with the estate it was made from, into Zabbix import documents of up to
 * kHostsPerFile hosts each. writeImportFile takes the slice of hosts for one file, gathers the
 * groups and poller templates that slice uses, then streams version, groups, templates and hosts
 * through one json::Writer in a single pass. The helpers write straight into that writer, so the
 * order of calls is the order of members, and each helper closes what it opens. Plan and estate
 * are only read; the scratch shared from host to host is one HostTexts, refilled for each.
 */
#include "zabbix/import_file.hpp"

#include <algorithm>

#include "json/writer.hpp"
#include "zabbix/address.hpp"
#include "zabbix/host_texts.hpp"
#include "zabbix/poller_values.hpp"
#include "zabbix/safe_text.hpp"
#include "zabbix/uuid.hpp"

namespace zabbix {
namespace {

// Each value in the document goes out as a JSON string, numbers and flags included ("0", "YES"),
// so this one helper covers nearly all members.
void member(json::Writer& w, std::string_view k, std::string_view v) {
  w.key(k);
  w.string(v);
}

// An empty list still writes its key with an empty array; a caller that wants the member left out
// has to test first.
void nameList(json::Writer& w, std::string_view k, const std::vector<std::string_view>& names) {
  w.key(k);
  w.beginArray();
  for (auto n : names) {
    w.beginObject();
    member(w, "name", n);
    w.endObject();
  }
  w.endArray();
}

// The pairs hold (name, uuid) so that sorting them orders by name, while the output puts the uuid
// first.
void groupList(json::Writer& w, std::string_view k,
               const std::vector<std::pair<std::string_view, std::string_view>>& groups) {
  w.key(k);
  w.beginArray();
  for (auto [name, uuid] : groups) {
    w.beginObject();
    member(w, "uuid", uuid);
    member(w, "name", name);
    w.endObject();
  }
  w.endArray();
}

// The preprocessing steps of a poller's item after its value is taken: change
// per second, a multiplier. `walked` puts first the step that takes a row's
// value out of the walk (7.0's table form).
void pollerSteps(json::Writer& w, const Plan& p, const PollerPlan& t, std::string_view walked) {
  // Without any step the member is left out altogether, not written as an empty array.
  if (!t.perSecond && t.multiplier.empty() && walked.empty()) return;
  auto step = [&](std::string_view type, std::initializer_list<std::string_view> params) {
    w.beginObject();
    member(w, "type", type);
    // {""} and {} differ here: the first writes "parameters" with one empty string, the second
    // writes no "parameters" at all. The CHANGE_PER_SECOND step below relies on this to suit both
    // versions.
    if (params.size() > 0) {
      w.key("parameters");
      w.beginArray();
      for (auto v : params) w.string(v);
      w.endArray();
    }
    w.endObject();
  };
  w.key("preprocessing");
  w.beginArray();
  // Steps run in the order listed, so the order matters: first the row's value, then the rate,
  // then the multiplier. A counter that goes from 100 to 160 in 60 seconds gives 1 per second, and
  // with a multiplier of 8 the item stores 8.
  if (!walked.empty()) step("SNMP_WALK_VALUE", {walked, "0"});
  if (t.perSecond) {
    if (versionRow(p.version).perSecondParameters)
      step("CHANGE_PER_SECOND", {""});
    else
      step("CHANGE_PER_SECOND", {});
  }
  if (!t.multiplier.empty()) step("MULTIPLIER", {t.multiplier});
  w.endArray();
}

// The value's members of an item or item prototype.
void pollerValue(json::Writer& w, const PollerPlan& t) {
  member(w, "value_type", t.valueType);
  if (!t.units.empty()) member(w, "units", t.units);
}

// The description and the state of a poller's item or item prototype, and a
// disabled poller's walk or rule.
void pollerState(json::Writer& w, const PollerPlan& t) {
  // Only the disabled state is written, since an item without "status" is enabled on import. For a
  // table the state goes on the walk and the rule, not on the item prototype.
  if (!t.enabled) member(w, "status", "DISABLED");
}
void pollerDescription(json::Writer& w, const PollerPlan& t) {
  if (!t.description.empty()) member(w, "description", t.description);
}

// The triggers of a poller's thresholds, as `key` ("triggers" of an item,
// "trigger_prototypes" of an item prototype) lists them: the warning one
// depends on the critical one, which hides it while both fire.
void pollerTriggers(json::Writer& w, const PollerPlan& t, std::string_view key) {
  if (t.triggers.empty()) return;
  w.key(key);
  w.beginArray();
  for (size_t i = 0; i < t.triggers.size(); ++i) {
    const PollerTrigger& g = t.triggers[i];
    w.beginObject();
    member(w, "uuid", g.uuid);
    member(w, "expression", g.expression);
    member(w, "name", g.name);
    member(w, "priority", g.priority);
    member(w, "description", g.description);
    // The dependency points at the very next trigger in the list, so the plan has to put the
    // critical trigger directly after its warning. A warning that stands last, or alone, gets no
    // dependency.
    if (i + 1 < t.triggers.size() && g.priority == "WARNING") {
      const PollerTrigger& next = t.triggers[i + 1];
      w.key("dependencies");
      w.beginArray();
      w.beginObject();
      // A dependency refers to its trigger by name and expression, so both must be the same text
      // as the ones written for that trigger in the next round of the loop.
      member(w, "name", next.name);
      member(w, "expression", next.expression);
      w.endObject();
      w.endArray();
    }
    w.endObject();
  }
  w.endArray();
}

// Writes one template for one custom poller. A single value becomes one plain item and the method
// returns early; a table column becomes a discovery rule with one item prototype, preceded by a
// walk item where the version supports it. `t.poller` indexes the estate's CustomPollers, so the
// plan must belong to this same estate.
void pollerTemplate(json::Writer& w, const estate::Estate& e, const Plan& p, const PollerPlan& t) {
  const auto& poller = (*e.CustomPollers)[t.poller];
  w.beginObject();
  member(w, "uuid", t.templateUuid);
  member(w, "template", t.templateName);
  member(w, "name", t.visibleName);
  // safeText runs over the finished sentence, so the poller's name, its ID and the plan's remark
  // all pass through it together.
  member(w, "description",
         safeText("Made by tarnwick from the Orion custom poller \"" + poller.Name + "\" (" +
                      poller.ID + "): " + t.told + ".",
                  Field::Macros));
  nameList(w, "groups", {kTemplateGroup});
  if (!t.table) {
    w.key("items");
    w.beginArray();
    w.beginObject();
    member(w, "uuid", t.itemUuid);
    member(w, "name", t.itemName);
    member(w, "type", "SNMP_AGENT");
    member(w, "snmp_oid", t.oid);
    member(w, "key", t.key);
    member(w, "delay", t.delay);
    pollerState(w, t);
    pollerValue(w, t);
    pollerDescription(w, t);
    pollerSteps(w, p, t, {});
    pollerTriggers(w, t, "triggers");
    w.endObject();
    w.endArray();
    w.endObject();
    return;
  }
  // A table column. 7.0 walks the column in one item (kept in no history)
  // and takes the rows and their values from the walk; 6.0 discovers the
  // rows by SNMP and polls each row's instance.
  const bool walk = versionRow(p.version).snmpWalk;
  if (walk) {
    w.key("items");
    w.beginArray();
    w.beginObject();
    member(w, "uuid", t.walkUuid);
    member(w, "name", t.itemName + ": walk");
    member(w, "type", "SNMP_AGENT");
    member(w, "snmp_oid", "walk[" + t.oid + "]");
    // Both the rule and the item prototype name this key as their master item, so one walk per
    // interval feeds the discovery and the values of all rows.
    member(w, "key", t.walkKey);
    member(w, "delay", t.delay);
    pollerState(w, t);
    member(w, "history", "0");
    member(w, "value_type", "TEXT");
    member(w, "trends", "0");
    w.endObject();
    w.endArray();
  }
  w.key("discovery_rules");
  w.beginArray();
  w.beginObject();
  member(w, "uuid", t.discoveryUuid);
  member(w, "name", t.itemName + ": rows");
  if (walk) {
    // A dependent rule has no interval of its own: it runs when the walk delivers a value, hence
    // the delay of 0. The prototype below does the same.
    member(w, "type", "DEPENDENT");
    member(w, "key", t.discoveryKey);
    member(w, "delay", "0");
  } else {
    member(w, "type", "SNMP_AGENT");
    // Here the rule and the values are polled apart: rows are looked up every
    // kPollerDiscoveryDelay, and each row's value is fetched at the poller's own delay.
    member(w, "snmp_oid", "discovery[{#SNMPVALUE}," + t.oid + "]");
    member(w, "key", t.discoveryKey);
    member(w, "delay", kPollerDiscoveryDelay);
  }
  pollerState(w, t);
  w.key("item_prototypes");
  w.beginArray();
  w.beginObject();
  member(w, "uuid", t.itemUuid);
  member(w, "name", t.itemName + std::string(kRowIndex));
  if (walk) {
    member(w, "type", "DEPENDENT");
    member(w, "key", t.key);
    member(w, "delay", "0");
  } else {
    member(w, "type", "SNMP_AGENT");
    member(w, "snmp_oid", t.oid + ".{#SNMPINDEX}");
    member(w, "key", t.key);
    member(w, "delay", t.delay);
  }
  pollerValue(w, t);
  pollerDescription(w, t);
  pollerSteps(w, p, t, walk ? t.oid + ".{#SNMPINDEX}" : std::string());
  if (walk) {
    w.key("master_item");
    w.beginObject();
    member(w, "key", t.walkKey);
    w.endObject();
  }
  pollerTriggers(w, t, "trigger_prototypes");
  w.endObject();
  w.endArray();
  if (walk) {
    w.key("master_item");
    w.beginObject();
    member(w, "key", t.walkKey);
    w.endObject();
    w.key("preprocessing");
    w.beginArray();
    w.beginObject();
    // Turns the text of the walk into the JSON rows that discovery reads, with the column's value
    // under {#SNMPVALUE}, the same macro the 6.0 form asks for.
    member(w, "type", "SNMP_WALK_TO_JSON");
    w.key("parameters");
    w.beginArray();
    w.string("{#SNMPVALUE}");
    w.string(t.oid);
    w.string("0");
    w.endArray();
    w.endObject();
    w.endArray();
  }
  w.endObject();
  w.endArray();
  w.endObject();
}

// An SNMP interface's details: the plan's, or without the monitoring facts
// v2c with the one community macro.
void snmpDetails(json::Writer& w, const SnmpDetails& d) {
  w.key("details");
  w.beginObject();
  if (!d.set) {
    member(w, "version", "SNMPV2");
    member(w, "community", kCommunityMacro);
    member(w, "bulk", "YES");
    w.endObject();
    return;
  }
  // Any version other than 1 or 3 is written as SNMPv2.
  member(w, "version", d.version == 1 ? "SNMPV1" : d.version == 3 ? "SNMPV3" : "SNMPV2");
  if (d.version != 3) {
    member(w, "community", d.community);
  } else {
    member(w, "contextname", d.contextName);
    member(w, "securityname", d.securityName);
    member(w, "securitylevel", d.securityLevel);
    // Authentication and privacy are each written as a pair, protocol with passphrase, and left
    // out when the plan names no protocol.
    if (!d.authProtocol.empty()) {
      member(w, "authprotocol", d.authProtocol);
      member(w, "authpassphrase", d.authPassphrase);
    }
    if (!d.privProtocol.empty()) {
      member(w, "privprotocol", d.privProtocol);
      member(w, "privpassphrase", d.privPassphrase);
    }
  }
  member(w, "bulk", "YES");
  w.endObject();
}

// The proxy or proxy group that monitors the host (--zabbix-proxies): 6.0
// names the proxy; 7.0 says what monitors it and names that.
void proxyOf(json::Writer& w, const Plan& p, const HostPlan& h) {
  const bool v70 = p.version == Version::V70;
  // SIZE_MAX marks "none" for both indices. On 7.0 a proxy group wins over a single proxy; on 6.0
  // the group is passed over and only the single proxy, if there is one, is written.
  if (h.proxyGroup != SIZE_MAX && v70) {
    member(w, "monitored_by", "PROXY_GROUP");
    w.key("proxy_group");
    w.beginObject();
    member(w, "name", p.monitoring.groups[h.proxyGroup].name);
    w.endObject();
    return;
  }
  if (h.proxy == SIZE_MAX) return;
  if (v70) member(w, "monitored_by", "PROXY");
  w.key("proxy");
  w.beginObject();
  member(w, "name", p.monitoring.proxies[h.proxy].name);
  w.endObject();
}

// Writes one host. `texts` is scratch space: what it held for the previous host is gone once
// hostTexts runs, and the tags and inventory written here are views that hold only until the next
// host.
void host(json::Writer& w, const estate::Estate& e, const Plan& p, const HostPlan& h,
          HostTexts& texts) {
  const estate::Node& n = (*e.Nodes)[h.node];
  w.beginObject();
  member(w, "host", h.host);
  member(w, "name", h.visible);
  member(w, "description", hostDescription(n));
  member(w, "status", h.status == HostStatus::Disabled ? "DISABLED" : "ENABLED");
  if (p.monitoring.proxyLinks) proxyOf(w, p, h);
  std::vector<std::string_view> templates(h.templates.begin(), h.templates.end());
  // The templates made for custom pollers follow the others, under the same name that
  // pollerTemplate declares in this file.
  for (size_t t : h.pollers) templates.push_back(p.pollers[t].templateName);
  nameList(w, "templates", templates);
  std::vector<std::string_view> groups;
  for (size_t g : h.groups) groups.push_back(p.groups[g].name);
  nameList(w, "groups", groups);
  w.key("interfaces");
  w.beginArray();
  w.beginObject();
  const bool snmp = h.iface == InterfaceKind::Snmp;
  member(w, "type", snmp ? "SNMP" : "ZABBIX");
  member(w, "ip", h.ip);
  member(w, "dns", h.dns);
  // Only an SNMP interface has a planned port; any other gets 10050, the standard port of the
  // Zabbix agent.
  member(w, "port", snmp ? h.snmp.port : "10050");
  member(w, "useip", h.useIp ? "YES" : "NO");
  member(w, "default", "YES");
  if (snmp) snmpDetails(w, h.snmp);
  member(w, "interface_ref", "if1");
  w.endObject();
  w.endArray();
  w.key("tags");
  w.beginArray();
  w.beginObject();
  member(w, "tag", "orion.node_id");
  w.key("value");
  w.string(std::to_string(n.ID));
  w.endObject();
  // Has to run before both the tag loop and the inventory further down, since it fills the two
  // lists in one call.
  hostTexts(n, h.ncm, texts);
  for (const auto& t : texts.tags) {
    w.beginObject();
    member(w, "tag", t.name);
    member(w, "value", t.value);
    w.endObject();
  }
  // Cannot double a custom property: hostTexts turns a property named "orion.vmware" into
  // "custom.orion.vmware".
  if (h.esxi) {
    w.beginObject();
    member(w, "tag", "orion.vmware");
    member(w, "value", "esxi");
    w.endObject();
  }
  w.endArray();
  // The host's own macros (Orion's thresholds and filters), then the thresholds
  // of the alert definitions that reach this host (the planner drops an
  // alert's macro that the host's own list sets: each macro once).
  const auto alertMacros = macrosOf(p.alerts, h.node);
  if (!h.macros.empty() || !alertMacros.empty()) {
    w.key("macros");
    w.beginArray();
    for (const HostMacro& m : h.macros) {
      w.beginObject();
      member(w, "macro", m.macro);
      member(w, "value", m.value);
      member(w, "description", m.description);
      w.endObject();
    }
    for (const AlertMacro* m : alertMacros) {
      // Two lookups: the macro gives the planned alert, and that alert gives the index of its
      // definition in the estate.
      const estate::Alert& a = (*e.AlertDefinitions)[p.alerts.alerts[m->alert].definition];
      w.beginObject();
      member(w, "macro", m->macro);
      member(w, "value", m->value);
      member(w, "description",
             safeText("Orion alert " + std::to_string(a.ID) + ": " + a.Name, Field::Macros));
      w.endObject();
    }
    w.endArray();
  }
  // Automatic: the fields written here stay, and those the templates' items
  // fill (serial, model, OS, contact) are filled.
  member(w, "inventory_mode", "AUTOMATIC");
  if (!texts.inventory.empty()) {
    w.key("inventory");
    w.beginObject();
    for (const auto& f : texts.inventory) member(w, f.field, f.value);
    w.endObject();
  }
  w.endObject();
}

}  // namespace

// Rounds up: at 1000 hosts per file, 2500 hosts need 3 files and 0 hosts need none.
size_t fileCount(const Plan& p) {
  return (p.hosts.size() + kHostsPerFile - 1) / kHostsPerFile;
}

// Pads to four digits, so 7 gives "hosts-0007.json" and names sort in file order up to 9999. A
// longer number is kept whole.
std::string fileName(size_t k) {
  std::string digits = std::to_string(k);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "hosts-" + digits + ".json";
}

std::string importFile(const estate::Estate& e, const Plan& p, size_t k) {
  std::string out;
  writeImportFile(out, e, p, k);
  return out;
}

// `k` must be at least 1, as k - 1 is unsigned. With 2500 hosts and 1000 per file, k = 3 covers
// positions 2000 to 2499 of p.hosts, whose entries are in turn indices into p.nodes.
void writeImportFile(std::string& out, const estate::Estate& e, const Plan& p, size_t k) {
  const size_t first = (k - 1) * kHostsPerFile;
  const size_t last = std::min(p.hosts.size(), first + kHostsPerFile);
  // What these hosts use, each once, in name order.
  std::vector<size_t> groups, pollers;
  for (size_t i = first; i < last; ++i) {
    const HostPlan& h = p.nodes[p.hosts[i]];
    groups.insert(groups.end(), h.groups.begin(), h.groups.end());
    pollers.insert(pollers.end(), h.pollers.begin(), h.pollers.end());
  }
  // Builds a comparison of two indices by the names they stand for, so the lists can stay plain
  // indices.
  auto byName = [](auto name) { return [name](size_t a, size_t b) { return name(a) < name(b); }; };
  // std::unique drops only equal neighbours, so the indices are sorted first: 4, 2, 4 becomes 2,
  // 4. The second sort then puts them in name order.
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  std::sort(groups.begin(), groups.end(),
            byName([&](size_t g) -> const std::string& { return p.groups[g].name; }));
  std::sort(pollers.begin(), pollers.end());
  pollers.erase(std::unique(pollers.begin(), pollers.end()), pollers.end());
  std::sort(pollers.begin(), pollers.end(),
            byName([&](size_t t) -> const std::string& { return p.pollers[t].templateName; }));

  std::vector<std::pair<std::string_view, std::string_view>> hostGroups;
  for (size_t g : groups) hostGroups.emplace_back(p.groups[g].name, p.groups[g].uuid);
  // The poller templates' group gets a UUID of the kind it is declared as, a template group or a
  // host group, so this choice must match the branch on templateGroups below.
  const VersionRow& version = versionRow(p.version);
  const std::string templateGroupUuid = stableUuid(
      version.templateGroups ? UuidKind::TemplateGroup : UuidKind::HostGroup, kTemplateGroup);

  json::Writer w(false);
  // Lends the caller's emptied buffer, with its capacity, to the writer. This must come before the
  // first write, and the swap at the end hands the finished text back.
  out.clear();
  w.out().swap(out);
  w.beginObject();
  w.key("zabbix_export");
  w.beginObject();
  member(w, "version", version.text);
  if (version.templateGroups) {
    groupList(w, version.hostGroupsKey, hostGroups);
    if (!pollers.empty()) groupList(w, "template_groups", {{kTemplateGroup, templateGroupUuid}});
  } else {
    // The poller templates' group is a host group.
    if (!pollers.empty()) {
      // Added only when this file has poller templates, then sorted again because the new entry
      // lands at the end of a list in name order.
      hostGroups.emplace_back(kTemplateGroup, templateGroupUuid);
      std::sort(hostGroups.begin(), hostGroups.end());
    }
    groupList(w, version.hostGroupsKey, hostGroups);
  }
  if (!pollers.empty()) {
    w.key("templates");
    w.beginArray();
    for (size_t t : pollers) pollerTemplate(w, e, p, p.pollers[t]);
    w.endArray();
  }
  w.key("hosts");
  w.beginArray();
  HostTexts texts;
  for (size_t i = first; i < last; ++i) host(w, e, p, p.nodes[p.hosts[i]], texts);
  w.endArray();
  w.endObject();
  w.endObject();
  // The root object is closed by now, so the final newline goes straight into the buffer, past the
  // writer.
  w.out() += '\n';
  out.swap(w.out());
}

}  // namespace zabbix
