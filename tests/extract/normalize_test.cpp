// Column names to document keys, and the normalised form of raw rows.
#include <gtest/gtest.h>

#include "extract/normalize.hpp"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Underscores go before a capital that follows a lower-case letter or a digit, so "Port2Speed"
// gives "port2_speed". A run of capitals has no such place: "SNMPVersion" comes out as
// "snmpversion", while "OSVersion" and "IPAddress" are split because OS and IP are among the
// replaced abbreviations. "ObjectSubType" is a fixed name: by the rules alone it would become
// "object_sub_type", as the plural "ObjectSubTypes" shows.
TEST(Snake, ColumnNamesToKeys) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"NodeID", "node_id"},
      {"IPAddress", "ip_address"},
      {"ObjectSubType", "object_subtype"},
      {"CIDR", "cidr"},
      {"VLAN", "vlan"},
      {"OID", "oid"},
      {"OSVersion", "os_version"},
      {"SysObjectID", "sys_object_id"},
      {"DNS", "dns"},
      {"MAC", "mac"},
      {"UnManaged", "un_managed"},
      {"UnManageFrom", "un_manage_from"},
      {"VolumeSpaceUsed", "volume_space_used"},
      {"SubnetId", "subnet_id"},
      {"CoreNodeID", "core_node_id"},
      {"TimeStamp", "time_stamp"},
      {"NotificationSettings", "notification_settings"},
      {"CustomPollerAssignmentID", "custom_poller_assignment_id"},
      {"Port2Speed", "port2_speed"},
      {"SNMPVersion", "snmpversion"},
      {"lowercase", "lowercase"},
      {"", ""},
      // Only the exact names are fixed; other forms go through the rules.
      {"cidr", "cidr"},
      {"ObjectSubtype", "object_subtype"},
      {"ObjectSubTypes", "object_sub_types"},
      // Replacements apply in order on the result of the previous one.
      {"IDIP", "id_ip"},
      {"HasOSDNS", "has_os_dns"},
      {"City", "city"},
      {"SerialNumber", "serial_number"},
      {"Rack_Unit", "rack_unit"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the streamed input tells which name
  // failed.
  for (const auto& c : cases) EXPECT_EQ(estate::snake(c.in), c.want) << c.in;
}

// Results are compared as whole vectors, so order and duplicates count. The expected pairs must be
// written in byte order of their keys, whatever the column order of the raw row; '_' sorts before
// lower-case letters, which puts "un_manage_from" ahead of "un_managed". Values are JSON text, so
// a string keeps its quotes and a number has none.
class NormalizeRow : public ::testing::Test {
 protected:
  Pairs norm(std::string_view entity, std::string_view id, const std::string& raw) {
    return estate::normalizeRow(entity, id, raw);
  }
};

// Copies are added beside their source: "un_managed" also appears as "in_maintenance", and
// "un_manage_from" also as "unmanage_from", a separate key that differs only by an underscore.
TEST_F(NormalizeRow, NodesCopyIdentifierAndUnmanagedColumns) {
  EXPECT_EQ(
      norm("Orion.Nodes", "NodeID", R"({"NodeID":7,"UnManaged":true,"UnManageFrom":"2024-01-01"})"),
      (Pairs{{"id", "7"},
             {"in_maintenance", "true"},
             {"node_id", "7"},
             {"un_manage_from", "\"2024-01-01\""},
             {"un_managed", "true"},
             {"unmanage_from", "\"2024-01-01\""}}));
}

