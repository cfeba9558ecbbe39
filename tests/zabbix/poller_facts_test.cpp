// Custom pollers planned with the document's monitoring facts: Orion's get
// type decides the form, its interval, state and description are the item's,
// and its thresholds become triggers (trigger prototypes of a table). What is
// made from the facts is part of the template's identity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan_fixture.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/plan.hpp"

namespace {

using namespace zabbix;
using zabbix_test::estateOf;
using zabbix_test::node;
using zabbix_test::poller;
using Ids = std::vector<int64_t>;

// The defaults (5 minutes, enabled, no description) are what a poller gets when the document has
// no facts about it. A test that passes only an id and a get type therefore keeps the interval and
// state that name the template as without the facts.
estate::PollerDetails details(std::string id, std::string getType, int64_t minutes = 5,
                              bool enabled = true, std::string description = "") {
  estate::PollerDetails d;
  d.CustomPollerID = std::move(id);
  d.SNMPGetType = std::move(getType);
  d.PollInterval = minutes;
  d.Enabled = enabled;
  d.Description = std::move(description);
  d.MIB = "CISCO-ENVMON-MIB";
  return d;
}

// The aggregate is filled by position, so the order must stay id, warning, critical: swapped texts
// would still compile and turn each warning into a critical. An empty text means Orion set no
// threshold of that level.
estate::PollerThreshold limits(std::string id, std::string warning, std::string critical) {
  return {std::move(id), std::move(warning), std::move(critical)};
}

// A temporary binds to this deleted overload before the one below, so planOf(estateOf(...)) does
// not compile. Callers have to name the estate, which then outlives the call.
Plan planOf(const estate::Estate&& e, Version v = Version::V70) = delete;
Plan planOf(const estate::Estate& e, Version v = Version::V70) {
  auto p = makePlan(e, {v, {}});
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns a Plan. The error is read only when the check fails, which is the only
  // time there is one. The caller then gets an empty Plan and stops at its own size check.
  EXPECT_TRUE(p) << p.error().text;
  return p ? std::move(*p) : Plan{};
}

// The first OID ends in the instance .0, so a GET can read it as it is. The second stops at the
// column number with no row index behind it, so its rows have to be discovered.
constexpr const char* kScalar = "1.3.6.1.4.1.318.1.1.1.2.2.3.0";
constexpr const char* kColumn = "1.3.6.1.4.1.9.9.13.1.3.1.3";

// Nine pollers go into one estate, so the test also shows that a listed poller neither stops nor
// shifts the ones made beside it. Six are made and three are listed, and the outcome has to be the
// same for both Zabbix versions.
TEST(ZabbixPollerFacts, TheGetTypeIntervalStateAndDescriptionAreCarried) {
  struct Case {
    const char *id, *oid, *getType;
    int64_t minutes;
    bool enabled;
    const char* description;
    // Expected: "scalar", "table" or "listed"; the delay; the start of told.
    const char *form, *delay, *told;
  };
  // The delays cover the edges: 0 minutes falls back to 5m and 2000 is cut to 1440m, one day. The
  // forms cover the clashes: "Get" on a column still becomes a table, while "GetNext" or
  // "GetSubtree" on an instance, and a type that is no SNMP read, are listed.
  const Case cases[] = {
      {"get-scalar", kScalar, "Get", 10, true, "UPS run time", "scalar", "10m",
       "an instance, polled as it is (get type \"Get\"); "},
      {"get-column", kColumn, "Get", 5, true, "", "table", "5m",
       "a table column, its rows discovered (get type \"Get\" on a column without instance"},
      {"table", kColumn, "GetTable", 15, false, "temperatures {by sensor}", "table", "15m",
       "a table column, its rows discovered (get type \"GetTable\"); "},
      {"next-column", kColumn, "GetNext", 1, true, "", "table", "1m",
       "a table column, its rows discovered (get type \"GetNext\"); "},
      {"empty-type", kColumn, "", 0, true, "", "table", "5m",
       "a table column, its rows discovered (told from the OID: the poller's get type is empty)"},
      {"long", kScalar, "Get", 2000, true, "", "scalar", "1440m", "an instance"},
      {"next-scalar", kScalar, "GetNext", 5, true, "", "listed", "", ""},
      {"walk-scalar", kScalar, "GetSubtree", 5, true, "", "listed", "", ""},
      {"odd-type", kColumn, "Trap", 5, true, "", "listed", "", ""},
  };
  for (Version v : {Version::V70, Version::V60}) {
    auto e = estateOf({node(1, "sw")});
    e.CustomPollers = std::vector<estate::CustomPoller>{};
    e.Monitoring.emplace();
    // Set but empty, then filled: push_back needs the list to exist, and an unset list would mean
    // that the poller columns were not read.
    e.Monitoring->Pollers = std::vector<estate::PollerDetails>{};
    for (const auto& c : cases) {
      // The id doubles as the name. A note's subject carries the id and its text quotes the name,
      // so both can be checked against c.id.
      e.CustomPollers->push_back(poller(c.id, c.id, c.oid, "N", "Gauge", "%", Ids{1}));
      e.Monitoring->Pollers->push_back(
          details(c.id, c.getType, c.minutes, c.enabled, c.description));
    }
    const Plan plan = planOf(e, v);
    // Two cursors, one for each list of the plan. Each list keeps the order of the estate's
    // pollers, so a case takes the next entry of the list it belongs to.
    size_t made = 0, listed = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      if (std::string(c.form) == "listed") {
        // ASSERT, so that a list that is too short ends the test here instead of being read past
        // its end.
        ASSERT_LT(listed, plan.pollersListed.size());
        const Note& n = plan.pollersListed[listed++];
        EXPECT_EQ(n.subject, std::string("poller:") + c.id);
        EXPECT_TRUE(n.text.starts_with("\"" + std::string(c.id) + "\": get type \"")) << n.text;
        EXPECT_TRUE(n.text.ends_with("; not translated")) << n.text;
        continue;
      }
      ASSERT_LT(made, plan.pollers.size());
      const PollerPlan& t = plan.pollers[made++];
      EXPECT_EQ(t.table, std::string(c.form) == "table");
      EXPECT_EQ(t.delay, c.delay);
      EXPECT_EQ(t.enabled, c.enabled);
      EXPECT_TRUE(t.told.starts_with(c.told)) << t.told;
      EXPECT_EQ(t.told.find("the document holds no poll interval"), std::string::npos) << t.told;
      // The closing parenthesis is left out, so the text may say more inside it. This holds for
      // the 0 minute case too: its row exists, so the interval counts as Orion's although the
      // delay is the fallback.
      EXPECT_NE(t.told.find("; every " + std::string(c.delay) + " (Orion's poll interval"),
                std::string::npos)
          << t.told;
      // Checked both ways: the text has to mention the state of the one disabled poller and must
      // not mention it for the others.
      EXPECT_EQ(t.told.find("disabled") != std::string::npos, !c.enabled) << t.told;
      // The description through safeText: no macro of it is expanded.
      if (std::string(c.description) == "temperatures {by sensor}") {
        // Only the opening brace is replaced, by its fullwidth form. That is enough to keep Zabbix
        // from seeing a macro, and the closing brace stays as it was.
        EXPECT_EQ(t.description, "temperatures \uFF5Bby sensor}");
      } else {
        EXPECT_EQ(t.description, c.description);
      }
    }
    // The cursors must have used up both lists, otherwise an extra poller or note would go
    // unnoticed.
    EXPECT_EQ(made, plan.pollers.size());
    EXPECT_EQ(listed, plan.pollersListed.size());
  }
}

