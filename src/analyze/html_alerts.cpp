/*
 * Builds the alert section of the HTML page: a note, then a table of the definitions with their
 * trigger and reset conditions. Each condition goes through `renderCondition` and is shown as an
 * expression where that succeeds, as raw text otherwise. Output is appended straight to the page,
 * so the order of the calls is the order of the markup.
 */
#include "analyze/html_alerts.hpp"

#include "analyze/analyze.hpp"
#include "analyze/html_table.hpp"
#include "analyze/html_text.hpp"
#include "condition/readable.hpp"

namespace analyze {

using namespace estate;

namespace {

// One condition: its readable form, with the raw text folded under it; the
// raw text alone, unfolded, when its form is unknown.
void appendCondition(std::string& page, const std::string& raw) {
  auto readable = condition::renderCondition(raw);
  if (!readable) {
    page +=
        "<div class=\"condition\"><span class=\"unknown\">form not known; raw text:</span>"
        "<details open class=\"raw\"><summary>raw condition</summary><pre>";
    appendCell(page, raw, kRawChars);
    page += "</pre></details></div>";
    return;
  }
  page += "<div class=\"condition\"><code class=\"expr\">";
  appendCell(page, *readable, kRawChars);
  page += "</code>";
  // When the readable form equals the raw text, a fold would only show the same again.
  if (*readable != raw) {
    page += "<details class=\"raw\"><summary>raw condition</summary><pre>";
    appendCell(page, raw, kRawChars);
    page += "</pre></details>";
  }
  page += "</div>";
}

void appendConditions(std::string& page, const List<std::string>& conditions) {
  page += "<td>";
  if (!conditions || conditions->empty()) {
    page += "<span class=\"more\">none</span>";
  } else {
    // The limit applies to the bytes this cell has added, not to the whole page.
    const size_t start = page.size();
    size_t shown = 0;
    for (const auto& c : *conditions) {
      // Checked before a condition is begun, so the last one may run past the limit but its markup
      // is always closed.
      if (page.size() - start >= kConditionBytes) break;
      appendCondition(page, c);
      ++shown;
    }
    // With 5 conditions and 3 shown, the note speaks of 2 more.
    if (shown < conditions->size()) {
      page += "<span class=\"more\">" + andMore(conditions->size() - shown, kRestInDocument) +
              "</span>";
    }
  }
  page += "</td>";
}

}  // namespace

void appendAlertInventory(std::string& page, const Estate& e) {
  const bool history = e.AlertHistoryAvailable;
  page += "<section id=\"alerts\"><h2>Alert inventory</h2>";
  page +=
      "<p class=\"note\">Definitions only; no trigger translation. Conditions are shown as "
      "expressions read from their structure, the raw text folded under each.";
  if (!history)
    page += " Alert history unavailable; fire counts and never-fired status are unknown.";
  page += "</p>\n";
  // Absent and empty lists both give 0 and return early, which makes the dereference in the
  // `appendTable` call valid.
  const size_t total = e.AlertDefinitions ? e.AlertDefinitions->size() : 0;
  if (total == 0) {
    page += "<p class=\"note\">No alert definitions.</p></section>\n";
    return;
  }
  Table table{.id = "alert-table",
              .heads = {"ID", "Name", "Enabled", "Severity", "Object", "Last fired"},
              .rest = kRestInReport,
              .budget = kLargeSectionBytes};
  // The heads must keep the order of the cells written per row below. This column and its cell
  // hang on the same flag; if they differed, Trigger and Reset would stand under the wrong heads.
  if (history) table.heads.push_back("Fires (12 months)");
  table.heads.insert(table.heads.end(), {"Trigger", "Reset"});
  appendTable(page, table, *e.AlertDefinitions, [&](const Alert& a) {
    // The reference has the same form, such as "alert:7", as the one `appendAlerts` puts in its
    // gaps.
    page += "<tr data-ref=\"alert:" + num(a.ID) + "\"><td class=\"num\">" + num(a.ID) +
            "</td><td class=\"name\">";
    appendCell(page, a.Name);
    page += std::string("</td><td>") + (a.Enabled ? "yes" : "no") + "</td><td class=\"num\">" +
            num(a.Severity) + "</td><td class=\"name\">";
    appendCell(page, a.ObjectKind);
    page += "</td><td class=\"when\">";
    appendCell(page, available(a.LastFired));
    page += "</td>";
    if (history) page += "<td class=\"num\">" + num(a.FireCount12Months) + "</td>";
    appendConditions(page, a.TriggerConditions);
    appendConditions(page, a.ResetConditions);
    page += "</tr>\n";
  });
  page += "</section>\n";
}

}  // namespace analyze