// Each entity has its own copies, and a copy whose source column is absent adds nothing: the last
// case has neither "Size" nor "VolumeID", so no "size_bytes" and no "id" are expected.
TEST_F(NormalizeRow, EntityCopySteps) {
  struct Case {
    // `id` is the column name as the row spells it, not the snake key; its value is repeated under
    // "id".
    std::string entity, id, raw;
    Pairs want;
  } cases[] = {
      {"Orion.Volumes",
       "VolumeID",
       R"({"VolumeID":1,"Caption":"C:","Size":10.5,"VolumeSpaceUsed":2})",
       {{"caption", "\"C:\""},
        {"id", "1"},
        {"name", "\"C:\""},
        {"size", "10.5"},
        {"size_bytes", "10.5"},
        {"used_bytes", "2"},
        {"volume_id", "1"},
        {"volume_space_used", "2"}}},
      {"Orion.NPM.Interfaces",
       "InterfaceID",
       R"({"InterfaceID":3,"Index":2,"Alias":"up","TypeName":"eth","Speed":100.5})",
       {{"alias", "\"up\""},
        {"id", "3"},
        {"if_alias", "\"up\""},
        {"if_index", "2"},
        {"if_speed", "100.5"},
        {"if_type", "\"eth\""},
        {"index", "2"},
        {"interface_id", "3"},
        {"speed", "100.5"},
        {"type_name", "\"eth\""}}},
      {"Orion.NPM.CustomPollers",
       "CustomPollerID",
       R"({"CustomPollerID":"a-b","UniqueName":"cpu","Format":"Gauge","PollerType":"Node"})",
       {{"custom_poller_id", "\"a-b\""},
        {"format", "\"Gauge\""},
        {"id", "\"a-b\""},
        {"name", "\"cpu\""},
        {"poller_type", "\"Node\""},
        {"target_kind", "\"Node\""},
        {"unique_name", "\"cpu\""},
        {"value_type", "\"Gauge\""}}},
      // Not in the table: snake keys and "id" only.
      {"Orion.Container",
       "ContainerID",
       R"({"ContainerID":4,"Name":"Core"})",
       {{"container_id", "4"}, {"id", "4"}, {"name", "\"Core\""}}},
      // The table compares entity names exactly.
      {"orion.nodes",
       "NodeID",
       R"({"NodeID":7,"UnManaged":true})",
       {{"id", "7"}, {"node_id", "7"}, {"un_managed", "true"}}},
      // A composite order names no single column: no "id".
      {"Orion.ContainerMembers",
       "ContainerID, MemberEntityType, MemberPrimaryID",
       R"({"ContainerID":1,"MemberPrimaryID":2,"MemberEntityType":"Orion.Nodes"})",
       {{"container_id", "1"},
        {"member_entity_type", "\"Orion.Nodes\""},
        {"member_primary_id", "2"}}},
      // A row without columns.
      {"Orion.Nodes", "NodeID", "null", {}},
      // A copy target replaces a column that already stands under that key.
      {"Orion.Volumes",
       "VolumeID",
       R"({"Name":"old","Caption":"new"})",
       {{"caption", "\"new\""}, {"name", "\"new\""}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(norm(c.entity, c.id, c.raw), c.want) << c.entity << " " << c.raw;
}

TEST_F(NormalizeRow, SubnetCIDRText) {
  struct Case {
    // `cidr` is the expected JSON text with its quotes; empty means that the key is missing from
    // the result, as in the last case, which has no CIDR column.
    std::string raw, cidr;
  } cases[] = {
      {R"({"Address":"10.1.0.0","CIDR":16})", "\"10.1.0.0/16\""},
      {R"({"Address":null,"CIDR":24})", "\"/24\""},
      {R"({"Address":"10.2.0.0","CIDR":null})", "\"10.2.0.0/0\""},
      {R"({"Address":12,"CIDR":24})", "24"},
      {R"({"Address":"10.3.0.0","CIDR":24.5})", "24.5"},
      {R"({"Address":"10.3.0.0","CIDR":"24"})", "\"24\""},
      {R"({"CIDR":24})", "24"},
      {R"({"Address":"a<b>&"})", ""},
  };
  for (const auto& c : cases) {
    auto got = norm("IPAM.Subnet", "SubnetId", c.raw);
    // Declared inside the loop so that a row without the key leaves it empty instead of showing
    // the previous row's value.
    std::string cidr;
    for (const auto& [k, v] : got) {
      if (k == "cidr") cidr = v;
    }
    EXPECT_EQ(cidr, c.cidr) << c.raw;
  }
  // The whole row shows that the joined text replaces the number 8 under "cidr", while "name" and
  // "site" are copies that leave "friendly_name" and "location" in place.
  EXPECT_EQ(
      norm(
          "IPAM.Subnet", "SubnetId",
          R"({"SubnetId":5,"Address":"10.0.0.0","CIDR":8,"FriendlyName":"lab","VLAN":"7","Location":"HQ"})"),
      (Pairs{{"address", "\"10.0.0.0\""},
             {"cidr", "\"10.0.0.0/8\""},
             {"friendly_name", "\"lab\""},
             {"id", "5"},
             {"location", "\"HQ\""},
             {"name", "\"lab\""},
             {"site", "\"HQ\""},
             {"subnet_id", "5"},
             {"vlan", "\"7\""}}));
}

TEST_F(NormalizeRow, AlertConditionListsAndAction) {
  // An empty Trigger and a null Reset produce no condition lists, yet their own keys stay. The
  // settings text is wrapped in a one-element list, and its '<' must come through unescaped.
  auto got = norm(
      "Orion.AlertConfigurations", "AlertID",
      R"({"AlertID":9,"ObjectType":"Node","Trigger":"","Reset":null,"NotificationSettings":"mail a<b"})");
  EXPECT_EQ(got,
            (Pairs{{"alert_id", "9"},
                   {"id", "9"},
                   {"notification_actions", R"([{"medium":"settings","recipient":"mail a<b"}])"},
                   {"notification_settings", "\"mail a<b\""},
                   {"object_kind", "\"Node\""},
                   {"object_type", "\"Node\""},
                   {"reset", "null"},
                   {"trigger", "\"\""}}));
  // Non-empty texts become one-element lists with inner quotes still escaped. The number 5 is not
  // a text, so "notification_actions" is not made, and without AlertID there is no "id".
  got = norm("Orion.AlertConfigurations", "AlertID",
             R"({"Trigger":"a \"q\"","Reset":"b","NotificationSettings":5})");
  EXPECT_EQ(got, (Pairs{{"notification_settings", "5"},
                        {"reset", "\"b\""},
                        {"reset_conditions", "[\"b\"]"},
                        {"trigger", "\"a \\\"q\\\"\""},
                        {"trigger_conditions", "[\"a \\\"q\\\"\"]"}}));
}

}  // namespace
