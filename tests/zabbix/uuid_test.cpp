// Stable uuids: the version 4 shape Zabbix requires, and that a name always
// gives the same uuid.
#include <gtest/gtest.h>

#include <set>

#include "zabbix/uuid.hpp"

namespace {

using namespace zabbix;

TEST(ZabbixUuid, ShapedAsVersion4AndStable) {
  // One set serves all four kinds, so the same name under two kinds must give two different uuids:
  // 4 kinds by 5 names make 20 distinct values.
  std::set<std::string> seen;
  for (auto kind :
       {UuidKind::HostGroup, UuidKind::TemplateGroup, UuidKind::Template, UuidKind::Item}) {
    for (std::string name : {"Orion/Ungrouped", "Templates/Orion", "", "caf\xc3\xa9", "x"}) {
      const std::string u = stableUuid(kind, name);
      EXPECT_TRUE(uuidShaped(u)) << u;
      EXPECT_EQ(stableUuid(kind, name), u);
      EXPECT_TRUE(seen.insert(u).second) << "repeated: " << u;
    }
  }
  // The value itself is a contract: files of earlier runs carry it.
  EXPECT_EQ(stableUuid(UuidKind::HostGroup, "Orion/Ungrouped"), "77128d73ee594958ad2f34ba3a178cb5");
}

// Counting from 0, digit 12 must be the version and digit 16 the variant, where 8 and b pass and c
// does not.
TEST(ZabbixUuid, ShapeCheck) {
  EXPECT_TRUE(uuidShaped("0123456789ab4def8123456789abcdef"));
  EXPECT_TRUE(uuidShaped("0123456789ab4defb123456789abcdef"));
  EXPECT_FALSE(uuidShaped("0123456789ab3def8123456789abcdef"));  // version 3
  EXPECT_FALSE(uuidShaped("0123456789ab4defc123456789abcdef"));  // variant
  EXPECT_FALSE(uuidShaped("0123456789AB4DEF8123456789ABCDEF"));  // upper case
  EXPECT_FALSE(uuidShaped("0123456789ab4def8123456789abcde"));
  EXPECT_FALSE(uuidShaped("01234567-89ab-4def-8123-456789abcdef"));
}

}  // namespace
