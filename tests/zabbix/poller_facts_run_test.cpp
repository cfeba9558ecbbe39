// Custom pollers with the document's monitoring facts (get type, interval,
// state, description, thresholds), drafted by the binary from a document that
// holds the member and imported into both real servers: the items, discovery
// rules and item prototypes have the form, delay, state, value type, units and
// preprocessing the plan says, a table poller is never a GET of its column,
// the thresholds' triggers and trigger prototypes exist with the plan's
// expressions, severities and dependency, and a re-import leaves a trigger an
// administrator changed.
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
using Ids = std::vector<int64_t>;

// Builds one poller's entry of the monitoring member. The id must equal the ID of a poller in
// CustomPollers, as that is what joins the get type, interval and state to its OID and name.
estate::PollerDetails details(std::string id, std::string getType, int64_t minutes, bool enabled,
                              std::string description) {
  estate::PollerDetails d;
  d.CustomPollerID = std::move(id);
  d.SNMPGetType = std::move(getType);
  d.PollInterval = minutes;
  d.Enabled = enabled;
  d.Description = std::move(description);
  return d;
}

// Every form the facts tell, with thresholds of every kind, on one SNMP node.
estate::Estate factsEstate() {
  // The node's ID 1 is the one each poller below names in Ids{1}, which is how the pollers come to
  // be assigned to this host.
  auto n = zabbix_test::node(1, "facts-sw");
  n.IPAddress = "10.67.0.2";
  auto e = zabbix_test::estateOf({n});
  e.Source.Product = "Orion";
  e.Source.Version = "2024.2";
  using zabbix_test::poller;
  // The OIDs are chosen against the get types below. cpu, run and raw name an instance, temp, fan
  // and disc a bare column, and next an instance that is asked for with GetNext. disc is the odd
  // one: its get type is Get, but as its OID is a column the test expects a table of it, like temp
  // and fan.
  e.CustomPollers = std::vector<estate::CustomPoller>{
      poller("cpu", "cpmCPUTotal5minRev", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "N", "Gauge", "%",
             Ids{1}),
      poller("run", "upsAdvBatteryRunTimeRemaining", "1.3.6.1.4.1.318.1.1.1.2.2.3.0", "N",
             "TimeTicks", "", Ids{1}),
      poller("raw", "hwTemperature", "1.3.6.1.4.1.2011.5.25.31.1.1.1.1.11.0", "N", "Raw Value", "",
             Ids{1}),
      poller("temp", "ciscoEnvMonTemperatureStatusValue", "1.3.6.1.4.1.9.9.13.1.3.1.3", "N",
             "Raw Value", "celsius", Ids{1}),
      poller("fan", "ciscoEnvMonFanState", "1.3.6.1.4.1.9.9.13.1.4.1.3", "N", "Enumeration", "",
             Ids{1}),
      poller("disc", "ifInDiscards", "1.3.6.1.2.1.2.2.1.13", "N", "Counter", "packets", Ids{1}),
      // Listed: GetNext of an instance.
      poller("next", "sysUpTimeNext", "1.3.6.1.2.1.1.3.0", "N", "TimeTicks", "", Ids{1}),
  };
  // Monitoring is optional and must be engaged before its lists are assigned.
  e.Monitoring.emplace();
  e.Monitoring->Pollers = std::vector<estate::PollerDetails>{
      details("cpu", "Get", 10, true, "CPU load of the last 5 minutes"),
      details("run", "Get", 1, true, ""),
      details("raw", "Get", 5, true, ""),
      details("temp", "GetTable", 15, true, "Temperature {per sensor}"),
      details("fan", "GetNext", 3, false, "Fan states"),
      details("disc", "Get", 2, true, ""),
      details("next", "GetNext", 5, true, ""),
  };
  // Each row is the poller's id, its warning and its critical threshold. Between them they give
  // both levels (cpu, run, temp), a warning alone (raw), a critical alone (fan), and a warning
  // that is no comparison beside a critical that is (disc). next has no row.
  e.Monitoring->PollerThresholds = std::vector<estate::PollerThreshold>{
      {"cpu", "> 80", "> 90"},    {"run", "< 60000", "< 30000"}, {"raw", "> 100", ""},
      {"temp", ">= 45", ">= 60"}, {"fan", "", "<> 1"},           {"disc", "lots", "> 1000"},
  };
  return e;
}

