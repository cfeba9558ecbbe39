// Writing the folder when the system refuses part of it: a file that cannot be
// written, a file that cannot be moved. Either way the earlier run's set stays
// exactly as it was, and nothing is left beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>

#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/output.hpp"

namespace {

using namespace zabbix;

// 1,500 nodes in two files; the second file's 500 hosts carry long custom
// properties, so it is the larger one.
estate::Estate twoFiles() {
  std::vector<estate::Node> nodes;
  for (int64_t id = 1; id <= 1500; ++id) {
    estate::Node n = zabbix_test::node(id, "n" + std::to_string(id));
    if (id > 1000) {
      std::map<std::string, std::string> props;
      for (int p = 0; p < 8; ++p) props["Property " + std::to_string(p)] = std::string(200, 'v');
      n.CustomProperties = std::move(props);
    }
    nodes.push_back(std::move(n));
  }
  return zabbix_test::estateOf(std::move(nodes));
}

// The earlier run's set: five files and mapping.csv; the user's notes beside it.
void earlierRun(const std::string& dir) {
  std::filesystem::create_directories(dir);
  for (int k = 1; k <= 5; ++k) support::writeFile(dir + "/" + fileName(size_t(k)), "old");
  support::writeFile(dir + "/mapping.csv", "old");
  support::writeFile(dir + "/notes.txt", "mine");
}

std::set<std::string> earlierNames() {
  return {"hosts-0001.json", "hosts-0002.json", "hosts-0003.json", "hosts-0004.json",
          "hosts-0005.json", "mapping.csv",     "notes.txt"};
}

void expectEarlierRun(const std::string& dir) {
  EXPECT_EQ(support::listDir(dir), earlierNames());
  // Compared, not shown: a new file in the way would be a megabyte of text.
  for (const auto& name : earlierNames())
    EXPECT_TRUE(support::readFile(dir + "/" + name) == (name == "notes.txt" ? "mine" : "old"))
        << name << " is not the earlier run's";
}

// A file size limit between the first file's size and the second's: the
// first is written, the second fails with EFBIG.
TEST(ZabbixOutputRefused, AFileThatCannotBeWrittenLeavesTheEarlierSet) {
  support::TempDir tmp;
  const std::string dir = tmp.file("zabbix");
  const auto e = twoFiles();
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  ASSERT_EQ(fileCount(*plan), 2u);
  const size_t first = importFile(e, *plan, 1).size(), second = importFile(e, *plan, 2).size();
  ASSERT_LT(first, second);
  earlierRun(dir);

  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
  rlimit lower = old;
  lower.rlim_cur = rlim_t((first + second) / 2);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
  auto st = writeFolder(dir, e, *plan);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldSignal);

  ASSERT_FALSE(st);
  EXPECT_NE(st.error().text.find("file too large"), std::string::npos) << st.error().text;
  expectEarlierRun(dir);
}

// An earlier file that cannot be moved (immutable, as root may make it): the
// files moved before it are moved back.
TEST(ZabbixOutputRefused, AFileThatCannotBeMovedPutsEverythingBack) {
  support::TempDir tmp;
  const std::string dir = tmp.file("zabbix");
  const auto e = twoFiles();
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  earlierRun(dir);
  const std::string stuck = dir + "/hosts-0004.json";
  const std::string chattr = "chattr +i " + stuck + " 2>/dev/null";
  if (std::system(chattr.c_str()) != 0) GTEST_SKIP() << "chattr +i is not possible here";
  auto st = writeFolder(dir, e, *plan);
  (void)std::system(("chattr -i " + stuck).c_str());
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().text.starts_with("rename " + stuck + " to " + dir + "/.tw-"))
      << st.error().text;
  EXPECT_TRUE(st.error().text.ends_with("/old-hosts-0004.json: operation not permitted"))
      << st.error().text;
  expectEarlierRun(dir);

  // Once it can be moved, the new set replaces the earlier one.
  ASSERT_TRUE(writeFolder(dir, e, *plan));
  EXPECT_EQ(support::listDir(dir),
            (std::set<std::string>{"hosts-0001.json", "hosts-0002.json", "mapping.csv",
                                   "actions.json", "alerts.csv", "notes.txt"}));
}

}  // namespace
