/*
 * Writes the Markdown list of alert definitions, with their trigger conditions beneath, and in the
 * same pass adds gaps for disabled and never-fired alerts. The history flag governs both the fire
 * counts in the text and the never-fired gaps.
 */
#include "analyze/analyze.hpp"
#include "analyze/sections.hpp"

namespace analyze {

using namespace estate;

void appendAlerts(std::string& report, std::vector<Gap>& gaps, const Estate& e) {
  report += "\n## Alert inventory (definitions only; no trigger translation)\n";
  const bool history = e.AlertHistoryAvailable;
  if (!history)
    report += "Alert history unavailable; fire counts and never-fired status are unknown.\n";
  // An absent list still leaves the heading and the history note in the report.
  if (!e.AlertDefinitions) return;
  for (const auto& a : *e.AlertDefinitions) {
    report += "- alert:" + std::to_string(a.ID) + " " + a.Name +
              " | enabled=" + (a.Enabled ? "true" : "false") +
              " | severity=" + std::to_string(a.Severity) + " | object=" + a.ObjectKind +
              " | last fired=" + available(a.LastFired);
    if (history) report += " | fires in last 12 months=" + std::to_string(a.FireCount12Months);
    report += '\n';
    if (a.TriggerConditions) {
      for (const auto& c : *a.TriggerConditions)
        report.append("  - trigger: `").append(c).append("`\n");
    }
    const std::string ref = "alert:" + std::to_string(a.ID);
    if (!a.Enabled)
      gaps.push_back(
          makeGap(GapKind::DisabledAlert, ref, "disabled definition; candidate not to migrate"));
    // Without history a count of 0 says nothing, so no gap is made. A disabled alert that never
    // fired gets both gaps.
    if (history && a.FireCount12Months == 0) {
      gaps.push_back(makeGap(GapKind::NeverFiredAlert, ref,
                             "no trigger events observed in last 12 months; "
                             "retention unknown, not proof it never fired"));
    }
  }
}

}  // namespace analyze