using zabbix_test::byKey;
using zabbix_test::Got;
using zabbix_test::valueTypeNumber;

// Runs each test once per server version. GetParam() is the version text, which picks both the
// binary's --zabbix-version and the version the plan is made for, so that file and plan can be
// compared.
class ZabbixPollerFactsRun : public ZabbixServerCase {
 protected:
  // The document with the member drafted by the binary, its plan, and the
  // import file.
  std::string draft(const estate::Estate& e) {
    // A second call within a test writes to the same paths. The import file is therefore returned
    // as text, and an earlier result stays usable after a later draft.
    support::writeFile(dir_.file("estate.json"), estate::encodeEstate(e));
    auto r =
        support::tarnwick({"analyze", "--in", dir_.file("estate.json"), "--out", dir_.file("out"),
                           "--zabbix", "--zabbix-version", GetParam(), "--html"});
    // EXPECT rather than ASSERT, as a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(r.status, 0) << r.err;
    return support::readFile(dir_.file("out/zabbix/hosts-0001.json"));
  }
  zabbix::Version version() const {
    return GetParam() == "7.0" ? zabbix::Version::V70 : zabbix::Version::V60;
  }
  support::TempDir dir_;
};

// The rest of a request whose opening brace the caller puts in front; the closing one is already
// here. "templated" keeps the result to triggers that belong to templates, so a host's inherited
// copy does not come back under the same description.
const std::string kTriggerFields =
    R"("output":["description","expression","priority","status"],"expandExpression":true,)"
    R"("selectDependencies":["description"],"templated":true,"search":{"description":"(Orion "}})";

// Makes the plan in the test from the same estate the binary gets, imports the binary's file, then
// walks the plan and looks up each object on the server. The totals at the end catch objects the
// plan does not have.
TEST_P(ZabbixPollerFactsRun, EveryFormAndThresholdImportsAsThePlanSays) {
  const bool v70 = GetParam() == "7.0";
  const estate::Estate e = factsEstate();
  auto plan = zabbix::makePlan(e, {version(), {}});
  ASSERT_TRUE(plan);
  // Seven pollers go in: six are planned and next is only listed. The one note is for disc, whose
  // warning "lots" cannot be read.
  ASSERT_EQ(plan->pollers.size(), 6u);
  ASSERT_EQ(plan->pollersListed.size(), 1u);
  EXPECT_EQ(plan->pollersListed[0].subject, "poller:next");
  ASSERT_EQ(plan->pollerNotes.size(), 1u);
  EXPECT_EQ(plan->pollerNotes[0].subject, "poller:disc");

  const std::string file = draft(e);
  ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(file), "");
  // The page lists the threshold that made no trigger, and names the rules
  // the triggers need.
  const std::string page = support::readFile(dir_.file("out/estate-report.html"));
  EXPECT_NE(page.find("Custom poller notes"), std::string::npos);
  EXPECT_NE(page.find("warning threshold &quot;lots&quot; is not a comparison with a number"),
            std::string::npos);
  EXPECT_NE(page.find("<code>discoveryRules</code> and <code>triggers</code>"), std::string::npos);

  // Shared by the item and the item prototype requests. Unlike kTriggerFields it has neither outer
  // brace, so the callers add both.
  const std::string fields =
      R"("output":["itemid","key_","type","snmp_oid","delay","value_type","units","status",)"
      R"("description"],"selectPreprocessing":["type","params"],"templated":true,)"
      R"("search":{"key_":"orion.poller"})";
  auto items = byKey(api.call("item.get", "{" + fields + "}"), "key_");
  auto rules = byKey(
      api.call("discoveryrule.get", R"({"output":["key_","type","snmp_oid","delay","status"],)"
                                    R"("templated":true,"search":{"key_":"orion.poller"}})"),
      "key_");
  auto prototypes = byKey(api.call("itemprototype.get", "{" + fields + "}"), "key_");
  auto triggers = byKey(api.call("trigger.get", "{" + kTriggerFields), "description");
  auto triggerPrototypes =
      byKey(api.call("triggerprototype.get", "{" + kTriggerFields), "description");

  size_t tables = 0, madeTriggers = 0, madePrototypes = 0;
  for (const PollerPlan& t : plan->pollers) {
    SCOPED_TRACE(t.key);
    // In the API status 0 is enabled and 1 disabled; of these pollers fan is the disabled one.
    const std::string status = t.enabled ? "0" : "1";
    const Got* item = nullptr;
    if (!t.table) {
      // The count is asserted before operator[] is used, since looking up an absent key would
      // insert an empty entry.
      ASSERT_EQ(items.count(t.key), 1u);
      item = &items[t.key];
      EXPECT_EQ(item->member.at("snmp_oid"), t.oid);
      EXPECT_EQ(item->member.at("delay"), t.delay);
      EXPECT_EQ(item->member.at("status"), status);
    } else {
      ++tables;
      // A column OID has no value of its own to GET, so no plain item may carry it, on either
      // version.
      for (const auto& [key, got] : items) EXPECT_NE(got.member.at("snmp_oid"), t.oid) << key;
      ASSERT_EQ(rules.count(t.discoveryKey), 1u);
      EXPECT_EQ(rules[t.discoveryKey].member.at("status"), status);
      ASSERT_EQ(prototypes.count(t.key), 1u);
      // From here the prototype stands in for the item, so the checks on value type, units and
      // steps below serve both forms.
      item = &prototypes[t.key];
      // On 7.0 one walk item fetches the whole column, so the delay is checked there. On 6.0 the
      // rule finds the indexes itself, and each prototype polls its own row by index with the
      // poller's delay.
      if (v70) {
        ASSERT_EQ(items.count(t.walkKey), 1u);
        EXPECT_EQ(items[t.walkKey].member.at("snmp_oid"), "walk[" + t.oid + "]");
        EXPECT_EQ(items[t.walkKey].member.at("delay"), t.delay);
        EXPECT_EQ(items[t.walkKey].member.at("status"), status);
      } else {
        EXPECT_EQ(rules[t.discoveryKey].member.at("snmp_oid"),
                  "discovery[{#SNMPVALUE}," + t.oid + "]");
        EXPECT_EQ(item->member.at("snmp_oid"), t.oid + ".{#SNMPINDEX}");
        EXPECT_EQ(item->member.at("delay"), t.delay);
      }
    }
    EXPECT_EQ(item->member.at("value_type"), valueTypeNumber(t.valueType));
    EXPECT_EQ(item->member.at("units"), t.units);
    EXPECT_EQ(item->member.at("description"), t.description);
    // Each step is written as type:parameters, and the order counts. 28 takes the row's value out
    // of the walk, 10 is change per second and 1 a custom multiplier. On 7.0 temp therefore begins
    // with "28:1.3.6.1.4.1.9.9.13.1.3.1.3.{#SNMPINDEX}|0", while on 6.0 it has no such step.
    std::vector<std::string> steps;
    if (t.table && v70) steps.push_back("28:" + t.oid + ".{#SNMPINDEX}|0");
    if (t.perSecond) steps.push_back("10:");
    if (!t.multiplier.empty()) steps.push_back("1:" + std::string(t.multiplier));
    EXPECT_EQ(item->steps, steps);

    auto& got = t.table ? triggerPrototypes : triggers;
    for (size_t k = 0; k < t.triggers.size(); ++k) {
      const zabbix::PollerTrigger& g = t.triggers[k];
      SCOPED_TRACE(g.name);
      ASSERT_EQ(got.count(g.name), 1u);
      const Got& z = got[g.name];
      EXPECT_EQ(z.member.at("expression"), g.expression);
      // Severity 4 is high and 2 is warning.
      EXPECT_EQ(z.member.at("priority"), g.priority == "HIGH" ? "4" : "2");
      // The warning one is hidden while the critical one fires.
      if (k + 1 < t.triggers.size()) {
        // The plan puts the warning before the critical one, so each trigger but the last depends
        // on its successor. For cpu, "> 80" depends on "> 90"; raw has a single trigger and so no
        // dependency.
        EXPECT_EQ(z.dependencies, std::vector<std::string>{t.triggers[k + 1].name});
      } else {
        EXPECT_TRUE(z.dependencies.empty());
      }
      ++(t.table ? madePrototypes : madeTriggers);
    }
  }
  EXPECT_EQ(tables, 3u);
  // With each planned object found above, equal sizes mean that the server holds no extra rule or
  // trigger.
  EXPECT_EQ(rules.size(), tables);
  EXPECT_EQ(triggers.size(), madeTriggers);
  EXPECT_EQ(triggerPrototypes.size(), madePrototypes);
  EXPECT_EQ(madeTriggers, 2u + 2u + 1u);    // cpu, run, raw (warning only)
  EXPECT_EQ(madePrototypes, 2u + 1u + 1u);  // temp, fan and disc (critical only)
  // What the plan said of the values.
  auto planned = [&](const char* id) -> const PollerPlan& {
    // A plan entry holds its poller's index in CustomPollers, not its ID, hence the lookup through
    // the estate. An unknown id falls back to the first entry, as a reference must be returned.
    for (const auto& t : plan->pollers)
      if ((*e.CustomPollers)[t.poller].ID == id) return t;
    return plan->pollers.front();
  };
  EXPECT_EQ(planned("cpu").delay, "10m");
  EXPECT_EQ(planned("run").units, "uptime");
  // TimeTicks count hundredths of a second and the item is in seconds, so the warning "< 60000"
  // becomes 60000 / 100 = 600.
  EXPECT_TRUE(planned("run").triggers.at(0).expression.ends_with("<600"));
  EXPECT_EQ(planned("raw").valueType, "FLOAT");
  EXPECT_EQ(planned("fan").valueType, "UNSIGNED");
  EXPECT_FALSE(planned("fan").enabled);
  EXPECT_TRUE(planned("temp").table);
}

