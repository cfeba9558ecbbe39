/*
 * Constants that give, for one SWIS entity apiece, the parts of its SELECT statement and the extra
 * keys its columns land under. A column lands under its snake-case key, under "id" when it is the
 * ordering column, and under the key of a copy that names it, so a column named in a copy or read
 * by a derived value must also stand in the SELECT list. The copy tables serve mainly where the
 * snake-case key is not the one a record expects. The two functions at the end build the WHERE
 * text for kAccount and kLimitation, whose constants carry none.
 */
#include "extract/bindings.hpp"

namespace extract::bindings {
namespace {

// Bindings hold spans over these tables and own nothing, so the tables need static storage.
// snake() splits after "Un", so UnManageFrom lands as "un_manage_from"; the copy adds
// "unmanage_from".
constexpr Copy kNodeCopies[] = {{"UnManaged", "in_maintenance"}, {"UnManageFrom", "unmanage_from"}};
// IfName needs no copy, since snake() already gives "if_name"; Index alone would give just
// "index".
constexpr Copy kInterfaceCopies[] = {
    {"Index", "if_index"}, {"Alias", "if_alias"}, {"TypeName", "if_type"}, {"Speed", "if_speed"}};
constexpr Copy kPollerCopies[] = {
    {"UniqueName", "name"}, {"Format", "value_type"}, {"PollerType", "target_kind"}};
constexpr Copy kVolumeCopies[] = {
    {"Caption", "name"}, {"Size", "size_bytes"}, {"VolumeSpaceUsed", "used_bytes"}};
constexpr Copy kAlertCopies[] = {{"ObjectType", "object_kind"}};
constexpr Copy kSubnetCopies[] = {{"FriendlyName", "name"}, {"Location", "site"}};
// snake() splits only between a lower-case letter or digit and a capital, so SNMPVersion becomes
// "snmpversion"; the copy supplies the key with the underscore.
constexpr Copy kPollingCopies[] = {{"SNMPVersion", "snmp_version"}};
constexpr Copy kUnmanageCopies[] = {{"UnManageUntil", "unmanage_until"}};
constexpr Copy kCredentialCopies[] = {{"CredentialType", "type"}, {"CredentialOwner", "owner"}};
// Username has no inner capital and lands as "username", hence the copy.
constexpr Copy kSNMPv3Copies[] = {{"Username", "user_name"}};
constexpr Copy kPoolCopies[] = {{"DisplayName", "name"}};
// Level1Value lands as "level1_value". These copies give the same "warning" and "critical" keys
// that kPollerThresholds gets straight from its column names.
constexpr Copy kThresholdCopies[] = {{"Level1Value", "warning"}, {"Level2Value", "critical"}};
// The run of capitals in SNMPGetType is not split: without the copy the key would be just
// "snmpget_type".
constexpr Copy kPollerDetailCopies[] = {{"SNMPGetType", "snmp_get_type"}};

}  // namespace

// The extern declaration in the header gives this const, like those below, external linkage;
// without it a const at namespace scope would be local to this file.
const Binding kNodes{"Orion.Nodes", "NodeID",
                     "NodeID, Caption, IPAddress, DNS, Vendor, MachineType, SysObjectID, "
                     "ObjectSubType, Status, Location, UnManaged, UnManageFrom",
                     std::nullopt, kNodeCopies};

const Binding kInterfaces{"Orion.NPM.Interfaces", "InterfaceID",
                          "InterfaceID, NodeID, IfName, Index, Alias, TypeName, Speed, MAC, "
                          "AdminStatus, OperStatus",
                          std::nullopt, kInterfaceCopies};

const Binding kCustomPollers{"Orion.NPM.CustomPollers", "CustomPollerID",
                             "CustomPollerID, UniqueName, OID, PollerType, Format, Unit",
                             std::nullopt, kPollerCopies};

const Binding kPollerAssignments{"Orion.NPM.CustomPollerAssignment",
                                 "CustomPollerAssignmentID",
                                 "CustomPollerAssignmentID, CustomPollerID, NodeID, InterfaceID",
                                 std::nullopt,
                                 {}};

// Index is not copied here, so a volume has "index" where an interface also has "if_index".
const Binding kVolumes{"Orion.Volumes", "VolumeID",
                       "VolumeID, NodeID, Caption, Index, Type, Size, VolumeSpaceUsed",
                       std::nullopt, kVolumeCopies};

const Binding kGroups{"Orion.Container", "ContainerID", "ContainerID, Name", std::nullopt, {}};

// A composite order: no single column, so no "id".
const Binding kGroupMembers{"Orion.ContainerMembers",
                            "ContainerID, MemberEntityType, MemberPrimaryID",
                            "ContainerID, MemberPrimaryID, MemberEntityType",
                            std::nullopt,
                            {}};

// Trigger, Reset and NotificationSettings are inputs of Derived::AlertLists, found by exact name:
// renaming or dropping one here loses the list made from it.
const Binding kAlerts{
    "Orion.AlertConfigurations",
    "AlertID",
    "AlertID, Name, Enabled, Severity, ObjectType, Trigger, Reset, NotificationSettings",
    std::nullopt,
    kAlertCopies,
    Derived::AlertLists};

const Binding kSubnets{
    "IPAM.Subnet", "SubnetId",    "SubnetId, Address, CIDR, FriendlyName, VLAN, Location",
    std::nullopt,  kSubnetCopies, Derived::SubnetCIDR};

// "id" comes from CoreNodeID, while the row's own NodeID stays under "node_id"; the two must not
// be taken for each other.
const Binding kNCMNodes{"NCM.Nodes",
                        "CoreNodeID",
                        "NodeID, CoreNodeID, Vendor, MachineType, OSVersion",
                        std::nullopt,
                        {}};

const Binding kPhysicalEntities{
    "NCM.EntityPhysical",
    "EntityID",
    "EntityID, NodeID, EntityClass, ContainedIn, FirmwareRevision, Serial, Model",
    std::nullopt,
    {}};

// History rows carry AlertObjectID but no AlertID, so this pair of columns is what links
// kAlertHistory to the definitions in kAlerts.
const Binding kAlertObjects{
    "Orion.AlertObjects", "AlertObjectID", "AlertObjectID, AlertID", std::nullopt, {}};

const Binding kAlertHistory{"Orion.AlertHistory",
                            "AlertHistoryID",
                            "AlertHistoryID, AlertObjectID, EventType, TimeStamp",
                            "EventType = 0",
                            {}};

// A second statement over the entity of kNodes with the same ordering column, so both give a node
// the same "id".
const Binding kNodePolling{"Orion.Nodes", "NodeID",
                           "NodeID, SNMPVersion, AgentPort, EngineID, PollInterval", std::nullopt,
                           kPollingCopies};

// A column the published schema does not list: a statement of its own, so
// that a version without it costs nothing else.
const Binding kNodeUnmanageUntil{"Orion.Nodes", "NodeID", "NodeID, UnManageUntil",
                                 "UnManaged = true", kUnmanageCopies};

// "id" is the setting's own key here, not the node's; the node is under "node_id".
const Binding kNodeCredentials{"Orion.NodeSettings",
                               "NodeSettingID",
                               "NodeSettingID, NodeID, SettingValue",
                               "SettingName = 'ROSNMPCredentialID'",
                               {}};

// The column ID lands on "id" twice, as a column and as the ordering column, with the same value,
// so the higher rank changes nothing.
const Binding kCredentials{"Orion.Credential", "ID", "ID, Name, CredentialType, CredentialOwner",
                           std::nullopt, kCredentialCopies};

const Binding kAccount{"Orion.Accounts",
                       "AccountID",
                       "AccountID, AllowAdmin, AllowNodeManagement, AllowAlertManagement, "
                       "LimitationID1, LimitationID2, LimitationID3",
                       std::nullopt,
                       {}};

const Binding kLimitation{
    "Orion.Limitations", "LimitationID", "LimitationID, Definition", std::nullopt, {}};

const Binding kSNMPv3Credentials{"Orion.SNMPv3Credentials", "NodeID",
                                 "NodeID, Username, Context, AuthenticationMethod, PrivacyMethod",
                                 std::nullopt, kSNMPv3Copies};

// DisplayName has no copy here and stays under "display_name", whereas kEnginePools also stores it
// as "name".
const Binding kEngines{
    "Orion.Engines",
    "EngineID",
    "EngineID, ServerName, IP, ServerType, DisplayName, Nodes, Interfaces, Volumes, Elements",
    std::nullopt,
    {}};

const Binding kEnginePools{"Orion.HA.Pools", "PoolID", "PoolID, DisplayName", std::nullopt,
                           kPoolCopies};

const Binding kEnginePoolMembers{
    "Orion.HA.PoolMembers", "PoolMemberID", "PoolMemberID, PoolID, EngineID", std::nullopt, {}};

// Per-object overrides only; a composite order: no "id".
const Binding kThresholds{"Orion.Thresholds", "EntityType, InstanceId, Name",
                          "EntityType, InstanceId, Name, ThresholdType, Level1Value, Level2Value",
                          "ThresholdType = 1", kThresholdCopies};

const Binding kPollerThresholds{"Orion.NPM.CustomPollerThresholds",
                                "CustomPollerID",
                                "CustomPollerID, Warning, Critical",
                                std::nullopt,
                                {}};

// Reads the entity of kCustomPollers again under the same ordering column, so the two rows of a
// poller share their "id".
const Binding kPollerDetails{"Orion.NPM.CustomPollers", "CustomPollerID",
                             "CustomPollerID, SNMPGetType, PollInterval, Enabled, Description, MIB",
                             std::nullopt, kPollerDetailCopies};

// A single quote inside a quoted literal would end it early, so a'b gives AccountID = 'a''b'.
// Other characters pass unchanged, and an empty name gives AccountID = ''.
std::string accountWhere(std::string_view account) {
  std::string s = "AccountID = '";
  for (char ch : account) {
    if (ch == '\'') s.push_back('\'');
    s.push_back(ch);
  }
  return s + "'";
}

// An integer needs no quoting: 7 gives LimitationID = 7.
std::string limitationWhere(int64_t id) {
  return "LimitationID = " + std::to_string(id);
}

}  // namespace extract::bindings
