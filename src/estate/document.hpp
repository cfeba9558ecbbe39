// The estate document: a versioned snapshot of an Orion monitoring estate.
// Lists and the custom property map are optional: absent is "unset" (null in
// JSON), present but empty is "set" ([] or {}); the two survive every read and write.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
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
  int64_t Status = 0;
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

struct Gap {
  std::string Kind;
  std::string SubjectRef;
  std::string Detail;
};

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

  // Replaces identifying texts by keyed tokens, in place.
  base::Status redact();
};

inline constexpr const char* kSchemaVersion = "1.0";

}  // namespace estate
