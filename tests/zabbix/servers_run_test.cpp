// The test servers themselves (scripts/zabbix-servers.sh) and the client of
// their API (tests/support/zabbix_api.hpp), with a small import document
// written here: an import shows in host.get as written, a refused one comes
// back as Zabbix's error text, and a reset brings back the pristine database.
#include <gtest/gtest.h>

#include <string>

#include "support/zabbix_api.hpp"
#include "zabbix/server_case.hpp"

namespace {

using support::ZabbixApi;
using support::ZabbixServer;

// One host in one new group, linked to a stock template, in the version's format.
std::string document(const std::string& version, const std::string& community) {
  const bool v6 = version == "6.0";
  return std::string(R"({"zabbix_export":{"version":")") + version + R"(",)" +
         (v6 ? R"("groups")" : R"("host_groups")") +
         R"(:[{"uuid":"0a1b2c3d4e5f40718293a4b5c6d7e8f9","name":"Orion/Core"}],)"
         R"("hosts":[{"host":"core-sw-01","name":"core-sw-01 <Leeds>",)"
         R"("groups":[{"name":"Orion/Core"}],"templates":[{"name":"Cisco IOS by SNMP"}],)"
         R"("interfaces":[{"type":"SNMP","ip":"2001:db8::1","dns":"","port":"161",)"
         R"("useip":"YES","default":"YES","interface_ref":"if1",)"
         R"("details":{"version":"SNMPV2","community":")" +
         community +
         R"("}}],"tags":[{"tag":"orion.node_id","value":"1"}],"status":"DISABLED",)"
         R"("inventory_mode":"MANUAL","inventory":{"vendor":"Cisco"}}]}})";
}

class ZabbixServers : public ZabbixServerCase {};

TEST_P(ZabbixServers, AnImportShowsInHostGetAndAResetTakesItAway) {
  ZabbixApi api(server_);
  EXPECT_EQ(api.apiVersion().substr(0, 4), server_.version + ".");
  ASSERT_EQ(api.count("host.get"), 1);  // the stock "Zabbix server"
  ASSERT_EQ(api.importFile(document(server_.version, "{$SNMP_COMMUNITY}")), "");
  support::ZabbixHost got;
  for (auto& h : api.hosts()) {
    if (h.host == "core-sw-01") got = h;
  }
  EXPECT_EQ(got.name, "core-sw-01 <Leeds>");
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.groups, std::vector<std::string>{"Orion/Core"});
  EXPECT_EQ(got.templates, std::vector<std::string>{"Cisco IOS by SNMP"});
  ASSERT_EQ(got.interfaces.size(), 1u);
  EXPECT_EQ(got.interfaces[0].type, 2);
  EXPECT_EQ(got.interfaces[0].ip, "2001:db8::1");
  EXPECT_EQ(got.interfaces[0].port, "161");
  EXPECT_TRUE(got.interfaces[0].useIP);
  EXPECT_EQ(support::tagValues(got, "orion.node_id"), std::vector<std::string>{"1"});
  EXPECT_EQ(got.inventory["vendor"], "Cisco");
  // The same file again adds nothing.
  long items = api.count("item.get");
  ASSERT_EQ(api.importFile(document(server_.version, "{$SNMP_COMMUNITY}")), "");
  EXPECT_EQ(api.count("host.get"), 2);
  EXPECT_EQ(api.count("item.get"), items);

  support::resetZabbix(server_);
  EXPECT_EQ(api.count("host.get"), 1);  // logged in again after the reset
  EXPECT_EQ(api.call("hostgroup.get", R"({"output":["name"],"filter":{"name":["Orion/Core"]}})"),
            "[]");
}

TEST_P(ZabbixServers, ARefusedImportComesBackAsZabbixsErrorText) {
  ZabbixApi api(server_);
  // An empty SNMP community is refused, with a text that names neither the host
  // nor the field, and nothing of the file is kept.
  std::string error = api.importFile(document(server_.version, ""));
  EXPECT_EQ(error.rfind("Invalid params.", 0), 0u) << error;
  EXPECT_EQ(api.count("host.get"), 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixServers, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace
