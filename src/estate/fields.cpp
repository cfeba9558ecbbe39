/*
 * Binds each estate record's members to JSON keys, so that one set of names serves both the
 * document and the rows read from SWIS. A normalised row reaches a record through decodeRow, which
 * passes each key and value to json::setMember. The keys here therefore have to agree with what
 * Normalizer produces: the volume column "Size" becomes "size", is copied to "size_bytes", and
 * that key leads to Volume::SizeBytes. Changing such a key means changing the matching copy step
 * in normalize.cpp too, or the column no longer reaches its member.
 */
#include "estate/fields.hpp"

namespace json {

using namespace estate;

// The tables sit in namespace json, beside their declarations from fields.hpp, and the using
// directive above lets them name the records unqualified. Some keys come straight from a column
// name, as "machine_type" does from MachineType; others exist only through a copy or derived
// value, such as "in_maintenance", "site" or "trigger_conditions". In the Estate table,
// schema_version to custom_pollers come first, the same run that DocumentWriter treats as the
// leading part, so moving an entry across that boundary has to be matched in the writer and in
// takeLeading.
JSON_FIELD_TABLE(Source, field<&Source::Product>("product"), field<&Source::Version>("version"),
                 field<&Source::Modules>("modules"), field<&Source::ExtractedAt>("extracted_at"),
                 field<&Source::Redacted>("redacted"))

JSON_FIELD_TABLE(Node, field<&Node::ID>("id"), field<&Node::Caption>("caption"),
                 field<&Node::IPAddress>("ip_address"), field<&Node::DNS>("dns"),
                 field<&Node::Vendor>("vendor"), field<&Node::MachineType>("machine_type"),
                 field<&Node::SysObjectID>("sys_object_id"),
                 field<&Node::ObjectSubType>("object_subtype"), field<&Node::Poller>("poller"),
                 field<&Node::Status>("status"), field<&Node::GroupIDs>("group_ids"),
                 field<&Node::CustomProperties>("custom_properties"),
                 field<&Node::Location>("location"), field<&Node::InMaintenance>("in_maintenance"),
                 fieldOmitEmpty<&Node::UnmanageFrom>("unmanage_from"),
                 fieldOmitEmpty<&Node::LastStatusChange>("last_status_change"))

JSON_FIELD_TABLE(Interface, field<&Interface::ID>("id"), field<&Interface::NodeID>("node_id"),
                 field<&Interface::IfName>("if_name"), field<&Interface::IfIndex>("if_index"),
                 field<&Interface::IfAlias>("if_alias"), field<&Interface::IfType>("if_type"),
                 field<&Interface::IfSpeed>("if_speed"), field<&Interface::MAC>("mac"),
                 field<&Interface::AdminStatus>("admin_status"),
                 field<&Interface::OperStatus>("oper_status"))

JSON_FIELD_TABLE(Volume, field<&Volume::ID>("id"), field<&Volume::NodeID>("node_id"),
                 field<&Volume::Name>("name"), field<&Volume::Index>("index"),
                 field<&Volume::Type>("type"), field<&Volume::SizeBytes>("size_bytes"),
                 field<&Volume::UsedBytes>("used_bytes"))

JSON_FIELD_TABLE(Group, field<&Group::ID>("id"), field<&Group::Name>("name"),
                 field<&Group::Kind>("kind"), field<&Group::ParentID>("parent_id"),
                 field<&Group::MemberNodeIDs>("member_node_ids"))

JSON_FIELD_TABLE(CustomPoller, field<&CustomPoller::ID>("id"), field<&CustomPoller::Name>("name"),
                 field<&CustomPoller::OID>("oid"), field<&CustomPoller::TargetKind>("target_kind"),
                 field<&CustomPoller::ValueType>("value_type"), field<&CustomPoller::Unit>("unit"),
                 field<&CustomPoller::AssignedNodeIDs>("assigned_node_ids"))

JSON_FIELD_TABLE(Action, field<&Action::Medium>("medium"), field<&Action::Recipient>("recipient"))

JSON_FIELD_TABLE(Alert, field<&Alert::ID>("id"), field<&Alert::Name>("name"),
                 field<&Alert::Enabled>("enabled"), field<&Alert::Severity>("severity"),
                 field<&Alert::ObjectKind>("object_kind"),
                 field<&Alert::TriggerConditions>("trigger_conditions"),
                 field<&Alert::ResetConditions>("reset_conditions"),
                 field<&Alert::NotificationActions>("notification_actions"),
                 fieldOmitEmpty<&Alert::LastFired>("last_fired"),
                 field<&Alert::FireCount12Months>("fire_count_12_months"))

JSON_FIELD_TABLE(Subnet, field<&Subnet::ID>("id"), field<&Subnet::CIDR>("cidr"),
                 field<&Subnet::Name>("name"), field<&Subnet::VLAN>("vlan"),
                 field<&Subnet::Site>("site"))

JSON_FIELD_TABLE(Inventory, field<&Inventory::NodeID>("node_id"),
                 field<&Inventory::Vendor>("vendor"), field<&Inventory::Model>("model"),
                 field<&Inventory::Firmware>("firmware"), field<&Inventory::Serial>("serial"),
                 field<&Inventory::OSVersion>("os_version"))

JSON_FIELD_TABLE(Gap, field<&Gap::Kind>("kind"), field<&Gap::SubjectRef>("subject_ref"),
                 field<&Gap::Detail>("detail"))

JSON_FIELD_TABLE(Estate, field<&Estate::SchemaVersion>("schema_version"),
                 field<&Estate::Source>("source"), field<&Estate::Nodes>("nodes"),
                 field<&Estate::Interfaces>("interfaces"), field<&Estate::Volumes>("volumes"),
                 field<&Estate::Groups>("groups"), field<&Estate::CustomPollers>("custom_pollers"),
                 field<&Estate::AlertDefinitions>("alert_definitions"),
                 field<&Estate::AlertHistoryAvailable>("alert_history_available"),
                 field<&Estate::Subnets>("subnets"),
                 field<&Estate::DeviceInventory>("device_inventory"), field<&Estate::Gaps>("gaps"))

}  // namespace json
