// Groups, their nesting, their node members and the nodes' group lists.
#include <unordered_map>

#include "extract/extract_steps.hpp"
#include "extract/rows.hpp"

namespace extract {

base::Status readGroups(Run& r) {
  auto groups = r.read<estate::Group>(bindings::kGroups);
  if (!groups) return std::unexpected(groups.error());
  r.e.Groups = std::move(*groups);

  auto members = r.read<ContainerMemberRow>(bindings::kGroupMembers);
  if (!members) return base::failWrap("group members", members.error());

  auto& gs = *r.e.Groups;
  // Positions by ID, in list order, so that every scan of the plain algorithm
  // becomes a lookup while each list keeps its order.
  std::unordered_map<int64_t, std::vector<size_t>> groupsByID, membersByContainer;
  for (size_t i = 0; i < gs.size(); ++i) groupsByID[gs[i].ID].push_back(i);
  for (size_t i = 0; i < members->size(); ++i)
    membersByContainer[(*members)[i].ContainerID].push_back(i);

  for (auto& g : gs) {
    g.Kind = "container";
    auto it = membersByContainer.find(g.ID);
    if (it == membersByContainer.end()) continue;
    for (size_t mi : it->second) {
      const auto& m = (*members)[mi];
      if (m.MemberEntityType == "Orion.Nodes") {
        if (!g.MemberNodeIDs) g.MemberNodeIDs.emplace();
        g.MemberNodeIDs->push_back(m.MemberPrimaryID);
      } else if (m.MemberEntityType == "Orion.Container") {
        auto child = groupsByID.find(m.MemberPrimaryID);
        if (child == groupsByID.end()) continue;
        for (size_t ci : child->second) gs[ci].ParentID = g.ID;
      }
    }
  }

  // Node group lists: group order, then member order within a group.
  std::unordered_map<int64_t, std::vector<size_t>> nodesByID;
  auto& nodes = *r.e.Nodes;
  for (size_t i = 0; i < nodes.size(); ++i) nodesByID[nodes[i].ID].push_back(i);
  for (const auto& g : gs) {
    if (!g.MemberNodeIDs) continue;
    for (int64_t id : *g.MemberNodeIDs) {
      auto it = nodesByID.find(id);
      if (it == nodesByID.end()) continue;
      for (size_t ni : it->second) {
        auto& list = nodes[ni].GroupIDs;
        if (!list) list.emplace();
        list->push_back(g.ID);
      }
    }
  }
  return {};
}

}  // namespace extract