// Without a row of the poller, its form is told from the OID and the told
// text says why; a poller of the defaults (5 minutes, enabled) keeps the
// template it has without the facts.
TEST(ZabbixPollerFacts, WithoutItsRowThePollerIsToldFromTheOidAndSaysWhy) {
  auto base = estateOf({node(1, "sw")});
  base.CustomPollers =
      std::vector<estate::CustomPoller>{poller("p", "cpu", kColumn, "N", "Gauge", "%", Ids{1}),
                                        poller("q", "mem", kScalar, "N", "Gauge", "%", Ids{1})};
  const Plan without = planOf(base);
  ASSERT_EQ(without.pollers.size(), 2u);
  EXPECT_EQ(without.pollers[0].told,
            "a table column, its rows discovered (told from the OID: the document does not hold "
            "the poller's get type); a gauge: a number; every 5m (the document holds no poll "
            "interval)");

  // With no facts at all there is nothing to explain, so no notes are made. The next two plans add
  // the facts step by step and do get notes.
  EXPECT_TRUE(without.pollerNotes.empty());

  // The files stay as they are without the facts; the page's notes say why.
  auto noColumns = base;
  // The facts exist now, but their poller list is unset. That reads as "not read" and gives a note
  // for each of the two pollers.
  noColumns.Monitoring.emplace();
  const Plan a = planOf(noColumns);
  ASSERT_EQ(a.pollers.size(), 2u);
  ASSERT_EQ(a.pollerNotes.size(), 2u);
  EXPECT_EQ(a.pollerNotes[0].subject, "poller:p");
  EXPECT_EQ(a.pollerNotes[0].text,
            "\"cpu\": told from the OID and polled every 5m: the document's monitoring facts "
            "hold no poller columns (not read)");

  auto noRow = noColumns;
  // The list is set but has a row for "q" only, so just "p" is noted, and with the other reason:
  // its row is missing, not the columns.
  noRow.Monitoring->Pollers = std::vector<estate::PollerDetails>{details("q", "Get")};
  const Plan b = planOf(noRow);
  ASSERT_EQ(b.pollers.size(), 2u);
  ASSERT_EQ(b.pollerNotes.size(), 1u);
  EXPECT_EQ(b.pollerNotes[0].text,
            "\"cpu\": told from the OID and polled every 5m: the document's monitoring facts "
            "hold no row of this poller");
  EXPECT_EQ(b.pollers[1].told,
            "an instance, polled as it is (get type \"Get\"); a gauge: a "
            "number; every 5m (Orion's poll interval)");
  // The row of "q" changes its told text but not its template: "Get" on an instance gives the form
  // the OID gave, and 5 minutes is the default delay. So the told text of the second plan is
  // compared for "p" alone, after the loop.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.pollers[i].templateName, without.pollers[i].templateName);
    EXPECT_EQ(a.pollers[i].told, without.pollers[i].told);
    EXPECT_EQ(b.pollers[i].templateName, without.pollers[i].templateName);
    EXPECT_EQ(b.pollers[i].templateUuid, without.pollers[i].templateUuid);
    EXPECT_EQ(b.pollers[i].delay, "5m");
  }
  EXPECT_EQ(b.pollers[0].told, without.pollers[0].told);
  // The import file of a document with the member but no poller columns is
  // the file without the member.
  EXPECT_EQ(importFile(noColumns, a, 0), importFile(base, without, 0));
}

