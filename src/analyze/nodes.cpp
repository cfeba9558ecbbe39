/*
 * Goes through the estate's nodes once, in document order, counting device types and recording
 * gaps for nodes without any identifying text and for unmanaged or down ones. The totals are kept
 * in the caller's Tally, and the report lines are written from them after the loop. An unset node
 * list gives zero counts and a coverage of 0.0%.
 */
#include <cstdio>
#include <map>

#include "analyze/analyze.hpp"
#include "analyze/down_time.hpp"
#include "analyze/sections.hpp"

namespace analyze {

using namespace estate;
namespace {

std::string nodeRef(int64_t id) {
  return "node:" + std::to_string(id);
}

// Correctly rounded to one decimal, an exact tie to the even digit.
std::string oneDecimal(double v) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.1f", v);
  return std::string(buf, size_t(n));
}

}  // namespace

void appendNodes(std::string& report, std::vector<Gap>& gaps, const Estate& e, Tally& t) {
  // References into the tally: the loop adds to what is already there, so the figures must start
  // at zero.
  std::map<std::string, int64_t>& counts = t.deviceTypes;  // ordered by byte value
  int64_t& covered = t.covered;
  std::string key;
  if (e.Nodes) {
    for (const auto& n : *e.Nodes) {
      // A node without any of the three texts is still counted, under the key " /  / ".
      key.assign(n.Vendor).append(" / ").append(n.MachineType).append(" / ").append(n.SysObjectID);
      ++counts[key];
      if (!n.Vendor.empty() || !n.MachineType.empty() || !n.SysObjectID.empty()) {
        ++covered;
      } else {
        gaps.push_back(makeGap(GapKind::NoTemplate, nodeRef(n.ID),
                               "no vendor, machine type or sysObjectID signal"));
      }
      // Tested before the down status, so a down node in maintenance gets the unmanaged gap alone
      // and is counted once.
      if (n.Status == kNodeStatusUnmanaged || n.InMaintenance) {
        gaps.push_back(makeGap(GapKind::UnmanagedNode, nodeRef(n.ID),
                               "unmanaged since " + available(n.UnmanageFrom)));
        ++t.unmanaged;
      } else if (n.Status == kNodeStatusDown) {
        gaps.push_back(makeGap(GapKind::DownNode, nodeRef(n.ID),
                               "down since " + available(n.LastStatusChange) + "; duration " +
                                   downDuration(e.Source.ExtractedAt, n.LastStatusChange)));
        ++t.down;
      }
    }
  }
  int64_t total = countOf(e.Nodes);
  // Without nodes the division would be 0/0 and print as not a number. Two covered nodes of three
  // give "66.7".
  double percent = total == 0 ? 0 : 100 * double(covered) / double(total);
  t.coverage = oneDecimal(percent);
  report += "\nSignal coverage: " + t.coverage + "% (" + std::to_string(covered) + "/" +
            std::to_string(total) + " nodes have vendor, machine type or sysObjectID)\n";
  report +=
      "Unmapped device types: template mapping is not available in the pilot; "
      "no template assignments are inferred.\n";
  report += "\n## Device types (vendor / machine type / sysObjectID)\n";
  for (const auto& [k, n] : counts)
    report.append("- ").append(k).append(": ").append(std::to_string(n)).push_back('\n');
}

}  // namespace analyze
