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

#include "base/error.hpp"
#include "base/time.hpp"

namespace estate {

template <class T>
using List = std::optional<std::vector<T>>;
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

inline constexpr std::string_view kGapKindNames[] = {
    "unsupported_module",
    "missing_chassis_inventory",
    "ambiguous_chassis_inventory",
    "no_template",
    "unmanaged_node",
    "down_node",
    "poller_not_emitted",
    "unassigned_poller",
    "disabled_alert",
    "never_fired_alert",
};
static_assert(std::size(kGapKindNames) == size_t(GapKind::NeverFiredAlert) + 1);

constexpr std::string_view name(GapKind k) {
  return kGapKindNames[size_t(k)];
}

inline Gap makeGap(GapKind k, std::string subjectRef, std::string detail) {
  return Gap{std::string(name(k)), std::move(subjectRef), std::move(detail)};
}

inline bool is(const Gap& g, GapKind k) {
  return g.Kind == name(k);
}

struct Estate {
  std::string SchemaVersion;
  estate::Source Source;
  List<Node> Nodes;
  List<Interface> Interfaces;
  List<Volume> Volumes;
  List<Group> Groups;
  List<CustomPoller> CustomPollers;
  List<Alert> AlertDefinitions;
  bool AlertHistoryAvailable = false;
  List<Subnet> Subnets;
  List<Inventory> DeviceInventory;
  List<Gap> Gaps;
};

// The one schema version this system writes and reads.
inline constexpr const char* kSchemaVersion = "1.0";

}  // namespace estate
