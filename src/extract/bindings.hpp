// The SWIS entities that the extraction reads: each statement with the way its
// columns reach the records.
#pragma once

#include <span>

#include "extract/binding.hpp"

namespace extract::bindings {

extern const Binding kNodes;
extern const Binding kInterfaces;
extern const Binding kCustomPollers;
extern const Binding kPollerAssignments;
extern const Binding kVolumes;
extern const Binding kGroups;
extern const Binding kGroupMembers;
extern const Binding kAlerts;
extern const Binding kSubnets;
extern const Binding kNCMNodes;
extern const Binding kPhysicalEntities;
extern const Binding kAlertObjects;
extern const Binding kAlertHistory;

// Custom property values: the ordering column and the property names as columns.
inline constexpr std::string_view kPropertyEntity = "Orion.NodesCustomProperties";
inline constexpr std::string_view kPropertyID = "NodeID";

}  // namespace extract::bindings
