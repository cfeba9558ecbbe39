// The SWIS entities that the extraction reads: each statement with the way its
// columns reach the records.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// The monitoring facts (extract --monitoring). None names a secret column:
// Orion.Nodes' Community and RWCommunity, the SNMPv3 keys and the accounts'
// passwords are never selected.
extern const Binding kNodePolling;
extern const Binding kNodeUnmanageUntil;
extern const Binding kNodeCredentials;
extern const Binding kCredentials;
extern const Binding kAccount;     // its WHERE is made per run: see accountWhere
extern const Binding kLimitation;  // its WHERE is made per limitation: see limitationWhere
extern const Binding kSNMPv3Credentials;
extern const Binding kEngines;
extern const Binding kEnginePools;
extern const Binding kEnginePoolMembers;
extern const Binding kThresholds;
extern const Binding kPollerThresholds;
extern const Binding kPollerDetails;

// "AccountID = 'NAME'", the quotes in the name doubled.
std::string accountWhere(std::string_view account);
// "LimitationID = N".
std::string limitationWhere(int64_t id);

// Custom property values: the ordering column and the property names as columns.
inline constexpr std::string_view kPropertyEntity = "Orion.NodesCustomProperties";
inline constexpr std::string_view kPropertyID = "NodeID";

}  // namespace extract::bindings