TEST(ZabbixPollerFacts, ThresholdsBecomeTriggersOrAreListed) {
  struct Case {
    const char *id, *oid, *type, *unit, *warning, *critical;
    // Expected comparisons after the item ("" none), and the listed texts' ends.
    const char *warningTest, *criticalTest;
    size_t listed;
  };
  // In "run" the item's value is multiplied by 0.01, so the limits are too: 60000 ticks become 600
  // seconds and 30000 become 300. Each threshold is judged alone: "half" keeps its warning trigger
  // and lists only the critical text, while "bad" and "text" list both.
  const Case cases[] = {
      {"cpu", kScalar, "Gauge", "%", "> 80", "> 90", ">80", ">90", 0},
      {"temp", kColumn, "Raw Value", "celsius", ">= 45", ">= 60.5", ">=45", ">=60.5", 0},
      {"fan", kColumn, "Enumeration", "", "= 3", "<> 1", "=3", "<>1", 0},
      // Ticks: the item holds seconds.
      {"run", kScalar, "TimeTicks", "", "< 60000", "< 30000", "<600", "<300", 0},
      // Only critical; a warning Orion left empty is no threshold.
      {"crit-only", kScalar, "Gauge", "", "", "> 5", "", ">5", 0},
      {"bad", kScalar, "Gauge", "", "80%", "high", "", "", 2},
      {"half", kScalar, "Gauge", "", "> 80", "> ninety", ">80", "", 1},
      // A Raw Value with no unit that Orion compares with a number is one.
      {"raw", kScalar, "Raw Value", "", "> 100", "", ">100", "", 0},
      // Text is not compared.
      {"text", kScalar, "Text", "", "> 1", "= 2", "", "", 2},
  };
  for (Version v : {Version::V70, Version::V60}) {
    auto e = estateOf({node(1, "sw")});
    e.CustomPollers = std::vector<estate::CustomPoller>{};
    e.Monitoring.emplace();
    e.Monitoring->PollerThresholds = std::vector<estate::PollerThreshold>{};
    e.Monitoring->Pollers = std::vector<estate::PollerDetails>{};
    for (const auto& c : cases) {
      e.CustomPollers->push_back(poller(c.id, c.id, c.oid, "N", c.type, c.unit, Ids{1}));
      e.Monitoring->PollerThresholds->push_back(limits(c.id, c.warning, c.critical));
      // Every poller is given "Get", yet "temp" and "fan" still become tables because their OID is
      // a column. Their triggers are then prototypes.
      e.Monitoring->Pollers->push_back(details(c.id, "Get"));
    }
    const Plan plan = planOf(e, v);
    ASSERT_EQ(plan.pollers.size(), std::size(cases));
    size_t listed = 0;
    // One index serves both sides, since the size check above proved that each case made one
    // poller. No case is listed for its form here.
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      const PollerPlan& t = plan.pollers[i];
      SCOPED_TRACE(c.id);
      const std::string item = "last(/" + t.templateName + "/" + t.key + ")";
      std::vector<std::string> expressions, priorities;
      for (const auto& g : t.triggers) {
        expressions.push_back(g.expression);
        priorities.push_back(std::string(g.priority));
        // A prototype's name carries the row index, so the triggers made for different rows of one
        // table have different names.
        EXPECT_TRUE(g.name.starts_with(t.itemName + (t.table ? " [{#SNMPINDEX}] " : " ")))
            << g.name;
        EXPECT_TRUE(
            g.name.ends_with(g.priority == "HIGH" ? " (Orion critical)" : " (Orion warning)"))
            << g.name;
        EXPECT_NE(g.description.find("custom poller \"" + std::string(c.id) + "\""),
                  std::string::npos);
        // Zabbix import files write a uuid as 32 hex digits without dashes.
        EXPECT_EQ(g.uuid.size(), 32u);
      }
      std::vector<std::string> wantExpressions, wantPriorities;
      if (*c.warningTest != '\0') {
        wantExpressions.push_back(item + c.warningTest);
        wantPriorities.push_back("WARNING");
      }
      if (*c.criticalTest != '\0') {
        wantExpressions.push_back(item + c.criticalTest);
        wantPriorities.push_back("HIGH");
      }
      // Whole lists are compared, so a surplus trigger, a missing one or critical before warning
      // all fail.
      EXPECT_EQ(expressions, wantExpressions);
      EXPECT_EQ(priorities, wantPriorities);
      // This cursor runs on across the cases: two notes from "bad", one from "half" and two from
      // "text", five in all. The rows are complete, so no note of another kind comes between them.
      for (size_t k = 0; k < c.listed; ++k) {
        ASSERT_LT(listed, plan.pollerNotes.size());
        const Note& n = plan.pollerNotes[listed++];
        EXPECT_EQ(n.subject, std::string("poller:") + c.id);
        EXPECT_TRUE(n.text.ends_with("; no trigger made")) << n.text;
      }
    }
    EXPECT_EQ(listed, plan.pollerNotes.size());
    // A Raw Value without a unit would be CHAR. The numeric threshold "> 100" is what makes it a
    // number, and only then can the trigger compare it.
    EXPECT_EQ(plan.pollers[7].valueType, "FLOAT");  // "raw"
    EXPECT_EQ(plan.pollers[8].valueType, "TEXT");
    // The first note is from "bad", whose text cannot be read as a comparison. The last is from
    // "text", where "= 2" can be read but the item holds text. The two reasons must stay distinct.
    EXPECT_NE(plan.pollerNotes[0].text.find("is not a comparison with a number"),
              std::string::npos);
    EXPECT_NE(plan.pollerNotes.back().text.find("Zabbix compares numbers only"), std::string::npos);
    EXPECT_NE(plan.pollers[3].told.find("triggers warning when < 600, high when < 300 (Orion's "
                                        "thresholds multiplied by 0.01, as the value is)"),
              std::string::npos)
        << plan.pollers[3].told;
  }
}

