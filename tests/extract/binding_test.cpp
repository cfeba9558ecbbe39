// Column names to document keys. (Where the values of a row go: row_decoder_test.cpp.)
#include <gtest/gtest.h>

#include "extract/binding.hpp"

namespace {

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
  for (const auto& c : cases) EXPECT_EQ(extract::snake(c.in), c.want) << c.in;
}

}  // namespace
