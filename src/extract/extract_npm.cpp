// The NPM family: interfaces, custom pollers and their node assignments.
#include <unordered_map>

#include "extract/extract_steps.hpp"
#include "extract/rows.hpp"

namespace extract {

base::Status readNPM(Run& r) {
  auto interfaces = r.read<estate::Interface>(bindings::kInterfaces);
  if (!interfaces) return base::failWrap("interfaces", interfaces.error());
  r.e.Interfaces = std::move(*interfaces);

  auto pollers = r.read<estate::CustomPoller>(bindings::kCustomPollers);
  if (!pollers) return base::failWrap("pollers", pollers.error());
  r.e.CustomPollers = std::move(*pollers);

  auto assignments = r.read<PollerAssignmentRow>(bindings::kPollerAssignments);
  if (!assignments) return base::failWrap("poller assignments", assignments.error());

  // Node IDs per poller ID (compared byte for byte), in assignment order; an
  // assignment to an interface carries no node and adds nothing.
  std::unordered_map<std::string, std::vector<int64_t>> byPoller;
  for (const auto& a : *assignments) {
    if (a.NodeID) byPoller[a.CustomPollerID].push_back(*a.NodeID);
  }
  for (auto& p : *r.e.CustomPollers) {
    auto it = byPoller.find(p.ID);
    if (it != byPoller.end()) p.AssignedNodeIDs = it->second;
  }
  return {};
}

}  // namespace extract
