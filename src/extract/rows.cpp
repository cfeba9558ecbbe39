/*
 * Ties the JSON keys of small row records to their members, one table per record. RowDecoder takes
 * its keys from these tables, and a field's position in its table is the index that column
 * targets, ranks and errors share. A column whose landing key matches no key here reaches no field
 * and is skipped unless it is captured or orders the rows, so a key must agree with the binding
 * that feeds its record.
 */
#include "extract/rows.hpp"

namespace json {

using namespace extract;

// None of the tables here has a field keyed "id", so a page of such records is told apart at its
// seam by the captured ordering column, or by the full digest when there is none.
JSON_FIELD_TABLE(PropertyNameRow, field<&PropertyNameRow::Name>("Name"))

JSON_FIELD_TABLE(PollerAssignmentRow,
                 field<&PollerAssignmentRow::CustomPollerID>("custom_poller_id"),
                 field<&PollerAssignmentRow::NodeID>("node_id"))

JSON_FIELD_TABLE(ContainerMemberRow, field<&ContainerMemberRow::ContainerID>("container_id"),
                 field<&ContainerMemberRow::MemberPrimaryID>("member_primary_id"),
                 field<&ContainerMemberRow::MemberEntityType>("member_entity_type"))

JSON_FIELD_TABLE(HistoryEntityRow, field<&HistoryEntityRow::FullName>("FullName"))

JSON_FIELD_TABLE(AlertObjectRow, field<&AlertObjectRow::AlertObjectID>("alert_object_id"),
                 field<&AlertObjectRow::AlertID>("alert_id"))

JSON_FIELD_TABLE(AlertHistoryRow, field<&AlertHistoryRow::AlertHistoryID>("alert_history_id"),
                 field<&AlertHistoryRow::AlertObjectID>("alert_object_id"),
                 field<&AlertHistoryRow::EventType>("event_type"),
                 field<&AlertHistoryRow::TimeStamp>("time_stamp"))

JSON_FIELD_TABLE(NCMNodeRow, field<&NCMNodeRow::NodeID>("node_id"),
                 field<&NCMNodeRow::CoreNodeID>("core_node_id"),
                 field<&NCMNodeRow::Vendor>("vendor"),
                 field<&NCMNodeRow::MachineType>("machine_type"),
                 field<&NCMNodeRow::OSVersion>("os_version"))

JSON_FIELD_TABLE(PhysicalEntityRow, field<&PhysicalEntityRow::NodeID>("node_id"),
                 field<&PhysicalEntityRow::EntityClass>("entity_class"),
                 field<&PhysicalEntityRow::ContainedIn>("contained_in"),
                 field<&PhysicalEntityRow::FirmwareRevision>("firmware_revision"),
                 field<&PhysicalEntityRow::Serial>("serial"),
                 field<&PhysicalEntityRow::Model>("model"))

}  // namespace json
