/*
 * Turns a finished Zabbix plan into the page's section on the import files, and writes the note on
 * what a document lacks. The section function makes one pass over the plan's nodes, which fills
 * lists of indexes and two counts, then appends its parts to the page in reading order. Node lists
 * go through one shared table helper that looks up both the plan's entry and the estate's node.
 * Texts from the estate or the plan are escaped in the cell helpers, while literals with tags go
 * in as they are. The page string is the only thing changed; plan and estate are read only.
 */
#include "analyze/html_zabbix.hpp"

#include <algorithm>
#include <map>

#include "analyze/html_chart.hpp"
#include "analyze/html_table.hpp"
#include "analyze/html_text.hpp"
#include "zabbix/csv.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/polling.hpp"
#include "zabbix/version.hpp"

namespace analyze {

using estate::Estate;
using estate::Node;
using zabbix::HostPlan;
using zabbix::HostStatus;
using zabbix::Plan;

namespace {

// Counts over p.hosts, the nodes that become hosts, not over all of p.nodes. A host adds one to
// each of its templates and one to the template of each of its pollers, so the bars can add up to
// more than the number of hosts: a host with one stock template and two pollers adds three.
std::string templateChart(const Plan& p) {
  // The keys are views of names the plan holds, valid here because the plan outlives the map. The
  // bars below take copies.
  std::map<std::string_view, int64_t> counts;
  for (size_t i : p.hosts) {
    const HostPlan& h = p.nodes[i];
    for (auto t : h.templates) ++counts[t];
    // h.pollers holds indexes into p.pollers, not names, so the template name has to be looked up.
    for (size_t t : h.pollers) ++counts[p.pollers[t].templateName];
  }
  std::vector<Bar> bars;
  for (const auto& [name, n] : counts) bars.push_back({std::string(name), n, ""});
  // Ranked before withOthers gets the list with its limit kChartBars, so that the order is settled
  // when the bars past the limit are dealt with.
  bars = withOthers(ranked(std::move(bars)), kChartBars, "other templates");
  return barChart("zabbix-templates", "Hosts per template", bars, "no hosts");
}

// A table of nodes under its counted heading: ID, caption, then the given
// cells per node.
template <class Cells>
void nodeTable(std::string& page, const Estate& e, const Plan& p, std::string_view id,
               std::string_view title, const std::vector<size_t>& nodes,
               std::initializer_list<std::string_view> heads, Cells cells) {
  // An empty list leaves only the heading and "None."; the estate's nodes are then not touched.
  if (!appendCountHeading(page, title, nodes.size())) return;
  Table table{.id = id, .heads = {"Node", "Caption"}, .rest = kRestInMapping};
  // The caller's headings follow the two fixed ones. `cells` must append exactly one cell per
  // heading given here, in the same order, or the columns shift.
  table.heads.insert(table.heads.end(), heads);
  // Two index spaces meet here: `nodes` holds indexes into p.nodes, and h.node is the index into
  // the estate's own nodes. e.Nodes is dereferenced without a check, so a list with entries needs
  // an estate that has nodes. Budget and stopAt keep their defaults, so the table is cut by
  // kListRows alone: of 230 nodes, 200 are drawn and the line after the table speaks of 30 more.
  appendTable(page, table, nodes, [&](size_t i) {
    const HostPlan& h = p.nodes[i];
    const Node& n = (*e.Nodes)[h.node];
    page += "<tr><td class=\"num\">" + num(n.ID) + "</td><td class=\"name\">";
    appendCell(page, n.Caption);
    page += "</td>";
    cells(h);
    page += "</tr>\n";
  });
  page += "\n";
}

// One cell of text, escaped, isolated and cut after kCellChars characters. Pass the text
// unescaped: escaping it beforehand would show the character references themselves.
void td(std::string& page, std::string_view s) {
  page += "<td>";
  appendCell(page, s);
  page += "</td>";
}

// The inner expression yields `out` itself, with the separator added first unless it is still
// empty. With ", " the items "a" and "b" give "a", then "a, b". The test is on the text so far,
// not on the position, so empty items at the start leave no separator behind.
std::string joined(const std::vector<std::string_view>& items, std::string_view sep) {
  std::string out;
  for (auto s : items) (out.empty() ? out : out += sep) += s;
  return out;
}

// The engines and the proxies they become, the maintenance periods, and the
// order the API files go in (monitoring facts only).
// A counted heading and the notes under it, subject and text, when there are any.
void appendNoteList(std::string& page, std::string_view title,
                    const std::vector<zabbix::Note>& notes) {
  // Without notes the heading and its "None." stand alone, and no empty <ul> is written.
  if (!appendCountHeading(page, title, notes.size())) return;
  page += "<ul>";
  // SIZE_MAX switches off the limit on the page's length, so only kListRows ends the list.
  const size_t shown = appendEntries(page, notes, SIZE_MAX, [&](const zabbix::Note& n) {
    page += "<li><code>";
    // The subject is cut after 80 characters, shorter than the text beside it, which gets the
    // usual kCellChars.
    appendCell(page, n.subject, 80);
    page += "</code> ";
    appendCell(page, n.text);
    page += "</li>";
  });
  page += "</ul>";
  // Comes after the closing tag, since the line is not an item of the list. It adds nothing when
  // all notes were drawn.
  appendMore(page, notes.size(), shown, kRestInDocument);
  page += "\n";
}

// Writes the engines as a table, then a note on the proxies and one on the maintenance periods.
// The two notes are written even when there is no engine, with counts of 0.
void appendPolling(std::string& page, const Plan& p) {
  const auto& mp = p.monitoring;
  // Proxy groups are spoken of for this version only; for others the group branch and the group
  // count below are skipped.
  const bool v70 = p.version == zabbix::Version::V70;
  if (appendCountHeading(page, "Polling engines", mp.engines.size())) {
    const Table engines{.id = "zabbix-engines",
                        .heads = {"Engine", "Name", "Type", "Nodes", "Interfaces", "Volumes",
                                  "Hosts", "Polled by", "Note"},
                        .rest = kRestInDocument};
    appendTable(page, engines, mp.engines, [&](const zabbix::EnginePlan& g) {
      page += "<tr><td class=\"num\">" + num(g.id) + "</td>";
      td(page, g.name);
      td(page, g.type);
      page += "<td class=\"num\">" + num(g.nodes) + "</td><td class=\"num\">" + num(g.interfaces) +
              "</td><td class=\"num\">" + num(g.volumes) + "</td><td class=\"num\">" +
              num(g.hosts) + "</td>";
      // SIZE_MAX in g.group or g.proxy means none. The group is tested first because an engine
      // with a group has a proxy too, and testing the proxy first would hide the group. This
      // branch reads mp.proxies[g.proxy] without a test of its own, so a plan that sets a group
      // must also set the proxy. An engine with neither is shown as polled by the server.
      if (v70 && g.group != SIZE_MAX)
        td(page,
           "proxy group " + mp.groups[g.group].name + " (proxy " + mp.proxies[g.proxy].name + ")");
      else if (g.proxy != SIZE_MAX)
        td(page, "proxy " + mp.proxies[g.proxy].name);
      else
        td(page, "the Zabbix server");
      td(page, g.why);
      page += "</tr>\n";
    });
    page += "\n";
  }
  // The plural is used for every count but 1, so none reads "0 proxies".
  page += "<p class=\"note\">" + num(mp.proxies.size()) +
          (mp.proxies.size() == 1 ? " proxy" : " proxies") +
          (v70 ? " and " + num(mp.groups.size()) +
                     (mp.groups.size() == 1 ? " proxy group" : " proxy groups")
               : std::string()) +
          " in <code>zabbix/proxies.json</code> (the <code>" +
          (v70 ? "proxygroup.create</code> and <code>proxy.create" : "proxy.create") +
          "</code> parameters: an import cannot make them). ";
  // Whether the host files name a proxy decides the advice: if they do, the proxies must exist
  // before the import, otherwise the order does not matter for these files.
  if (mp.proxyLinks)
    page +=
        "The hosts name their proxy or proxy group: <strong>an import that names a proxy or "
        "group that does not exist fails whole</strong>, so create them first (<code>tarnwick "
        "push</code> does).";
  else
    page +=
        "The hosts name none: the Zabbix server polls them all; with "
        "<code>--zabbix-proxies</code> they name their engine's proxy or group (then an import "
        "naming a missing one fails whole, so create them first; <code>tarnwick push</code> "
        "does).";
  page += "</p>\n";
  // Sums the hosts of the periods: two periods with 3 and 4 hosts give 7.
  size_t held = 0;
  for (const auto& m : mp.maintenances) held += m.hosts.size();
  page += "<p class=\"note\">" + num(mp.maintenances.size()) +
          (mp.maintenances.size() == 1 ? " maintenance period" : " maintenance periods") +
          " in <code>zabbix/maintenance.json</code> (<code>maintenance.create</code> parameters, "
          "hosts by name) for the " +
          num(held) +
          " unmanaged nodes whose Orion window has an end: from the extraction to that end, "
          "without data collection. The hosts are disabled as before; enabled, they stay quiet "
          "until the window ends. Create the periods after the import: they name the hosts.</p>\n";
}

// Writes the steps as one ordered list whose wording follows what the plan holds: custom pollers,
// table pollers, thresholds, monitoring facts, proxy links and the Zabbix version. The flags are
// worked out once because the steps for the web interface and for the API both choose by them and
// must name the same kinds of object.
void appendHowTo(std::string& page, const Plan& p) {
  const zabbix::VersionRow& v = zabbix::versionRow(p.version);
  // Without custom pollers the files hold no templates, and the rules for templates and items are
  // left out of both steps.
  const bool templates = !p.pollers.empty();
  // Table pollers are discovery rules, which their own rule creates.
  const bool tables = std::any_of(p.pollers.begin(), p.pollers.end(),
                                  [](const zabbix::PollerPlan& t) { return t.table; });
  // Thresholds are triggers (of an item; a table's are its rule's), which
  // their own rule creates.
  const bool triggers =
      std::any_of(p.pollers.begin(), p.pollers.end(),
                  [](const zabbix::PollerPlan& t) { return !t.table && !t.triggers.empty(); });
  // The list opened here is closed at the end of the last step; each step in between must close
  // its own <li>.
  page += "<h3>How to import</h3>\n<ol>";
  if (p.monitoring.present)
    page +=
        "<li>Set the macros above first, once each, globally: the SNMP interfaces name their "
        "Orion credential's community and SNMPv3 passphrases as macros with the credential's "
        "name as context (<code>{$SNMP_COMMUNITY:\"name\"}</code>); no credential is in the "
        "files.</li>";
  else
    page +=
        "<li>Set the macros above first: <code>{$SNMP_COMMUNITY}</code> is what every SNMP "
        "interface uses as its community; no credential is in the files.</li>";
  // Placed before the import step because the list is numbered and the proxies have to exist by
  // then.
  if (p.monitoring.proxyLinks)
    page +=
        "<li>Create the proxies (and proxy groups) of <code>zabbix/proxies.json</code> before "
        "the first import: a file that names a missing one is refused whole.</li>";
  // The menu names are turned into std::string because a string and a string_view cannot be joined
  // with +. The item stays open: the rules sentence goes on in the next two appends.
  page += std::string("<li>In the web interface: <em>") + std::string(v.hostsMenu[0]) + " &rarr; " +
          std::string(v.hostsMenu[1]) +
          "</em>, <em>Import</em>, one file at a time (<code>zabbix/hosts-0001.json</code>, ...). "
          "Rules: <em>Create new</em> for host groups, hosts and template linkage";
  // Continues the sentence with the kinds the files really hold. With template groups and table
  // pollers but no triggers of items it reads ", template groups, templates, items and discovery
  // rules".
  if (templates) {
    page += std::string(", ") + (v.templateGroups ? "template groups, " : "") +
            (tables && triggers ? "templates, items, discovery rules and triggers"
             : tables           ? "templates, items and discovery rules"
             : triggers         ? "templates, items and triggers"
                                : "templates and items") +
            " (only the <code>Orion poller</code> templates are in the files; stock templates are "
            "never touched)";
  }
  // Ends the sentence and the item begun above, so it has to follow whether or not there are
  // templates.
  page +=
      "; <em>Update existing</em> and <em>Delete missing</em> off everywhere. Importing a file "
      "again then adds what is missing and changes nothing that is there: a host or a template "
      "item fixed by hand keeps the fix.</li>";
  // The list of what the host loses depends on the files: they hold no proxy unless the hosts name
  // one, and they hold Orion's macros only with the monitoring facts.
  page +=
      "<li><em>Update existing</em> overwrites every host of the file that already exists (by "
      "host name: made by an earlier run or by anyone else): its visible name, description, "
      "status, interfaces, groups, tags, inventory and macros become the file's, and the files "
      "hold " +
      std::string(p.monitoring.proxyLinks ? "" : "no proxy and ") +
      std::string(p.macroCounts.facts ? "only the macros of Orion's thresholds, filters and alerts"
                                      : "no macros but the alert thresholds") +
      ", so the host loses its own (secret ones too). For templates "
      "and items it puts a changed poller template back to the file's item. Do not use it.</li>";
  page +=
      "<li>No rules alone leave a host the files did not create untouched: with template linkage "
      "<em>Create new</em> (which new hosts need), Zabbix also adds the file's template links to "
      "an existing host of the same name, even without hosts <em>Update existing</em>. Before "
      "importing into a Zabbix that already holds hosts, compare the host names of "
      "<code>zabbix/mapping.csv</code> with them.</li>";
  // The same choices as in the web step, with the keys of the API in place of the labels; a new
  // kind of object must be added to both. "Create new" there corresponds to createMissing here.
  page +=
      std::string("<li>Or through the API: <code>configuration.import</code> with ") +
      "<code>\"format\": \"json\"</code>, the file's text as <code>source</code> and the rules " +
      "<code>" + std::string(v.hostGroupsKey) + "</code>" +
      ", <code>hosts</code> and <code>templateLinkage</code>" +
      (templates ? std::string(", ") + (v.templateGroups ? "<code>template_groups</code>, " : "") +
                       (tables && triggers ? "<code>templates</code>, <code>items</code>, "
                                             "<code>discoveryRules</code> and <code>triggers</code>"
                        : tables           ? "<code>templates</code>, <code>items</code> and "
                                             "<code>discoveryRules</code>"
                        : triggers         ? "<code>templates</code>, <code>items</code> and "
                                             "<code>triggers</code>"
                                           : "<code>templates</code> and <code>items</code>")
                 : std::string()) +
      " <code>createMissing</code> only" + "; Zabbix " + std::string(v.text) +
      (v.apiAuth == zabbix::ApiAuth::BearerHeader
           ? " takes the API token as <code>Authorization: Bearer</code>."
           : " takes the session or token as <code>auth</code> in the body.") +
      " An import is all or nothing: a refused file changes nothing.</li>";
  page +=
      "<li>Each file imports on its own; importing the same file again adds nothing. With stock "
      "templates Zabbix creates some 20 to 50 items per host: allow a minute or two per file of "
      "1,000 hosts; PHP's default memory limit of 128M is enough (under 80 MB were measured for "
      "such a file).</li></ol>\n";
}

// What the host macros carry of the document's monitoring facts: Orion's
// per-node thresholds and the interfaces and volumes it monitored, and the
// nodes where something Orion set has no macro to carry it.
void appendMonitoringMacros(std::string& page, const Estate& e, const Plan& p) {
  // The counts come ready from the plan; only the list of nodes below is gathered here.
  const zabbix::MonitoringCounts& c = p.macroCounts;
  page += "<h3>Orion's thresholds and monitored interfaces and volumes</h3>\n<p class=\"note\">" +
          num(c.thresholdHosts) +
          " hosts carry per-node thresholds of Orion as host macros of their templates (in the "
          "templates' units: response times in seconds), " +
          num(c.interfaceFilterHosts) + " limit their interface discovery and " +
          num(c.fsFilterHosts) +
          " their file system discovery to what Orion monitored, through the templates' filter "
          "macros. A threshold goes only into a macro a linked template defines; "
          "<code>zabbix/mapping.csv</code> names each host's macros.</p>\n";
  std::vector<size_t> listed;
  // Runs over all of p.nodes and keeps the indexes, which is what nodeTable expects.
  for (size_t i = 0; i < p.nodes.size(); ++i) {
    if (!p.nodes[i].notCarried.empty()) listed.push_back(i);
  }
  nodeTable(page, e, p, "zabbix-not-carried", "Thresholds and filters no macro carries", listed,
            {"Host name", "What and why"}, [&](const HostPlan& h) {
              td(page, h.host);
              td(page, joined(h.notCarried, "; "));
            });
}

}  // namespace

// Adds nothing at all, not even the section, when the document has no monitoring facts or when
// partialLines finds nothing to tell.
void appendPartialNote(std::string& page, const Estate& e) {
  if (!e.Monitoring) return;
  const std::vector<std::string> lines = zabbix::partialLines(*e.Monitoring);
  if (lines.empty()) return;
  page += "<section id=\"partial\"><h2>What this document lacks</h2>\n<ul>";
  for (const auto& l : lines) {
    page += "<li>";
    // Escaped but neither cut nor limited in number, unlike the lists drawn as tables: each line
    // is shown whole.
    appendEscaped(page, l);
    page += "</li>";
  }
  page +=
      "</ul>\n<p class=\"note\">The counts and lists of this page, and the Zabbix files, hold "
      "only what was read; <code>zabbix/mapping.csv</code> names on each row what it "
      "lacks.</p></section>\n";
}

// Sorts the nodes into lists first, because the counts in the opening note are needed before any
// table is drawn.
void appendZabbixSection(std::string& page, const Estate& e, const Plan& p) {
  std::vector<size_t> fallback, changed, agents, esxi;
  size_t left = 0, disabled = 0;
  for (size_t i = 0; i < p.nodes.size(); ++i) {
    const HostPlan& h = p.nodes[i];
    // Tested before the left-out case, so a node that is left out still appears among the ESXi
    // hosts or those awaiting an agent.
    if (h.esxi) esxi.push_back(i);
    if (h.awaitsAgent) agents.push_back(i);
    // A left-out node goes into `changed` once and skips the rest: without the `continue`, one
    // that is also renamed would be listed twice.
    if (h.status == HostStatus::LeftOut) {
      ++left;
      changed.push_back(i);
      continue;
    }
    if (h.status == HostStatus::Disabled) ++disabled;
    if (h.fallback) fallback.push_back(i);
    if (h.renamed) changed.push_back(i);
  }
  const size_t files = zabbix::fileCount(p);
  page += "<section id=\"zabbix\"><h2>Zabbix import (";
  page += zabbix::versionText(p.version);
  // The text points to the next section for the alerts, so whoever builds the page has to put that
  // section right after this one.
  page += ")</h2>\n<p class=\"note\">" + num(p.hosts.size()) + " hosts (" + num(disabled) +
          " disabled) in " + num(files) + (files == 1 ? " file" : " files") +
          " under <code>zabbix/</code>, " + num(left) +
          " nodes left out; <code>zabbix/mapping.csv</code> says for every node what it became "
          "and why. The alert definitions are in the next section.</p>\n";
  page += "<div class=\"charts\">\n";
  page += templateChart(p);
  page += "</div>\n";

  nodeTable(page, e, p, "zabbix-fallback", "Nodes on a fallback template", fallback,
            {"Template", "Why"}, [&](const HostPlan& h) {
              td(page, joined(h.templates, ", "));
              td(page, joined(h.why, "; "));
            });
  nodeTable(page, e, p, "zabbix-changed", "Nodes left out or renamed", changed,
            {"Host name", "Visible name", "Status", "Why"}, [&](const HostPlan& h) {
              td(page, h.host);
              td(page, h.visible);
              td(page, zabbix::statusText(h.status));
              td(page, joined(h.why, "; "));
            });

  nodeTable(page, e, p, "zabbix-agents", "Nodes that need a Zabbix agent first", agents,
            {"Host name", "Template to link then"}, [&](const HostPlan& h) {
              td(page, h.host);
              // Without a template chosen for the node, the cell names both candidates.
              td(page, h.agentTemplate.empty()
                           ? std::string_view("Windows by Zabbix agent or Linux by Zabbix agent")
                           : h.agentTemplate);
            });
  nodeTable(page, e, p, "zabbix-esxi", "ESXi hosts", esxi, {"Status", "Why"},
            [&](const HostPlan& h) {
              td(page, zabbix::statusText(h.status));
              td(page, joined(h.why, "; "));
            });

  if (appendCountHeading(page, "Macros and credentials to set", p.macros.size())) {
    // A handful of notes at most: the table is never cut.
    const Table macros{.id = "zabbix-macros",
                       .sortable = false,
                       .heads = {"Macro", "What for", "Hosts"},
                       .rest = kRestInMapping};
    appendTable(page, macros, p.macros, [&](const zabbix::Note& m) {
      page += "<tr><td><code>";
      // Not through td: the macro's name is shown whole, however long, while the explanation
      // beside it may be cut.
      appendEscaped(page, m.subject);
      page += "</code></td>";
      td(page, m.text);
      page += "<td class=\"num\">" + num(m.hosts) + "</td></tr>\n";
    });
    page += "\n";
  }

  if (p.macroCounts.facts) appendMonitoringMacros(page, e, p);

  if (appendCountHeading(page, "Custom pollers as templates", p.pollers.size())) {
    const Table pollers{.id = "zabbix-pollers",
                        .heads = {"Template", "OID", "Form", "Value type", "As told by", "Hosts"},
                        .rest = kRestInDocument};
    appendTable(page, pollers, p.pollers, [&](const zabbix::PollerPlan& t) {
      page += "<tr>";
      td(page, t.templateName);
      td(page, t.oid);
      td(page, t.table ? "discovery rule of the column's rows" : "item (GET)");
      // Each part is added only when it is set. A value type "float" taken per second, with
      // multiplier "8" and units "bps", reads "float, change per second, multiplied by 8, units
      // bps". The brackets are needed, as + binds tighter than the conditional.
      td(page, std::string(t.valueType) + (t.perSecond ? ", change per second" : "") +
                   (t.multiplier.empty() ? "" : ", multiplied by " + std::string(t.multiplier)) +
                   (t.units.empty() ? "" : ", units " + t.units));
      td(page, t.told);
      page += "<td class=\"num\">" + num(t.hosts) + "</td></tr>\n";
    });
    page += "\n";
  }
  appendNoteList(page, "Custom pollers not translated", p.pollersListed);
  appendNoteList(page, "Custom poller notes", p.pollerNotes);
  if (p.monitoring.present) appendPolling(page, p);
  // Stays after the macro table, since its first step speaks of "the macros above".
  appendHowTo(page, p);
  page += "</section>\n";
}

}  // namespace analyze