// The administrator changes a poller trigger's threshold and severity; a
// re-import with the recommended rules leaves both.
TEST_P(ZabbixPollerFactsRun, AReimportLeavesATriggerAnAdministratorChanged) {
  // The estate and the file stay the same throughout, so a difference after the second import
  // could only come from that import.
  const estate::Estate e = factsEstate();
  auto plan = zabbix::makePlan(e, {version(), {}});
  ASSERT_TRUE(plan);
  const std::string file = draft(e);
  ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(file), "");
  const PollerPlan& cpu = plan->pollers.at(0);
  ASSERT_EQ(cpu.triggers.size(), 2u);
  // The critical trigger is the second one, after the warning.
  const std::string critical = cpu.triggers[1].name;
  auto before = byKey(api.call("trigger.get", R"({"output":["triggerid","description"],)"
                                              R"("templated":true,"filter":{"description":")" +
                                                  critical + R"("}})"),
                      "description");
  ASSERT_EQ(before.count(critical), 1u);
  const std::string id = before[critical].member.at("triggerid");
  // Differs from the planned threshold of 90, as priority 5 below differs from the planned 4, so a
  // re-import that restored either would show.
  const std::string fixed = "last(/" + cpu.templateName + "/" + cpu.key + ")>95";
  api.call("trigger.update", R"({"triggerid":")" + id + R"(","expression":)" +
                                 support::jsonQuote(fixed) + R"(,"priority":5})");
  // Counted after the change and before the re-import, so that a duplicate trigger would raise the
  // number.
  const size_t count = byKey(api.call("trigger.get", "{" + kTriggerFields), "description").size();

  ASSERT_EQ(api.importFile(file), "");
  auto after = byKey(api.call("trigger.get", "{" + kTriggerFields), "description");
  ASSERT_EQ(after.count(critical), 1u);
  EXPECT_EQ(after[critical].member.at("expression"), fixed);
  EXPECT_EQ(after[critical].member.at("priority"), "5");
  // Not made again beside it: the import knows it by its uuid.
  EXPECT_EQ(after.size(), count);
}

