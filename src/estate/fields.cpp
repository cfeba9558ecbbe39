/*
 * Binds each estate record's members to their JSON keys, giving the writer, the document decoder
 * and the row decoder one shared mapping. DocumentWriter walks the Estate table by index, so entry
 * order there is the order of the document's members. Its first seven entries, schema_version to
 * custom_pollers, must match kLeading in document_write.cpp: indexes 0 to 6 go out in the leading
 * part, 7 to 12 in the rest. Moving an entry across that boundary would let takeLeading empty a
 * list that the rest still has to write, or leave a leading one behind.
 */
#include "estate/fields.hpp"

namespace json {

using namespace estate;

// The quoted key, not the member name, is what documents and rows carry: renaming a member leaves
// the format alone, while changing a key alters the output and stops matching documents written
// with the old one. For records decoded from rows, a key must also equal what the normaliser
// produces: column NodeID becomes "node_id", which the Volume and Interface tables use for their
// NodeID. The omitting variants suit members whose absence has meaning, such as the unmanage times
// or Estate's monitoring; when an entry's omit test holds, the writer skips key and value
// together, so no empty placeholder appears.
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

JSON_FIELD_TABLE(NodePolling, field<&NodePolling::NodeID>("node_id"),
                 field<&NodePolling::SNMPVersion>("snmp_version"),
                 field<&NodePolling::AgentPort>("agent_port"),
                 field<&NodePolling::EngineID>("engine_id"),
                 field<&NodePolling::PollInterval>("poll_interval"),
                 field<&NodePolling::CredentialID>("credential_id"),
                 fieldOmitEmpty<&NodePolling::UnmanageUntil>("unmanage_until"))

JSON_FIELD_TABLE(Engine, field<&Engine::ID>("id"), field<&Engine::ServerName>("server_name"),
                 field<&Engine::IP>("ip"), field<&Engine::ServerType>("server_type"),
                 field<&Engine::DisplayName>("display_name"), field<&Engine::Nodes>("nodes"),
                 field<&Engine::Interfaces>("interfaces"), field<&Engine::Volumes>("volumes"),
                 field<&Engine::Elements>("elements"))

JSON_FIELD_TABLE(EnginePool, field<&EnginePool::ID>("id"), field<&EnginePool::Name>("name"),
                 field<&EnginePool::EngineIDs>("engine_ids"))

JSON_FIELD_TABLE(Credential, field<&Credential::ID>("id"), field<&Credential::Name>("name"),
                 field<&Credential::Type>("type"), field<&Credential::Owner>("owner"),
                 field<&Credential::UserName>("user_name"), field<&Credential::Context>("context"),
                 field<&Credential::AuthenticationMethod>("authentication_method"),
                 field<&Credential::PrivacyMethod>("privacy_method"))

JSON_FIELD_TABLE(Threshold, field<&Threshold::EntityType>("entity_type"),
                 field<&Threshold::InstanceID>("instance_id"), field<&Threshold::Name>("name"),
                 field<&Threshold::ThresholdType>("threshold_type"),
                 field<&Threshold::Warning>("warning"), field<&Threshold::Critical>("critical"))

JSON_FIELD_TABLE(PollerThreshold, field<&PollerThreshold::CustomPollerID>("custom_poller_id"),
                 field<&PollerThreshold::Warning>("warning"),
                 field<&PollerThreshold::Critical>("critical"))

JSON_FIELD_TABLE(PollerDetails, field<&PollerDetails::CustomPollerID>("custom_poller_id"),
                 field<&PollerDetails::SNMPGetType>("snmp_get_type"),
                 field<&PollerDetails::PollInterval>("poll_interval"),
                 field<&PollerDetails::Enabled>("enabled"),
                 field<&PollerDetails::Description>("description"),
                 field<&PollerDetails::MIB>("mib"))

JSON_FIELD_TABLE(Limitation, field<&Limitation::ID>("id"),
                 field<&Limitation::Definition>("definition"))

JSON_FIELD_TABLE(Account, field<&Account::AccountID>("account_id"),
                 field<&Account::AllowAdmin>("allow_admin"),
                 field<&Account::AllowNodeManagement>("allow_node_management"),
                 field<&Account::AllowAlertManagement>("allow_alert_management"),
                 field<&Account::Limitations>("limitations"))

JSON_FIELD_TABLE(MissingPart, field<&MissingPart::Part>("part"),
                 field<&MissingPart::Reason>("reason"))

JSON_FIELD_TABLE(Monitoring, field<&Monitoring::Nodes>("nodes"),
                 field<&Monitoring::Engines>("engines"),
                 field<&Monitoring::EnginePools>("engine_pools"),
                 field<&Monitoring::Credentials>("credentials"),
                 field<&Monitoring::Thresholds>("thresholds"),
                 field<&Monitoring::PollerThresholds>("poller_thresholds"),
                 field<&Monitoring::Pollers>("pollers"), field<&Monitoring::Account>("account"),
                 field<&Monitoring::Missing>("missing"))

JSON_FIELD_TABLE(Estate, field<&Estate::SchemaVersion>("schema_version"),
                 field<&Estate::Source>("source"), field<&Estate::Nodes>("nodes"),
                 field<&Estate::Interfaces>("interfaces"), field<&Estate::Volumes>("volumes"),
                 field<&Estate::Groups>("groups"), field<&Estate::CustomPollers>("custom_pollers"),
                 field<&Estate::AlertDefinitions>("alert_definitions"),
                 field<&Estate::AlertHistoryAvailable>("alert_history_available"),
                 field<&Estate::Subnets>("subnets"),
                 field<&Estate::DeviceInventory>("device_inventory"), field<&Estate::Gaps>("gaps"),
                 fieldOmitUnset<&Estate::Monitoring>("monitoring"))

}  // namespace json
