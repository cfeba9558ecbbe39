/*
 * Defines the constant tables that say which columns are selected from which entity and which keys
 * they land under. A Binding names the entity, the ordering column, the select list and an
 * optional filter, and where needed a table of copies and a kind of derived value. landings() adds
 * the keys of the copies to a column's own snake-case key, so a copied column is stored under
 * both.
 */
#include "extract/bindings.hpp"

namespace extract::bindings {
namespace {

// UnManaged lands under un_managed by itself and under in_maintenance through this copy. A binding
// holds only a span over such an array, so the arrays need static storage.
constexpr Copy kNodeCopies[] = {{"UnManaged", "in_maintenance"}, {"UnManageFrom", "unmanage_from"}};
constexpr Copy kInterfaceCopies[] = {
    {"Index", "if_index"}, {"Alias", "if_alias"}, {"TypeName", "if_type"}, {"Speed", "if_speed"}};
constexpr Copy kPollerCopies[] = {
    {"UniqueName", "name"}, {"Format", "value_type"}, {"PollerType", "target_kind"}};
constexpr Copy kVolumeCopies[] = {
    {"Caption", "name"}, {"Size", "size_bytes"}, {"VolumeSpaceUsed", "used_bytes"}};
constexpr Copy kAlertCopies[] = {{"ObjectType", "object_kind"}};
constexpr Copy kSubnetCopies[] = {{"FriendlyName", "name"}, {"Location", "site"}};

}  // namespace

// A const at namespace scope is local to its file unless declared extern first, so these
// definitions rely on the declarations in bindings.hpp.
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

const Binding kVolumes{"Orion.Volumes", "VolumeID",
                       "VolumeID, NodeID, Caption, Index, Type, Size, VolumeSpaceUsed",
                       std::nullopt, kVolumeCopies};

// The column Name already gives the key "name", so no copy is needed.
const Binding kGroups{"Orion.Container", "ContainerID", "ContainerID, Name", std::nullopt, {}};

// A composite order: no single column, so no "id".
const Binding kGroupMembers{"Orion.ContainerMembers",
                            "ContainerID, MemberEntityType, MemberPrimaryID",
                            "ContainerID, MemberPrimaryID, MemberEntityType",
                            std::nullopt,
                            {}};

// The derived lists take Trigger, Reset and NotificationSettings by exact name, so these spellings
// must match those in derivedInputs().
const Binding kAlerts{
    "Orion.AlertConfigurations",
    "AlertID",
    "AlertID, Name, Enabled, Severity, ObjectType, Trigger, Reset, NotificationSettings",
    std::nullopt,
    kAlertCopies,
    Derived::AlertLists};

// The raw CIDR column lands under "cidr" with rank 1; the derived text has rank 100 and replaces
// it there.
const Binding kSubnets{
    "IPAM.Subnet", "SubnetId",    "SubnetId, Address, CIDR, FriendlyName, VLAN, Location",
    std::nullopt,  kSubnetCopies, Derived::SubnetCIDR};

// "id" comes from CoreNodeID, the ordering column, while NodeID of the same row goes to "node_id".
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

const Binding kAlertObjects{
    "Orion.AlertObjects", "AlertObjectID", "AlertObjectID, AlertID", std::nullopt, {}};

// These rows carry AlertObjectID but no AlertID; kAlertObjects selects both columns and so links
// the two.
const Binding kAlertHistory{"Orion.AlertHistory",
                            "AlertHistoryID",
                            "AlertHistoryID, AlertObjectID, EventType, TimeStamp",
                            "EventType = 0",
                            {}};

}  // namespace extract::bindings