// Two Orion sites with one poller (name, OID, type) but other thresholds,
// imported one after the other: two templates, and each host's triggers
// compare with its own site's threshold.
TEST_P(ZabbixPollerFactsRun, TwoEstatesWithOtherThresholdsKeepTheirOwnTriggers) {
  // Both sites use the same node ID, poller ID, name, OID and type. Only the caption, the address
  // and the warning differ, so nothing but the threshold tells the two pollers apart.
  auto site = [&](const std::string& caption, const std::string& ip, const std::string& warning) {
    auto n = zabbix_test::node(1, caption);
    n.IPAddress = ip;
    auto e = zabbix_test::estateOf({n});
    e.CustomPollers = std::vector<estate::CustomPoller>{
        zabbix_test::poller("7", "cpu", "1.3.6.1.4.1.2021.11.11.0", "N", "Gauge", "%", Ids{1})};
    e.Monitoring.emplace();
    e.Monitoring->Pollers = std::vector<estate::PollerDetails>{details("7", "Get", 5, true, "")};
    e.Monitoring->PollerThresholds = std::vector<estate::PollerThreshold>{{"7", warning, ""}};
    return e;
  };
  const estate::Estate a = site("site-a-sw", "10.67.1.1", "> 80");
  const estate::Estate b = site("site-b-sw", "10.67.2.1", "> 70");
  const std::string fileA = draft(a);
  const std::string fileB = draft(b);
  ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(fileA), "");
  ASSERT_EQ(api.importFile(fileB), "");
  // The first site is imported again after the second, so that an overwrite in either direction
  // would show in the thresholds below.
  ASSERT_EQ(api.importFile(fileA), "");
  // The hosts' own triggers, inherited from their templates.
  auto triggers = [&](const std::string& host) {
    // The expressions are copied into strings because the parser that owns the parsed text ends
    // with the lambda.
    std::vector<std::string> out;
    simdjson::dom::parser p;
    simdjson::dom::array list;
    const std::string got =
        api.call("trigger.get", R"({"output":["expression"],"expandExpression":true,)"
                                R"("host":")" +
                                    host + R"(","search":{"description":"(Orion "}})");
    EXPECT_EQ(p.parse(got).get_array().get(list), simdjson::SUCCESS) << got;
    for (auto t : list) out.emplace_back(std::string_view(t["expression"]));
    return out;
  };
  const auto ta = triggers("site-a-sw"), tb = triggers("site-b-sw");
  ASSERT_EQ(ta.size(), 1u);
  ASSERT_EQ(tb.size(), 1u);
  EXPECT_TRUE(ta[0].ends_with(">80")) << ta[0];
  EXPECT_TRUE(tb[0].ends_with(">70")) << tb[0];
  // ">80" and ">70" are three characters each. Without them, what is compared is the part of the
  // expression before the threshold.
  EXPECT_NE(ta[0].substr(0, ta[0].size() - 3), tb[0].substr(0, tb[0].size() - 3));
}

// Three tests on two versions give six cases.
INSTANTIATE_TEST_SUITE_P(Versions, ZabbixPollerFactsRun, ::testing::Values("7.0", "6.0"),
                         zabbixCaseName);

}  // namespace
