// The actions, user groups and macros drafted from alert definitions, against
// the real Zabbix servers: after the hosts of an estate whose alerts cover
// every signal, scope kind and a macro conflict are imported, every user group
// and action of actions.json is accepted by usergroup.create and action.create
// (their refs resolved here as push resolves them), every trigger an action
// names exists on the hosts in its scope (a trigger or, for what discovery
// makes, a trigger prototype), every macro is on exactly the hosts in scope
// with the value that wins, and no action is enabled without
// --zabbix-actions-enabled.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "estate/document_json.hpp"
#include "json/writer.hpp"
#include "plan_fixture.hpp"
#include "support/json_text.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "support/zabbix_refs.hpp"
#include "zabbix/server_case.hpp"

namespace {

using support::ZabbixApi;
using Hosts = std::set<std::string>;

// A reboot as Orion's editor writes it: an event on the node's last boot.
constexpr const char* kRebooted =
    "<ArrayOfAlertConditionShelve><AlertConditionShelve><ChainType>Trigger</ChainType>"
    "<Configuration>&lt;AlertConditionDynamic&gt;&lt;ExprTree&gt;&lt;Child&gt;&lt;Expr&gt;"
    "&lt;Child/&gt;&lt;NodeType&gt;Event&lt;/NodeType&gt;&lt;Value&gt;[updateEvent].Orion.Nodes|"
    "LastBoot&lt;/Value&gt;&lt;/Expr&gt;&lt;/Child&gt;&lt;NodeType&gt;Operator&lt;/NodeType&gt;"
    "&lt;Value&gt;AND&lt;/Value&gt;&lt;/ExprTree&gt;&lt;Scope&gt;&lt;Child&gt;&lt;Expr&gt;"
    "&lt;Child&gt;&lt;Expr&gt;&lt;Child/&gt;&lt;NodeType&gt;Field&lt;/NodeType&gt;&lt;Value&gt;"
    "Orion.Nodes|Vendor&lt;/Value&gt;&lt;/Expr&gt;&lt;Expr&gt;&lt;Child/&gt;&lt;NodeType&gt;"
    "Constant&lt;/NodeType&gt;&lt;Value&gt;APC&lt;/Value&gt;&lt;/Expr&gt;&lt;/Child&gt;"
    "&lt;NodeType&gt;Operator&lt;/NodeType&gt;&lt;Value&gt;=&lt;/Value&gt;&lt;/Expr&gt;"
    "&lt;/Child&gt;&lt;NodeType&gt;Operator&lt;/NodeType&gt;&lt;Value&gt;AND&lt;/Value&gt;"
    "&lt;/Scope&gt;&lt;/AlertConditionDynamic&gt;</Configuration></AlertConditionShelve>"
    "</ArrayOfAlertConditionShelve>";

struct Made {
  int64_t id;
  const char* condition;
  int64_t severity;
  Hosts covered;  // the hosts in scope whose templates watch the signal
};

// Five hosts on five templates (Cisco IOS, Juniper, Linux and Windows by
// SNMP, an APC UPS beside ICMP Ping), two cities, one group.
const Made kAlerts[] = {
    {1, "Nodes.Status = 2", 2, {"sw-core-1", "sw-edge-2", "lnx-3", "win-4", "ups-5"}},
    {2, "Interfaces.Status = 2 AND Nodes.Vendor = 'Cisco'", 1, {"sw-core-1"}},
    {3,
     "Volumes.VolumePercentAvailable < 10 AND Nodes.CustomProperties.City = 'York'",
     2,
     {"win-4"}},
    {4, "Volumes.VolumePercentUsed > 80 AND Nodes.Caption LIKE 'lnx-%'", 1, {"lnx-3"}},
    {5, "Nodes.CPULoad > 90", 2, {"sw-core-1", "sw-edge-2", "lnx-3", "win-4"}},
    {6, "Nodes.CPULoad > 75 AND Nodes.CustomProperties.City = 'Leeds'", 3, {"sw-core-1", "lnx-3"}},
    {7, "Nodes.CPULoad > 60 AND Nodes.Vendor = 'Juniper Networks'", 1, {"sw-edge-2"}},
    {8, "Nodes.PercentMemoryUsed > 85 AND Containers.Name = 'Core'", 2, {"sw-core-1", "sw-edge-2"}},
    {9, "Nodes.ResponseTime > 300 AND Nodes.MachineType LIKE 'Catalyst%'", 1, {"sw-core-1"}},
    {10, "Nodes.PercentLoss > 25", 1, {"sw-core-1", "sw-edge-2", "lnx-3", "win-4", "ups-5"}},
    {11, kRebooted, 0, {"ups-5"}},
    {12,
     "Interfaces.OutPercentUtil > 70 AND Nodes.CustomProperties.City = 'York'",
     1,
     {"sw-edge-2", "win-4"}},
    // Partial: a clause with no counterpart; the action reaches every host.
    {13,
     "Nodes.Status = 2 AND Nodes.IOSVersion = '15.2'",
     2,
     {"sw-core-1", "sw-edge-2", "lnx-3", "win-4", "ups-5"}},
    {14, "IPRequests.State = 2", 1, {}},
    {15, "Nodes.Status = 2 AND Nodes.Caption = 'nowhere'", 2, {}},
};

// The macros that win on each host: 75 of a serious alert over 90 of a
// critical one (the stricter of two critical severities), 90 over a warning's
// 60, and none of the disabled alert 16.
const std::map<std::string, std::map<std::string, std::string>> kMacros = {
    {"sw-core-1",
     {{"{$CPU.UTIL.CRIT}", "75"},
      {"{$MEMORY.UTIL.MAX}", "85"},
      {"{$ICMP_RESPONSE_TIME_WARN}", "0.3"},
      {"{$ICMP_LOSS_WARN}", "25"}}},
    {"sw-edge-2",
     {{"{$CPU.UTIL.CRIT}", "90"},
      {"{$MEMORY.UTIL.MAX}", "85"},
      {"{$ICMP_LOSS_WARN}", "25"},
      {"{$IF.UTIL.MAX}", "70"}}},
    {"lnx-3",
     {{"{$VFS.FS.PUSED.MAX.WARN}", "80"}, {"{$CPU.UTIL.CRIT}", "75"}, {"{$ICMP_LOSS_WARN}", "25"}}},
    {"win-4",
     {{"{$VFS.FS.PUSED.MAX.CRIT}", "90"},
      {"{$CPU.UTIL.CRIT}", "90"},
      {"{$ICMP_LOSS_WARN}", "25"},
      {"{$IF.UTIL.MAX}", "70"}}},
    {"ups-5", {{"{$ICMP_LOSS_WARN}", "25"}}},
};

estate::Estate alertsEstate() {
  auto node = [](int64_t id, std::string caption, std::string vendor, std::string oid,
                 std::string city) {
    auto n = zabbix_test::node(id, std::move(caption));
    n.Vendor = std::move(vendor);
    n.SysObjectID = std::move(oid);
    if (!city.empty()) n.CustomProperties = std::map<std::string, std::string>{{"City", city}};
    return n;
  };
  auto a = node(1, "sw-core-1", "Cisco", "1.3.6.1.4.1.9.1.2494", "Leeds");
  a.MachineType = "Catalyst 9300";
  a.GroupIDs = std::vector<int64_t>{1};
  auto b = node(2, "sw-edge-2", "Juniper Networks", "1.3.6.1.4.1.2636.1.1.1.2.29", "York");
  b.GroupIDs = std::vector<int64_t>{1};
  estate::Estate e =
      zabbix_test::estateOf({a, b, node(3, "lnx-3", "net-snmp", "1.3.6.1.4.1.8072.3.2.10", "Leeds"),
                             node(4, "win-4", "Windows", "1.3.6.1.4.1.311.1.1.3.1.2", "York"),
                             node(5, "ups-5", "APC", "1.3.6.1.4.1.318.1.3.27", "")});
  e.Groups = std::vector<estate::Group>{zabbix_test::group(1, "Core")};
  e.AlertHistoryAvailable = true;
  std::vector<estate::Alert> alerts;
  for (const auto& m : kAlerts) {
    estate::Alert x;
    x.ID = m.id;
    x.Name = "Made " + std::to_string(m.id);
    x.Enabled = true;
    x.Severity = m.severity;
    x.ObjectKind = "Node";
    x.TriggerConditions = std::vector<std::string>{m.condition};
    x.FireCount12Months = 5;
    alerts.push_back(std::move(x));
  }
  estate::Alert off = alerts[4];
  off.ID = 16;
  off.Name = "Made 16";
  off.Enabled = false;
  off.TriggerConditions = std::vector<std::string>{"Nodes.CPULoad > 50"};
  alerts.push_back(std::move(off));
  e.AlertDefinitions = std::move(alerts);
  return e;
}

// How many objects a get call with countOutput counts.
long counted(ZabbixApi& api, const std::string& method, const std::string& params) {
  std::string text = api.call(method, params);
  simdjson::dom::parser p;
  std::string_view n;
  if (p.parse(text).get_string().get(n) != simdjson::SUCCESS) return -1;
  return std::stol(std::string(n));
}

std::string analyzeAlerts(support::TempDir& dir, const std::string& out, const std::string& version,
                          bool enabled) {
  support::writeFile(dir.file("estate.json"), estate::encodeEstate(alertsEstate()));
  std::vector<std::string> args = {"analyze", "--in",     dir.file("estate.json"), "--out",
                                   out,       "--zabbix", "--zabbix-version",      version};
  if (enabled) args.push_back("--zabbix-actions-enabled");
  auto r = support::tarnwick(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return support::readFile(out + "/zabbix/actions.json");
}

class ZabbixAlerts : public ZabbixServerCase {
 protected:
  support::TempDir dir_;
};

TEST_P(ZabbixAlerts, ActionsUserGroupsAndMacrosAreWhatZabbixTakes) {
  const std::string actions = analyzeAlerts(dir_, dir_.file("out"), GetParam(), false);
  ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(support::readFile(dir_.file("out/zabbix/hosts-0001.json"))), "");

  support::RefResolver resolve{api};
  simdjson::dom::parser parser;
  simdjson::dom::element doc;
  ASSERT_EQ(parser.parse(actions).get(doc), simdjson::SUCCESS) << actions;
  size_t groups = 0, made = 0;
  simdjson::dom::array list1;
  ASSERT_EQ(doc["user_groups"].get_array().get(list1), simdjson::SUCCESS);
  for (auto g : list1) {
    json::Writer w(false);
    support::writeResolved(w, g, resolve);
    auto answer = api.tryCall("usergroup.create", w.out());
    EXPECT_TRUE(answer.ok) << answer.error << "\n" << w.out();
    ++groups;
  }
  std::map<std::string, std::vector<std::string>> names;  // action -> trigger-name words
  simdjson::dom::array list2;
  ASSERT_EQ(doc["actions"].get_array().get(list2), simdjson::SUCCESS);
  for (auto a : list2) {
    json::Writer w(false);
    support::writeResolved(w, a, resolve);
    auto answer = api.tryCall("action.create", w.out());
    EXPECT_TRUE(answer.ok) << answer.error << "\n" << w.out();
    ++made;
    const std::string name(std::string_view(a["name"].get_string()));
    simdjson::dom::array list3;
    ASSERT_EQ(a["filter"]["conditions"].get_array().get(list3), simdjson::SUCCESS);
    for (auto c : list3) {
      if (int64_t(c["conditiontype"]) == 3)
        names[name].emplace_back(std::string_view(c["value"].get_string()));
    }
  }
  // One of each per alert with hosts in scope: not 14 (not translated) nor
  // 15 (no host in scope); 16 is disabled in Orion and carried disabled.
  EXPECT_EQ(groups, 14u);
  EXPECT_EQ(made, 14u);

  // Every action is disabled.
  simdjson::dom::parser p2;
  simdjson::dom::array got;
  ASSERT_EQ(p2.parse(api.call("action.get", R"({"output":["name","status"]})")).get(got),
            simdjson::SUCCESS);
  size_t ours = 0;
  for (auto a : got) {
    std::string_view name = a["name"].get_string();
    if (!name.starts_with("Orion alert ")) continue;
    ++ours;
    EXPECT_EQ(std::string_view(a["status"].get_string()), "1") << name;
  }
  EXPECT_EQ(ours, 14u);

  // The triggers each action names exist on the hosts in its scope.
  for (const auto& m : kAlerts) {
    const std::string action =
        "Orion alert " + std::to_string(m.id) + ": Made " + std::to_string(m.id);
    if (m.covered.empty()) {
      EXPECT_FALSE(names.contains(action)) << action;
      continue;
    }
    ASSERT_TRUE(names.contains(action)) << action;
    for (const auto& host : m.covered) {
      const std::string hostid = resolve("host", host);
      long found = 0;
      for (const auto& word : names[action]) {
        const std::string params = "{\"hostids\":[\"" + hostid +
                                   "\"],\"search\":{\"description\":" + support::jsonQuote(word) +
                                   "},\"countOutput\":true}";
        found += counted(api, "trigger.get", params) + counted(api, "triggerprototype.get", params);
      }
      EXPECT_GT(found, 0) << action << ": no trigger on " << host;
    }
  }

  // The macros: exactly the hosts in scope, the value that wins.
  std::map<std::string, std::string> hostOf;  // hostid -> host
  for (const auto& h : api.hosts()) hostOf[h.id] = h.host;
  std::map<std::string, std::map<std::string, std::string>> macros;
  simdjson::dom::parser p3;
  simdjson::dom::array list;
  ASSERT_EQ(p3.parse(api.call(
                         "usermacro.get", R"({"output":["hostid","macro","value"],)"
                                          R"("hostids":[)" +
                                              [&] {
                                                std::string s;
                                                for (const auto& [id, h] : hostOf)
                                                  s += (s.empty() ? "\"" : ",\"") + id + "\"";
                                                return s;
                                              }() +
                                              "]}"))
                .get(list),
            simdjson::SUCCESS);
  for (auto m : list) {
    const std::string host = hostOf[std::string(std::string_view(m["hostid"].get_string()))];
    macros[host][std::string(std::string_view(m["macro"].get_string()))] =
        std::string(std::string_view(m["value"].get_string()));
  }
  EXPECT_EQ(macros, kMacros);
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixAlerts, ::testing::Values("7.0", "6.0"), zabbixCaseName);

TEST(ZabbixAlertFiles, TheFlagEnablesTheActionsOfLiveDefinitionsOnly) {
  for (const char* version : {"7.0", "6.0"}) {
    support::TempDir dir;
    const std::string actions = analyzeAlerts(dir, dir.file("on"), version, true);
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    ASSERT_EQ(parser.parse(actions).get(doc), simdjson::SUCCESS);
    std::map<std::string, int64_t> status;
    simdjson::dom::array list;
    ASSERT_EQ(doc["actions"].get_array().get(list), simdjson::SUCCESS);
    for (auto a : list)
      status[std::string(std::string_view(a["name"].get_string()))] = int64_t(a["status"]);
    ASSERT_EQ(status.size(), 14u);
    for (const auto& [name, s] : status)
      EXPECT_EQ(s, name == "Orion alert 16: Made 16" ? 1 : 0) << name;
  }
}

}  // namespace
