#include "analyze/html_escape.hpp"
#include "analyze/html_sections.hpp"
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
    const size_t start = page.size();
    size_t shown = 0;
    for (const auto& c : *conditions) {
      if (page.size() - start >= kConditionBytes) break;
      appendCondition(page, c);
      ++shown;
    }
    if (shown < conditions->size()) {
      page += "<span class=\"more\">and " + std::to_string(conditions->size() - shown) +
              " more in the estate document</span>";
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
  const size_t total = e.AlertDefinitions ? e.AlertDefinitions->size() : 0;
  if (total == 0) {
    page += "<p class=\"note\">No alert definitions.</p></section>\n";
    return;
  }
  page +=
      "<div class=\"table-wrap\"><table class=\"sortable\" id=\"alert-table\"><thead><tr>"
      "<th>ID</th><th>Name</th><th>Enabled</th><th>Severity</th><th>Object</th>"
      "<th>Last fired</th>";
  if (history) page += "<th>Fires (12 months)</th>";
  page += "<th>Trigger</th><th>Reset</th></tr></thead><tbody>\n";
  const size_t start = page.size();
  size_t shown = 0;
  for (const auto& a : *e.AlertDefinitions) {
    if (shown == kAlertRows || page.size() - start >= kLargeSectionBytes) break;
    ++shown;
    page += "<tr data-ref=\"alert:" + std::to_string(a.ID) + "\"><td class=\"num\">" +
            std::to_string(a.ID) + "</td><td class=\"name\">";
    appendCell(page, a.Name);
    page += std::string("</td><td>") + (a.Enabled ? "yes" : "no") + "</td><td class=\"num\">" +
            std::to_string(a.Severity) + "</td><td class=\"name\">";
    appendCell(page, a.ObjectKind);
    page += "</td><td class=\"when\">";
    appendCell(page, available(a.LastFired));
    page += "</td>";
    if (history) page += "<td class=\"num\">" + std::to_string(a.FireCount12Months) + "</td>";
    appendConditions(page, a.TriggerConditions);
    appendConditions(page, a.ResetConditions);
    page += "</tr>\n";
  }
  page += "</tbody></table></div>";
  if (shown < total) {
    page +=
        "<p class=\"more\">and " + std::to_string(total - shown) + " more in estate-report.md</p>";
  }
  page += "</section>\n";
}

}  // namespace analyze
