// Custom pollers of every form and value type, drafted by the binary and
// imported into both real servers: what Zabbix then holds of their templates
// (items, discovery rules, item prototypes: keys, OIDs, value types, units,
// intervals, preprocessing) is what the plan says, and a table poller's
// column is discovered, never fetched by a GET without instance.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <map>
#include <string>
#include <vector>

#include "api_objects.hpp"
#include "estate/document_json.hpp"
#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/server_case.hpp"

namespace {

using support::ZabbixApi;
using zabbix::PollerPlan;

// One poller of each form and value type, all on one SNMP node.
estate::Estate pollersEstate() {
  auto n = zabbix_test::node(1, "pollers-sw");
  n.IPAddress = "10.67.0.1";
  auto e = zabbix_test::estateOf({n});
  e.Source.Product = "Orion";
  e.Source.Version = "2023.4.2";
  using zabbix_test::poller;
  using Ids = std::vector<int64_t>;
  e.CustomPollers = std::vector<estate::CustomPoller>{
      poller("s-gauge", "memFree", "1.3.6.1.4.1.9.9.48.1.1.1.6.0", "Node", "Gauge", "bytes",
             Ids{1}),
      poller("s-ticks", "upsRunTime", "1.3.6.1.4.1.318.1.1.1.2.2.3.0", "Node", "Raw Value",
             "timeticks", Ids{1}),
      poller("s-text", "sysLocationCopy", "1.3.6.1.2.1.1.6.0", "Node", "Raw Value", "", Ids{1}),
      poller("t-counter", "inDiscards", "1.3.6.1.2.1.2.2.1.13", "Node", "Counter", "packets",
             Ids{1}),
      poller("t-raw", "ciscoEnvMonTemperatureStatusValue", "1.3.6.1.4.1.9.9.13.1.3.1.3", "Node",
             "Raw Value", "celsius", Ids{1}),
      poller("t-enum", "ciscoEnvMonFanState", "1.3.6.1.4.1.9.9.13.1.4.1.3", "Node", "Enumeration",
             "", Ids{1}),
      poller("t-ticks", "hrSWRunPerfCPU", "1.3.6.1.2.1.25.5.1.1.1", "Node", "TimeTicks", "",
             Ids{1}),
  };
  return e;
}

using zabbix_test::byKey;
using zabbix_test::Got;
using zabbix_test::valueTypeNumber;

class ZabbixPollers : public ZabbixServerCase {
 protected:
  support::TempDir dir_;
};

TEST_P(ZabbixPollers, EveryPollerFormImportsAsThePlanSays) {
  const bool v70 = GetParam() == "7.0";
  const estate::Estate e = pollersEstate();
  auto plan = zabbix::makePlan(e, {v70 ? zabbix::Version::V70 : zabbix::Version::V60, {}});
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->pollers.size(), e.CustomPollers->size());
  ASSERT_TRUE(plan->pollersListed.empty());

