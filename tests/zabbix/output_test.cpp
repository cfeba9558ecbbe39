// Writing the folder: new files in place, an earlier run's extra import files
// gone, nothing else touched.
#include <gtest/gtest.h>

#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "zabbix/document.hpp"
#include "zabbix/output.hpp"

namespace {

using namespace zabbix;

// Zero means the name is not an import file's, so real numbers start at 1. The whole name has to
// match: lower case, at least four digits, nothing after .json. Five digits pass too, as 12345
// shows.
TEST(ZabbixOutput, ImportFileNumbers) {
  EXPECT_EQ(importFileNumber("hosts-0001.json"), 1u);
  EXPECT_EQ(importFileNumber("hosts-12345.json"), 12345u);
  EXPECT_EQ(importFileNumber("hosts-001.json"), 0u);
  EXPECT_EQ(importFileNumber("hosts-0001.json.bak"), 0u);
  EXPECT_EQ(importFileNumber("hosts-00a1.json"), 0u);
  EXPECT_EQ(importFileNumber("Hosts-0001.json"), 0u);
  EXPECT_EQ(importFileNumber("mapping.csv"), 0u);
}

TEST(ZabbixOutput, ReplacesAnEarlierRunsFiles) {
  support::TempDir tmp;
  const std::string dir = tmp.file("zabbix");
  std::vector<estate::Node> nodes;
  // 1500 nodes need a second import file but not a third, so of the five old files 0001 and 0002
  // must be replaced and 0003 to 0005 removed.
  for (int64_t id = 1; id <= 1500; ++id)
    nodes.push_back(zabbix_test::node(id, "n" + std::to_string(id)));
  auto e = zabbix_test::estateOf(nodes);
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  // An earlier run left five files; the user keeps notes beside them.
  support::writeFile(tmp.file("x"), "");
  for (std::string name : {"hosts-0001.json", "hosts-0002.json", "hosts-0003.json",
                           "hosts-0004.json", "hosts-0005.json"}) {
    std::filesystem::create_directories(dir);
    support::writeFile(dir + "/" + name, "old");
  }
  // Near misses of the import file name: text after .json, a zero-padded fifth digit, a single
  // digit. None may be deleted as a leftover.
  for (std::string name : {"notes.txt", "hosts-0007.json.bak", "hosts-00009.json", "hosts-9.json"})
    support::writeFile(dir + "/" + name, "keep");
  ASSERT_TRUE(writeFolder(dir, e, *plan));
  EXPECT_EQ(support::listDir(dir),
            (std::set<std::string>{"hosts-0001.json", "hosts-0002.json", "mapping.csv", "notes.txt",
                                   "hosts-0007.json.bak", "hosts-00009.json", "hosts-9.json"}));
  EXPECT_EQ(support::readFile(dir + "/hosts-0002.json"), importFile(e, *plan, 2));
  EXPECT_EQ(support::readFile(dir + "/notes.txt"), "keep");
}

TEST(ZabbixOutput, AFileInTheWayIsAnError) {
  support::TempDir tmp;
  support::writeFile(tmp.file("zabbix"), "a file, not a folder");
  const auto doc = zabbix_test::estateOf({zabbix_test::node(1, "a")});
  auto plan = makePlan(doc, {});
  ASSERT_TRUE(plan);
  // A plain file holds the folder's path, so the folder cannot be made; the failure has to come
  // back as an error of one line.
  auto st = writeFolder(tmp.file("zabbix"), doc, *plan);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text.find('\n'), std::string::npos);
}

}  // namespace
