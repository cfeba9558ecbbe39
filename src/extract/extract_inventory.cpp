// NCM device inventory: one record per NCM node, completed from its chassis
// when exactly one can be singled out.
#include <unordered_map>

#include "base/text.hpp"
#include "extract/extract_steps.hpp"
#include "extract/rows.hpp"

namespace extract {
namespace {

// Only the view narrows, no text is copied, so the result lives as long as the text behind `s`.
// Blank text ends as an empty view.
std::string_view trimSpace(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The class may come as a word in any letter case or as the text "3"; " Chassis " passes, "30"
// does not.
bool isChassis(std::string_view entityClass) {
  std::string_view c = trimSpace(entityClass);
  return base::equalFold(c, "chassis") || c == "3";
}

}  // namespace

base::Status readInventory(Run& r) {
  auto ncmNodes = r.read<NCMNodeRow>(bindings::kNCMNodes);
  if (!ncmNodes) return base::failWrap("NCM inventory", ncmNodes.error());

  // GUID to position in `inventory`, which gets its records in row order.
  std::unordered_map<std::string, size_t> byGUID;
  base::BlockList<estate::Inventory> inventory;
  for (const auto& n : *ncmNodes) {
    byGUID[n.NodeID] = inventory.size();
    inventory.push_back(
        estate::Inventory{n.CoreNodeID, n.Vendor, n.MachineType, "", "", n.OSVersion});
  }

  auto physical = r.read<PhysicalEntityRow>(bindings::kPhysicalEntities);
  if (!physical) return base::failWrap("NCM physical inventory", physical.error());

  // Both maps hold row numbers of `physical`. Every root chassis is also entered in chassisByNode,
  // so that list is never the shorter one.
  std::unordered_map<std::string, std::vector<size_t>> chassisByNode, rootByNode;
  for (size_t i = 0; i < physical->size(); ++i) {
    const auto& p = (*physical)[i];
    if (!isChassis(p.EntityClass)) continue;
    chassisByNode[p.NodeID].push_back(i);
    if (p.ContainedIn.empty() || p.ContainedIn == "0") rootByNode[p.NodeID].push_back(i);
  }

  for (const auto& n : *ncmNodes) {
    // Every NodeID was entered by the first loop over the same rows, so this lookup adds no entry.
    estate::Inventory& rec = inventory[byGUID[n.NodeID]];
    const std::vector<size_t>* selected = nullptr;
    // Root chassis come first: one root holding two nested chassis still counts as 1. The full
    // list serves only a node without a root, so two roots count as 2 and end as a gap.
    if (auto it = rootByNode.find(n.NodeID); it != rootByNode.end() && !it->second.empty()) {
      selected = &it->second;
    } else if (auto ch = chassisByNode.find(n.NodeID); ch != chassisByNode.end()) {
      selected = &ch->second;
    }
    size_t count = selected ? selected->size() : 0;
    if (count == 1) {
      const auto& p = (*physical)[selected->front()];
      rec.Firmware = p.FirmwareRevision;
      rec.Serial = p.Serial;
      // The node's own model wins; the chassis only fills a blank one.
      if (rec.Model.empty()) rec.Model = p.Model;
      continue;
    }
    if (!r.e.Gaps) r.e.Gaps.emplace();
    r.e.Gaps->push_back(estate::makeGap(count == 0 ? estate::GapKind::MissingChassisInventory
                                                   : estate::GapKind::AmbiguousChassisInventory,
                                        "node:" + std::to_string(rec.NodeID),
                                        "no unique physical chassis; node-level model retained"));
  }
  // With no NCM nodes the field is left unset instead of holding an empty list.
  if (!inventory.empty()) r.e.DeviceInventory = std::move(inventory);
  return {};
}

}  // namespace extract