  support::writeFile(dir_.file("estate.json"), estate::encodeEstate(e));
  auto r = support::tarnwick({"analyze", "--in", dir_.file("estate.json"), "--out",
                              dir_.file("out"), "--zabbix", "--zabbix-version", GetParam()});
  ASSERT_EQ(r.status, 0) << r.err;
  ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(support::readFile(dir_.file("out/zabbix/hosts-0001.json"))), "");

  const std::string fields =
      R"("output":["itemid","master_itemid","key_","type","snmp_oid","delay","value_type","units",)"
      R"("history","trends"],)"
      R"("selectPreprocessing":["type","params"],"templated":true,"search":{"key_":"orion.poller"})";
  auto items = byKey(api.call("item.get", "{" + fields + "}"));
  auto rules = byKey(api.call("discoveryrule.get",
                              R"({"output":["master_itemid","key_","type","snmp_oid","delay"],)"
                              R"("selectPreprocessing":["type","params"],)"
                              R"("templated":true,"search":{"key_":"orion.poller"}})"));
  auto prototypes = byKey(api.call("itemprototype.get", "{" + fields + "}"));
  size_t tables = 0;
  for (const PollerPlan& t : plan->pollers) {
    SCOPED_TRACE(t.key);
    std::vector<std::string> steps;
    if (t.perSecond) steps.push_back("10:");
    if (!t.multiplier.empty()) steps.push_back("1:" + std::string(t.multiplier));
    const Got* item = nullptr;
    if (!t.table) {
      ASSERT_EQ(items.count(t.key), 1u);
      item = &items[t.key];
      EXPECT_EQ(item->member.at("type"), "20");  // SNMP agent
      EXPECT_EQ(item->member.at("snmp_oid"), t.oid);
      EXPECT_EQ(item->member.at("delay"), "5m");
    } else {
      ++tables;
      // Never a GET of the column: no item polls its OID as it is.
      for (const auto& [key, got] : items) EXPECT_NE(got.member.at("snmp_oid"), t.oid) << key;
      ASSERT_EQ(rules.count(t.discoveryKey), 1u);
      const Got& rule = rules[t.discoveryKey];
      ASSERT_EQ(prototypes.count(t.key), 1u);
      item = &prototypes[t.key];
      if (v70) {
        // A walk of the column every 5m, kept in no history, feeds the rule
        // and the prototype.
        ASSERT_EQ(items.count(t.walkKey), 1u);
        const Got& walk = items[t.walkKey];
        EXPECT_EQ(walk.member.at("type"), "20");
        EXPECT_EQ(walk.member.at("snmp_oid"), "walk[" + t.oid + "]");
        EXPECT_EQ(walk.member.at("delay"), "5m");
        EXPECT_EQ(walk.member.at("value_type"), "4");
        EXPECT_EQ(walk.member.at("history"), "0");
        EXPECT_EQ(rule.member.at("type"), "18");  // dependent
        EXPECT_EQ(rule.member.at("master_itemid"), walk.member.at("itemid"));
        EXPECT_EQ(item->member.at("master_itemid"), walk.member.at("itemid"));
        EXPECT_EQ(rule.steps, (std::vector<std::string>{"29:{#SNMPVALUE}|" + t.oid + "|0"}));
        EXPECT_EQ(item->member.at("type"), "18");
        steps.insert(steps.begin(), "28:" + t.oid + ".{#SNMPINDEX}|0");
      } else {
        EXPECT_EQ(rule.member.at("type"), "20");
        EXPECT_EQ(rule.member.at("snmp_oid"), "discovery[{#SNMPVALUE}," + t.oid + "]");
        EXPECT_EQ(rule.member.at("delay"), "1h");
        EXPECT_TRUE(rule.steps.empty());
        EXPECT_EQ(item->member.at("type"), "20");
        EXPECT_EQ(item->member.at("snmp_oid"), t.oid + ".{#SNMPINDEX}");
        EXPECT_EQ(item->member.at("delay"), "5m");
      }
    }
    EXPECT_EQ(item->member.at("value_type"), valueTypeNumber(t.valueType));
    EXPECT_EQ(item->member.at("units"), t.units);
    EXPECT_EQ(item->steps, steps);
  }
  EXPECT_EQ(tables, 4u);
  EXPECT_EQ(rules.size(), tables);
  EXPECT_EQ(prototypes.size(), tables);
  EXPECT_EQ(items.size(), plan->pollers.size() - tables + (v70 ? tables : 0));
  // The plan's classification, as it was asked for.
  auto planned = [&](const char* id) -> const PollerPlan& {
    for (const auto& t : plan->pollers)
      if ((*e.CustomPollers)[t.poller].ID == id) return t;
    return plan->pollers.front();
  };
  EXPECT_EQ(planned("s-ticks").units, "uptime");
  EXPECT_EQ(planned("s-ticks").valueType, "UNSIGNED");
  EXPECT_EQ(planned("t-ticks").multiplier, "0.01");
  EXPECT_EQ(planned("s-text").valueType, "CHAR");
  EXPECT_EQ(planned("t-raw").valueType, "FLOAT");
  EXPECT_EQ(planned("t-raw").units, "celsius");
  EXPECT_EQ(planned("t-enum").valueType, "UNSIGNED");
  EXPECT_TRUE(planned("t-counter").perSecond);
  // The host has the templates: on a real device each rule finds the rows.
  // Each template says in Zabbix what its poller became and how that was told.
  auto templates = byKey(
      api.call(
          "template.get",
          R"({"output":["host","description"],"search":{"host":"Orion poller "},"startSearch":true})"),
      "host");
  for (const PollerPlan& t : plan->pollers) {
    SCOPED_TRACE(t.templateName);
    ASSERT_EQ(templates.count(t.templateName), 1u);
    EXPECT_TRUE(templates[t.templateName].member.at("description").ends_with("): " + t.told + "."))
        << t.told;
  }
  size_t linked = 0;
  for (const auto& h : api.hosts()) {
    if (h.host == "pollers-sw") linked = h.templates.size();
  }
  EXPECT_EQ(linked, 1 + plan->pollers.size());
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixPollers, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace
