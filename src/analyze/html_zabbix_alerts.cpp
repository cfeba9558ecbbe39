/*
 * Draws the page's section on what became of the estate's alert definitions in the Zabbix plan.
 * One pass over the planned alerts counts the outcomes and actions, collects those not or only
 * partly translated, and tallies them by signal. From that come a summary, a chart, two tables of
 * definitions, a table of conflicting macros and the steps for creating the actions. Planned
 * alerts refer to their definition by index, so names and IDs are looked up in the estate as rows
 * are drawn.
 */
#include "analyze/html_zabbix_alerts.hpp"

#include <map>

#include "analyze/html_chart.hpp"
#include "analyze/html_table.hpp"
#include "analyze/html_text.hpp"

namespace analyze {

using zabbix::AlertOutcome;
using zabbix::AlertPlan;

namespace {

// Begins with its own semicolon because it is set directly after the count: "and 12 more; every
// definition is in zabbix/alerts.csv".
constexpr std::string_view kRestInAlerts = "; every definition is in zabbix/alerts.csv";

// Puts "; " between the reasons and returns an empty text for none, which leaves an empty cell.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : "; ") + s;
  return out;
}

// Takes unescaped text: appendCell escapes it and cuts it after kCellChars characters.
void td(std::string& page, std::string_view s) {
  page += "<td>";
  appendCell(page, s);
  page += "</td>";
}

// A table of definitions: ID, name, then the given cells.
template <class Cells>
void alertTable(std::string& page, const estate::Estate& e, std::string_view id,
                std::string_view title, const std::vector<const AlertPlan*>& alerts,
                std::initializer_list<std::string_view> heads, Cells cells) {
  if (!appendCountHeading(page, title, alerts.size())) return;
  Table table{.id = id, .heads = {"ID", "Name"}, .rest = kRestInAlerts};
  // `cells` must append one cell for each of these headings, in their order, after the ID and the
  // name.
  table.heads.insert(table.heads.end(), heads);
  appendTable(page, table, alerts, [&](const AlertPlan* a) {
    // a->definition is an index into the estate's definitions, not the ID that the row shows.
    const estate::Alert& d = (*e.AlertDefinitions)[a->definition];
    page += "<tr><td class=\"num\">" + num(d.ID) + "</td><td class=\"name\">";
    appendCell(page, d.Name);
    page += "</td>";
    cells(*a);
    page += "</tr>\n";
  });
  page += "\n";
}

}  // namespace

void appendZabbixAlertsSection(std::string& page, const estate::Estate& e, const zabbix::Plan& p) {
  const auto& alerts = p.alerts.alerts;
  size_t translated = 0, partial = 0, actions = 0;
  // Pointers into the plan's own list, valid while the plan is unchanged; no alert is copied.
  std::vector<const AlertPlan*> notTranslated, carriedInPart;
  std::map<std::string, int64_t> bySignal;
  for (const auto& a : alerts) {
    if (a.reading.outcome == AlertOutcome::Translated) ++translated;
    if (a.reading.outcome == AlertOutcome::Partial) {
      ++partial;
      carriedInPart.push_back(&a);
    }
    if (a.reading.outcome == AlertOutcome::NotTranslated) notTranslated.push_back(&a);
    if (a.action) ++actions;
    // A signal without a name is tallied under "not translated", so every definition counts in
    // exactly one bar.
    const std::string_view signal = zabbix::signalRow(a.reading.signal).name;
    ++bySignal[signal.empty() ? std::string("not translated") : std::string(signal)];
  }
  page += "<section id=\"zabbix-alerts\"><h2>Alerts in Zabbix</h2>\n<p class=\"note\">";
  // Has to come before the share, which divides by the number of definitions. This path closes the
  // paragraph and the section itself.
  if (alerts.empty()) {
    page += "The estate holds no alert definition.</p>\n</section>\n";
    return;
  }
  // Whole percent, rounded to the nearest by adding half the divisor: 2 of 3 gives (200 + 1) / 3 =
  // 67, and 1 of 8 gives (100 + 4) / 8 = 13.
  const size_t share = (translated * 100 + alerts.size() / 2) / alerts.size();
  page += num(alerts.size()) + " definitions: " + num(translated) + " translated (" + num(share) +
          "%), " + num(partial) + " in part, " + num(notTranslated.size()) + " not translated. " +
          num(actions) + " actions in <code>zabbix/actions.json</code>, " +
          (p.alerts.actionsEnabled
               ? "enabled but for those of definitions disabled or never fired in Orion"
               : "all disabled (enable them with <code>--zabbix-actions-enabled</code> when "
                 "Orion stops notifying)") +
          "; " + num(p.alerts.macros.size()) +
          " threshold macros on hosts. <code>zabbix/alerts.csv</code> says for every "
          "definition what it became and why.</p>\n";
  std::vector<Bar> bars;
  for (const auto& [signal, n] : bySignal) bars.push_back({signal, n, ""});
  page += "<div class=\"charts\">\n";
  page += barChart("zabbix-alert-signals", "Definitions by signal", ranked(std::move(bars)),
                   "no definitions");
  page += "</div>\n";
  alertTable(page, e, "zabbix-alerts-not", "Definitions not translated", notTranslated, {"Why"},
             [&](const AlertPlan& a) { td(page, joined(a.reading.why)); });
  alertTable(page, e, "zabbix-alerts-partial", "Definitions carried in part", carriedInPart,
             {"Signal", "What is not carried"}, [&](const AlertPlan& a) {
               td(page, zabbix::signalRow(a.reading.signal).name);
               td(page, joined(a.reading.why));
             });
  if (appendCountHeading(page, "Macros two definitions set differently",
                         p.alerts.conflicts.size())) {
    const Table t{.id = "zabbix-alert-conflicts",
                  .heads = {"Host", "Macro", "Kept", "Over"},
                  .rest = kRestInAlerts};
    // c.node is an index into the plan's nodes, but c.kept and c.other are indexes into the
    // planned alerts. Each takes a second step through `definition` to reach the estate's entry,
    // whose ID is shown beside the value it set.
    appendTable(page, t, p.alerts.conflicts, [&](const zabbix::MacroConflict& c) {
      const auto& defs = *e.AlertDefinitions;
      page += "<tr>";
      td(page, p.nodes[c.node].host);
      td(page, c.macro);
      td(page, c.keptValue + " (alert " + std::to_string(defs[alerts[c.kept].definition].ID) + ")");
      td(page,
         c.otherValue + " (alert " + std::to_string(defs[alerts[c.other].definition].ID) + ")");
      page += "</tr>\n";
    });
    page += "\n";
  }
  // Written even when the plan has no action; it also closes the section opened above.
  page +=
      "<h3>How to create the actions</h3>\n<p>After the hosts are imported: "
      "<code>usergroup.create</code> with each object of <code>user_groups</code>, then "
      "<code>action.create</code> with each of <code>actions</code>, every "
      "<code>{\"$ref\": KIND, \"name\": NAME}</code> replaced by the id of that host (by host "
      "name), host group or user group. Add the people to be told to each user group, and "
      "give them a media.</p>\n</section>\n";
}

}  // namespace analyze