// Two estates with one poller: what the facts make of it is part of the
// template's name and uuid, so that importing one beside the other never
// repoints the other's triggers, interval or state. Its description is not.
TEST(ZabbixPollerFacts, WhatTheFactsMakeIsPartOfTheTemplatesIdentity) {
  struct Case {
    const char* what;
    int64_t minutes;
    bool enabled;
    const char *description, *warning, *critical;
    bool same;
  };
  // Each row differs from the first in one respect. Identity follows the parsed threshold, not its
  // spelling: " >  90 " counts as "> 90", while ">= 90" is another operator and gives another
  // template.
  const Case cases[] = {
      {"the same facts", 5, true, "CPU", "> 80", "> 90", true},
      {"another description", 5, true, "the CPU load", "> 80", "> 90", true},
      {"the same thresholds written otherwise", 5, true, "CPU", ">80", " >  90 ", true},
      {"another warning", 5, true, "CPU", "> 70", "> 90", false},
      {"another critical operator", 5, true, "CPU", "> 80", ">= 90", false},
      {"no thresholds", 5, true, "CPU", "", "", false},
      {"another interval", 10, true, "CPU", "> 80", "> 90", false},
      {"disabled", 5, false, "CPU", "> 80", "> 90", false},
  };
  // Each call builds its own estate and plan, so equal uuids can only come from equal input. The
  // poller is returned by value because the plan ends with the call, and an empty one stands in if
  // none was made.
  auto planned = [](const Case& c) {
    auto e = estateOf({node(1, "sw")});
    e.CustomPollers =
        std::vector<estate::CustomPoller>{poller("p", "cpu", kScalar, "N", "Gauge", "%", Ids{1})};
    e.Monitoring.emplace();
    e.Monitoring->Pollers = std::vector<estate::PollerDetails>{
        details("p", "Get", c.minutes, c.enabled, c.description)};
    e.Monitoring->PollerThresholds =
        std::vector<estate::PollerThreshold>{limits("p", c.warning, c.critical)};
    const Plan plan = planOf(e);
    EXPECT_EQ(plan.pollers.size(), 1u);
    return plan.pollers.empty() ? PollerPlan{} : plan.pollers[0];
  };
  const PollerPlan first = planned(cases[0]);
  ASSERT_EQ(first.triggers.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PollerPlan other = planned(c);
    // Comparing the two truth values tests both directions: names must match where same is true
    // and must differ where it is false.
    EXPECT_EQ(other.templateName == first.templateName, c.same) << other.templateName;
    EXPECT_EQ(other.templateUuid == first.templateUuid, c.same);
    EXPECT_EQ(other.itemUuid == first.itemUuid, c.same);
    // Trigger uuids are compared only for equal templates. Elsewhere the lists may differ in
    // length, as with "no thresholds", which has no triggers.
    if (c.same) {
      ASSERT_EQ(other.triggers.size(), first.triggers.size());
      for (size_t k = 0; k < first.triggers.size(); ++k)
        EXPECT_EQ(other.triggers[k].uuid, first.triggers[k].uuid);
    }
  }
  // The defaults (5 minutes, enabled, no thresholds) name the template as
  // the document without the facts does.
  auto bare = estateOf({node(1, "sw")});
  bare.CustomPollers =
      std::vector<estate::CustomPoller>{poller("p", "cpu", kScalar, "N", "Gauge", "%", Ids{1})};
  const Plan plain = planOf(bare);
  // This case has a description and the bare estate has none, yet the names agree, since a
  // description is no part of the identity.
  Case defaults{"defaults", 5, true, "CPU", "", "", true};
  ASSERT_EQ(plain.pollers.size(), 1u);
  EXPECT_EQ(planned(defaults).templateName, plain.pollers[0].templateName);
}

}  // namespace
