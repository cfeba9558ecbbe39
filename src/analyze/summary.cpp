/*
 * Appends the opening of the Markdown report and its module list to a string the caller owns.
 * Neither function clears that string, so the order of calls is the order of the sections.
 */
#include "analyze/sections.hpp"
#include "base/text.hpp"

namespace analyze {

using namespace estate;

void appendSummary(std::string& report, const Estate& e) {
  report += "# Estate report (Zabbix 7.0 LTS assessment)\n";
  report += "\nSource: " + e.Source.Product + " " + e.Source.Version + "; modules: ";
  // An unset module list leaves the line ending after "modules: ".
  if (e.Source.Modules) report += base::join(*e.Source.Modules, ", ");
  report += "\n\n";
  const std::pair<const char*, int64_t> counts[] = {
      {"Nodes", countOf(e.Nodes)},
      {"Interfaces", countOf(e.Interfaces)},
      {"Volumes", countOf(e.Volumes)},
      {"Groups", countOf(e.Groups)},
      {"Custom pollers", countOf(e.CustomPollers)},
      {"Alerts", countOf(e.AlertDefinitions)},
      {"Subnets", countOf(e.Subnets)},
      {"Inventory records", countOf(e.DeviceInventory)},
  };
  for (const auto& [label, n] : counts)
    report.append(label).append(": ").append(std::to_string(n)).push_back('\n');
}

void appendModules(std::string& report, const Estate& e) {
  report += "\n## Module coverage\n";
  if (e.Source.Modules) {
    for (const auto& m : *e.Source.Modules) report += "- " + m + ": present\n";
  }
  if (e.Gaps) {
    for (const auto& g : *e.Gaps) {
      // Other kinds of gap are passed over: a module is listed as absent because a gap says so,
      // not because Modules lacks it.
      if (is(g, GapKind::UnsupportedModule)) report += "- " + g.SubjectRef + ": absent\n";
    }
  }
}

}  // namespace analyze
