// The estate document: a versioned snapshot of an Orion monitoring estate.
// Lists and the custom property map are optional: absent is "unset" (null in
// JSON), present but empty is "set" ([] or {}); the two survive every read and write.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/block_list.hpp"
#include "base/error.hpp"
#include "base/time.hpp"
#include "estate/monitoring.hpp"

namespace estate {

template <class T>
using List = std::optional<std::vector<T>>;
// The document's long lists (one record per node, interface, volume, ...) keep
// their records in blocks that never move once filled: see base::BlockList.
template <class T>
using Records = std::optional<base::BlockList<T>>;
using PropertyMap = std::optional<std::map<std::string, std::string>>;

struct Source {
  std::string Product;
  std::string Version;
  List<std::string> Modules;
  base::Time ExtractedAt;
  bool Redacted = false;
};

struct Node {
  int64_t ID = 0;
  std::string Caption;
  std::string IPAddress;
  std::string DNS;
  std::string Vendor;
  std::string MachineType;
  std::string SysObjectID;
  std::string ObjectSubType;
  std::string Poller;
  int64_t Status = 0;  // Orion's status code, see kNodeStatusDown
  List<int64_t> GroupIDs;
  PropertyMap CustomProperties;
  std::string Location;
  bool InMaintenance = false;
  std::string UnmanageFrom;      // left out when empty
  std::string LastStatusChange;  // left out when empty
};

struct Interface {
  int64_t ID = 0;
  int64_t NodeID = 0;
  std::string IfName;
  int64_t IfIndex = 0;
  std::string IfAlias;
  std::string IfType;
  double IfSpeed = 0;
  std::string MAC;
  int64_t AdminStatus = 0;
  int64_t OperStatus = 0;
};

struct Volume {
  int64_t ID = 0;
  int64_t NodeID = 0;
  std::string Name;
  int64_t Index = 0;
  std::string Type;
  double SizeBytes = 0;
  double UsedBytes = 0;
};

struct Group {
  int64_t ID = 0;
  std::string Name;
  std::string Kind;
  int64_t ParentID = 0;
  List<int64_t> MemberNodeIDs;
};

struct CustomPoller {
  std::string ID;
  std::string Name;
  std::string OID;
  std::string TargetKind;
  std::string ValueType;
  std::string Unit;
  List<int64_t> AssignedNodeIDs;
};

struct Action {
  std::string Medium;
  std::string Recipient;
};

struct Alert {
  int64_t ID = 0;
  std::string Name;
  bool Enabled = false;
  int64_t Severity = 0;
  std::string ObjectKind;
  List<std::string> TriggerConditions;
  List<std::string> ResetConditions;
  List<Action> NotificationActions;
  std::string LastFired;  // left out when empty
  int64_t FireCount12Months = 0;
};

struct Subnet {
  int64_t ID = 0;
  std::string CIDR;
  std::string Name;
  std::string VLAN;
  std::string Site;
};

struct Inventory {
  int64_t NodeID = 0;
  std::string Vendor;
  std::string Model;
  std::string Firmware;
  std::string Serial;
  std::string OSVersion;
};

// Orion's node status codes as SWIS reports them in Orion.Nodes.Status (the
// StatusId of Orion.StatusInfo: 1 up, 2 down, 3 warning, 9 unmanaged, ...). The
// assessment reads these two.
inline constexpr int64_t kNodeStatusDown = 2;
inline constexpr int64_t kNodeStatusUnmanaged = 9;

struct Gap {
  std::string Kind;  // a GapKind's name, or whatever text a document read from a file holds
  std::string SubjectRef;
  std::string Detail;
};

// The kinds of gap this system records; their names are what Gap::Kind holds.
// A new kind is a value here and its row in kGapKinds below.
enum class GapKind {
  // Recorded by the extraction.
  UnsupportedModule,          // a module the probe does not list
  MissingChassisInventory,    // an NCM node without a physical chassis
  AmbiguousChassisInventory,  // an NCM node with more than one
  // Recorded by the assessment.
  NoTemplate,        // a node without vendor, machine type or sysObjectID
  UnmanagedNode,     // unmanaged or in maintenance
  DownNode,          // status down
  PollerNotEmitted,  // every custom poller
  UnassignedPoller,  // a custom poller assigned to no node
  DisabledAlert,     // a disabled alert definition
  NeverFiredAlert,   // no trigger event within the history window
};

// One kind of gap: its name in the document, what it means for the migration
// (the assessment page's gaps by kind), and whether a gap of the kind makes its
// subject a candidate not to migrate (the report's and the page's candidates).
struct GapKindRow {
  GapKind kind;
  std::string_view name;
  std::string_view explanation;
  bool doNotMigrate;
};

inline constexpr GapKindRow kGapKinds[] = {
    {GapKind::UnsupportedModule, "unsupported_module",
     "Modules the Orion server lacks: their data could not be extracted.", false},
    {GapKind::MissingChassisInventory, "missing_chassis_inventory",
     "NCM nodes without a physical chassis entry: the node-level model is kept.", false},
    {GapKind::AmbiguousChassisInventory, "ambiguous_chassis_inventory",
     "NCM nodes with more than one physical chassis: the node-level model is kept.", false},
    {GapKind::NoTemplate, "no_template",
     "Nodes without vendor, machine type or sysObjectID: nothing to choose a template by.", false},
    {GapKind::UnmanagedNode, "unmanaged_node",
     "Nodes unmanaged in Orion: candidates not to migrate.", true},
    {GapKind::DownNode, "down_node",
     "Nodes down when the estate was extracted: check them before migrating.", true},
    {GapKind::PollerNotEmitted, "poller_not_emitted",
     "Custom pollers are inventoried; the pilot does not turn them into Zabbix items.", false},
    {GapKind::UnassignedPoller, "unassigned_poller",
     "Custom pollers assigned to no node: candidates not to migrate.", true},
    {GapKind::DisabledAlert, "disabled_alert",
     "Disabled alert definitions: candidates not to migrate.", false},
    {GapKind::NeverFiredAlert, "never_fired_alert",
     "Alerts with no trigger event in the last 12 months; the history's retention is unknown, "
     "so this is no proof that they never fire.",
     false},
};

// Every kind has its row, at its own index, with a name and an explanation.
consteval bool gapKindsComplete() {
  if (std::size(kGapKinds) != size_t(GapKind::NeverFiredAlert) + 1) return false;
  for (size_t i = 0; i < std::size(kGapKinds); ++i) {
    const GapKindRow& row = kGapKinds[i];
    if (size_t(row.kind) != i || row.name.empty() || row.explanation.empty()) return false;
  }
  return true;
}
static_assert(gapKindsComplete(), "every GapKind needs its row in kGapKinds, in the enum's order");

constexpr std::string_view name(GapKind k) {
  return kGapKinds[size_t(k)].name;
}

// The row of the kind named `kind`; nullptr for a name this system does not
// record (a document read from a file may hold any text).
constexpr const GapKindRow* findGapKind(std::string_view kind) {
  for (const auto& row : kGapKinds) {
    if (row.name == kind) return &row;
  }
  return nullptr;
}

inline Gap makeGap(GapKind k, std::string subjectRef, std::string detail) {
  return Gap{std::string(name(k)), std::move(subjectRef), std::move(detail)};
}

inline bool is(const Gap& g, GapKind k) {
  return g.Kind == name(k);
}

// True when the gap makes its subject a candidate not to migrate.
inline bool doNotMigrate(const Gap& g) {
  const GapKindRow* row = findGapKind(g.Kind);
  return row != nullptr && row->doNotMigrate;
}

struct Estate {
  std::string SchemaVersion;
  estate::Source Source;
  Records<Node> Nodes;
  Records<Interface> Interfaces;
  Records<Volume> Volumes;
  Records<Group> Groups;
  Records<CustomPoller> CustomPollers;
  Records<Alert> AlertDefinitions;
  bool AlertHistoryAvailable = false;
  Records<Subnet> Subnets;
  Records<Inventory> DeviceInventory;
  List<Gap> Gaps;
  // Only in a document extracted with --monitoring; left out otherwise.
  std::optional<estate::Monitoring> Monitoring;
};

// The one schema version this system writes and reads.
inline constexpr const char* kSchemaVersion = "1.0";

}  // namespace estate
