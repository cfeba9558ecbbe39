/*
 * Writes the report's section on what not to migrate, and later rewords poller gaps once an import
 * plan exists. The section is drawn from the shared gap list, so gaps and node tallies from
 * elsewhere must be in place before it is appended. The rewording pairs gaps with pollers by
 * position alone, and so depends on the order in which they were added here.
 */
#include "analyze/sections.hpp"
#include "zabbix/plan.hpp"

namespace analyze {

using namespace estate;

void appendCandidates(std::string& report, std::vector<Gap>& gaps, const Estate& e, Tally& nodes) {
  report += "\n## Do not migrate candidates\n";
  int64_t& unassigned = nodes.unassigned;
  if (e.CustomPollers) {
    for (const auto& p : *e.CustomPollers) {
      const std::string ref = "poller:" + p.ID;
      gaps.push_back(makeGap(GapKind::PollerNotEmitted, ref,
                             "custom pollers are inventoried, not emitted in the pilot"));
      // A missing list counts like an empty one. Such a poller gets this gap as well as the one
      // above.
      if (!p.AssignedNodeIDs || p.AssignedNodeIDs->empty()) {
        gaps.push_back(makeGap(GapKind::UnassignedPoller, ref, "assigned to no node"));
        ++unassigned;
      }
    }
  }
  report += "Unmanaged nodes: " + std::to_string(nodes.unmanaged) +
            "\nDown nodes: " + std::to_string(nodes.down) +
            "\nUnassigned custom pollers: " + std::to_string(unassigned) + "\n";
  // Runs after the poller loop so that the gaps just added are considered too.
  for (const auto& g : gaps) {
    if (doNotMigrate(g)) {
      report.append("- ")
          .append(g.Kind)
          .append(" ")
          .append(g.SubjectRef)
          .append(": ")
          .append(g.Detail)
          .push_back('\n');
    }
  }
  if (e.AlertHistoryAvailable) {
    int64_t never = 0;
    if (e.AlertDefinitions) {
      for (const auto& a : *e.AlertDefinitions) never += a.FireCount12Months == 0 ? 1 : 0;
    }
    report += "No trigger events observed (last 12 months): " + std::to_string(never) +
              "; retention unknown, so never-fired status is unproven.\n";
  } else {
    report += "Never fired alerts: unknown (history unavailable)\n";
  }
}

void tellImportFiles(Analysis& a, const Estate& e, const zabbix::Plan& plan) {
  // The template each custom poller became, by its place in the document.
  std::vector<const zabbix::PollerPlan*> made(size_t(countOf(e.CustomPollers)), nullptr);
  for (const auto& p : plan.pollers) {
    // Pollers without a plan entry stay null; an index beyond the document's pollers is ignored.
    if (p.poller < made.size()) made[p.poller] = &p;
  }
  // The document's own gaps come first and are left alone; after them the
  // assessment holds one "poller_not_emitted" gap per poller, in document order.
  const size_t own = e.Gaps ? e.Gaps->size() : 0;
  size_t poller = 0;
  for (size_t i = own; i < a.gaps.size() && poller < made.size(); ++i) {
    Gap& g = a.gaps[i];
    if (!is(g, GapKind::PollerNotEmitted)) continue;
    // The index advances even for a null entry, to stay in step with the gaps: if only the second
    // of three pollers became a template, the first gap is passed over and the second reworded.
    if (const zabbix::PollerPlan* p = made[poller++]; p != nullptr) {
      g.Detail = "emitted in the Zabbix import files as the template \"" + p->templateName + "\"";
    }
  }
}

}  // namespace analyze
