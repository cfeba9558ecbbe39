// Windows only: an earlier import file that another program holds open without
// sharing its removal (an editor, a viewer) cannot be moved; the files moved
// before it are moved back, and the folder is the earlier run's set.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/output.hpp"

namespace {

using namespace zabbix;

TEST(WindowsZabbixOutput, AFileHeldOpenPutsEverythingBack) {
  support::TempDir tmp;
  const std::string dir = tmp.path() + "\\zabbix";
  std::vector<estate::Node> nodes;
  for (int64_t id = 1; id <= 1500; ++id)
    nodes.push_back(zabbix_test::node(id, "n" + std::to_string(id)));
  const auto e = zabbix_test::estateOf(nodes);
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  std::filesystem::create_directories(dir);
  const std::set<std::string> earlier{"hosts-0001.json", "hosts-0002.json", "hosts-0003.json",
                                      "mapping.csv", "notes.txt"};
  for (const auto& name : earlier) support::writeFile(dir + "\\" + name, "old");

  HANDLE held =
      CreateFileW(std::filesystem::path(dir + "\\hosts-0003.json").wstring().c_str(), GENERIC_READ,
                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto st = writeFolder(dir, e, *plan);
  CloseHandle(held);
  ASSERT_FALSE(st);
  EXPECT_TRUE(
      st.error().text.starts_with("rename " + dir + "\\hosts-0003.json to " + dir + "\\.tw-"))
      << st.error().text;
  EXPECT_TRUE(st.error().text.ends_with("\\old-hosts-0003.json: permission denied"))
      << st.error().text;
  EXPECT_EQ(support::listDir(dir), earlier);
  for (const auto& name : earlier)
    EXPECT_TRUE(support::readFile(dir + "\\" + name) == "old")
        << name << " is not the earlier run's";

  // Let go, the new set replaces the earlier one.
  ASSERT_TRUE(writeFolder(dir, e, *plan));
  EXPECT_EQ(support::listDir(dir),
            (std::set<std::string>{"actions.json", "alerts.csv", "hosts-0001.json",
                                   "hosts-0002.json", "mapping.csv", "notes.txt"}));
  EXPECT_TRUE(support::readFile(dir + "\\hosts-0002.json") == importFile(e, *plan, 2));
}

}  // namespace
