// The host-name check of the node captions: which captions Zabbix would
// refuse and which names would clash once the rule has replaced characters.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "analyze/host_names.hpp"
#include "zabbix/plan.hpp"

namespace {

estate::List<estate::Node> nodes(const std::vector<std::string>& captions) {
  std::vector<estate::Node> out;
  for (size_t i = 0; i < captions.size(); ++i) {
    estate::Node n;
    n.ID = int64_t(i + 1);
    n.Caption = captions[i];
    out.push_back(n);
  }
  return out;
}

TEST(HostNameCheck, ClashesAfterReplacementAndEqualCaptions) {
  struct Case {
    std::vector<std::string> captions;
    // Each clash as its host name, its node indices and whether the captions are equal.
    std::vector<std::tuple<std::string, std::vector<size_t>, bool>> clashes;
    size_t refused;
  } cases[] = {
      {{"a", "b", "c"}, {}, 0},
      {{"dup", "x", "dup", "dup"}, {{"dup", {0, 2, 3}, true}}, 0},
      {{"sw/01", "sw_01", "sw:01"}, {{"sw_01", {0, 1, 2}, false}}, 2},
      {{"r\xc3\xa9seau", "r\xc3\xa9seau"}, {{"r_seau", {0, 1}, true}}, 2},
      {{std::string(129, 'a'), std::string(128, 'a')}, {{std::string(128, 'a'), {0, 1}, false}}, 1},
      // An empty caption is named after its node: node-1, node-2.
      {{"", ""}, {}, 2},
      {{"x/1", "y", "x_1", "y"}, {{"x_1", {0, 2}, false}, {"y", {1, 3}, true}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captions.front());
    auto check = analyze::checkHostNames(nodes(c.captions));
    EXPECT_EQ(check.refused.size(), c.refused);
    ASSERT_EQ(check.clashes.size(), c.clashes.size());
    for (size_t i = 0; i < c.clashes.size(); ++i) {
      EXPECT_EQ(check.clashes[i].name, std::get<0>(c.clashes[i]));
      EXPECT_EQ(check.clashes[i].nodes, std::get<1>(c.clashes[i]));
      EXPECT_EQ(check.clashes[i].sameCaption, std::get<2>(c.clashes[i]));
    }
  }
  EXPECT_TRUE(analyze::checkHostNames(std::nullopt).refused.empty());
}

// The rule of the import files: letter case does not tell names apart, the
// stock names are taken, an empty caption is node-ID (which a caption may
// have taken first), and visible names clash on their own.
TEST(HostNameCheck, LetterCaseStockNamesAndNodeIDs) {
  using By = analyze::NameCheck::TakenBy;
  struct Clash {
    std::string name;
    std::vector<size_t> nodes;
    By by;
    bool visible = false, letterCase = false;
  };
  struct Case {
    std::vector<std::string> captions;
    std::vector<Clash> clashes;
  } cases[] = {
      {{"core-sw-01", "CORE-SW-01", "Zabbix server"},
       {{"core-sw-01", {0, 1}, By::Node, false, true}, {"Zabbix server", {2}, By::StockName}}},
      {{"zabbix SERVER", "Cisco IOS by SNMP", "cisco ios by snmp", "Linux"},
       {{"zabbix SERVER", {0}, By::StockName},
        {"Cisco IOS by SNMP", {1, 2}, By::StockName, false, true}}},
      // Node 3's caption is the name node 1 gets for its empty caption.
      {{"", "x", "node-1", "   "}, {{"node-1", {0, 2}, By::Node}}},
      // A tab is no space to the host name ("x_"), but the visible name drops it.
      {{"x", "x\t"}, {{"x", {0, 1}, By::Node, true}}},
      {{"a", "A", "a"}, {{"a", {0, 1, 2}, By::Node, false, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captions.front() + ", " + c.captions[1]);
    auto check = analyze::checkHostNames(nodes(c.captions));
    ASSERT_EQ(check.clashes.size(), c.clashes.size());
    for (size_t i = 0; i < c.clashes.size(); ++i) {
      EXPECT_EQ(check.clashes[i].name, c.clashes[i].name);
      EXPECT_EQ(check.clashes[i].nodes, c.clashes[i].nodes);
      EXPECT_EQ(check.clashes[i].takenBy, c.clashes[i].by);
      EXPECT_EQ(check.clashes[i].visible, c.clashes[i].visible);
      EXPECT_EQ(check.clashes[i].letterCase, c.clashes[i].letterCase);
    }
  }
  // Where every node becomes a host and no template is made, the rule without
  // a plan finds what the plan does.
  for (const auto& c : cases) {
    SCOPED_TRACE("with a plan: " + c.captions.front());
    estate::Estate e;
    auto list = nodes(c.captions);
    for (auto& n : *list) {
      n.IPAddress = "10.0.0." + std::to_string(n.ID);
      n.ObjectSubType = "Agent";
    }
    e.Nodes = *list;
    auto plan = zabbix::makePlan(e, {});
    ASSERT_TRUE(plan) << plan.error().text;
    auto alone = analyze::checkHostNames(e.Nodes);
    auto planned = analyze::checkHostNames(e.Nodes, &*plan);
    ASSERT_EQ(planned.clashes.size(), alone.clashes.size());
    for (size_t i = 0; i < alone.clashes.size(); ++i) {
      EXPECT_EQ(planned.clashes[i].name, alone.clashes[i].name);
      EXPECT_EQ(planned.clashes[i].nodes, alone.clashes[i].nodes);
      EXPECT_EQ(planned.clashes[i].takenBy, alone.clashes[i].takenBy);
      EXPECT_EQ(planned.clashes[i].visible, alone.clashes[i].visible);
    }
  }
  auto empty = analyze::checkHostNames(nodes({"", " ", "ok"}));
  ASSERT_EQ(empty.refused.size(), 2u);
  EXPECT_EQ(empty.refused[0].name, "node-1");
  EXPECT_EQ(empty.refused[1].name, "node-2");
}

}  // namespace
