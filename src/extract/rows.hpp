// The small row records that some entities are read into before the driver
// folds them into the document, with their JSON keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "json/mapping.hpp"

namespace extract {

struct PropertyNameRow {
  std::string Name;
};

struct PollerAssignmentRow {
  std::string CustomPollerID;
  std::optional<int64_t> NodeID;  // absent for an assignment to an interface
};

struct ContainerMemberRow {
  int64_t ContainerID = 0;
  int64_t MemberPrimaryID = 0;
  std::string MemberEntityType;
};

struct HistoryEntityRow {
  std::string FullName;
};

struct AlertObjectRow {
  int64_t AlertObjectID = 0;
  int64_t AlertID = 0;
};

struct AlertHistoryRow {
  int64_t AlertHistoryID = 0;
  int64_t AlertObjectID = 0;
  int64_t EventType = 0;
  std::string TimeStamp;
};

struct NCMNodeRow {
  std::string NodeID;
  int64_t CoreNodeID = 0;
  std::string Vendor;
  std::string MachineType;
  std::string OSVersion;
};

struct PhysicalEntityRow {
  std::string NodeID;
  std::string EntityClass;
  std::string ContainedIn;
  std::string FirmwareRevision;
  std::string Serial;
  std::string Model;
};

}  // namespace extract

namespace json {

JSON_FIELDS(extract, PropertyNameRow)
JSON_FIELDS(extract, PollerAssignmentRow)
JSON_FIELDS(extract, ContainerMemberRow)
JSON_FIELDS(extract, HistoryEntityRow)
JSON_FIELDS(extract, AlertObjectRow)
JSON_FIELDS(extract, AlertHistoryRow)
JSON_FIELDS(extract, NCMNodeRow)
JSON_FIELDS(extract, PhysicalEntityRow)

}  // namespace json
