// The host-name check of the node captions: which captions Zabbix would
// refuse and which names would clash once the rule has replaced characters.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "analyze/host_names.hpp"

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
      {{"", ""}, {{"", {0, 1}, true}}, 2},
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

}  // namespace
