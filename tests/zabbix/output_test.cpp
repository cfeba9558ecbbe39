// Writing the folder: new files in place, an earlier run's extra import files
// gone, nothing else touched.
#include <gtest/gtest.h>

#include "base/folder.hpp"
#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/output.hpp"

namespace {

using namespace zabbix;

// Zero means "not an import file", which leaves real numbers to start at 1. Four digits are the
// least ("hosts-001.json" gives 0), a larger number may take five ("hosts-12345.json"), letter
// case counts, and nothing may follow ".json".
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
  // An import file takes 1,000 hosts, so 1,500 nodes make two: hosts-0001.json and hosts-0002.json
  // are replaced, and 0003 to 0005 are the extra ones that must go.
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
  // Near misses of the import file form: a suffix after ".json", five digits where four would do,
  // and one digit without padding. A looser match in the cleanup would delete them.
  for (std::string name : {"notes.txt", "hosts-0007.json.bak", "hosts-00009.json", "hosts-9.json"})
    support::writeFile(dir + "/" + name, "keep");
  ASSERT_TRUE(writeFolder(dir, e, *plan));
  // The whole listing is compared, so a work folder left behind fails the test just as a missing
  // or surviving file does.
  EXPECT_EQ(support::listDir(dir),
            (std::set<std::string>{"hosts-0001.json", "hosts-0002.json", "mapping.csv", "notes.txt",
                                   "actions.json", "alerts.csv", "hosts-0007.json.bak",
                                   "hosts-00009.json", "hosts-9.json"}));
  // The earlier file held "old", so equal text shows that the new content arrived and not merely
  // that the name is there.
  EXPECT_EQ(support::readFile(dir + "/hosts-0002.json"), importFile(e, *plan, 2));
  EXPECT_EQ(support::readFile(dir + "/notes.txt"), "keep");
}

TEST(ZabbixOutput, AFileInTheWayIsAnError) {
  support::TempDir tmp;
  support::writeFile(tmp.file("zabbix"), "a file, not a folder");
  const auto doc = zabbix_test::estateOf({zabbix_test::node(1, "a")});
  auto plan = makePlan(doc, {});
  ASSERT_TRUE(plan);
  auto st = writeFolder(tmp.file("zabbix"), doc, *plan);
  ASSERT_FALSE(st);
  // The message stays on one line, whatever the system's own error text was.
  EXPECT_EQ(st.error().text.find('\n'), std::string::npos);
}

// What a killed run left goes; a name of the same form that holds something
// else keeps that, and names of another form are not touched.
TEST(ZabbixOutput, LeftoversOfAKilledRunGoAndNothingElse) {
  support::TempDir tmp;
  const std::string dir = tmp.file("zabbix");
  const auto doc = zabbix_test::estateOf({zabbix_test::node(1, "a")});
  auto plan = makePlan(doc, {});
  ASSERT_TRUE(plan);
  // Two names have six lower-case letters or digits between ".tw-" and ".tmp"; "Notes" has five
  // letters and a capital, so it is of another form.
  std::filesystem::create_directories(dir + "/.tw-k1lled.tmp");
  std::filesystem::create_directories(dir + "/.tw-ab12cd.tmp");
  std::filesystem::create_directories(dir + "/.tw-Notes.tmp");
  // Everything in this folder has a name that a run gives its own files, so the files go and then
  // the emptied folder does.
  for (std::string name :
       {"hosts-0001.json", "old-hosts-0002.json", "old-mapping.csv", ".tw-000000.tmp"})
    support::writeFile(dir + "/.tw-k1lled.tmp/" + name, "half");
  // Beside notes.txt the half-written import file still goes, but the folder has to stay because
  // it is not empty.
  support::writeFile(dir + "/.tw-ab12cd.tmp/hosts-0003.json", "half");
  support::writeFile(dir + "/.tw-ab12cd.tmp/notes.txt", "mine");
  // A plain file of the same form is a leftover too, and is absent from the listing below.
  support::writeFile(dir + "/.tw-f11e00.tmp", "half");
  support::writeFile(dir + "/.tw-Notes.tmp/hosts-0001.json", "mine");
  ASSERT_TRUE(writeFolder(dir, doc, *plan));
  EXPECT_EQ(support::listDir(dir),
            (std::set<std::string>{"hosts-0001.json", "mapping.csv", "actions.json", "alerts.csv",
                                   ".tw-ab12cd.tmp", ".tw-Notes.tmp"}));
  EXPECT_EQ(support::listDir(dir + "/.tw-ab12cd.tmp"), std::set<std::string>{"notes.txt"});
  EXPECT_EQ(support::readFile(dir + "/.tw-Notes.tmp/hosts-0001.json"), "mine");
  EXPECT_EQ(support::readFile(dir + "/hosts-0001.json"), importFile(doc, *plan, 1));
}

// A folder that another run claims is left as it is.
TEST(ZabbixOutput, AFolderAnotherRunClaimsIsLeftAlone) {
  support::TempDir tmp;
  const std::string dir = tmp.file("zabbix");
  const auto doc = zabbix_test::estateOf({zabbix_test::node(1, "a")});
  auto plan = makePlan(doc, {});
  ASSERT_TRUE(plan);
  std::filesystem::create_directories(dir);
  support::writeFile(dir + "/hosts-0001.json", "old");
  support::writeFile(dir + "/hosts-0002.json", "old");
  // The claim is taken in this same process, so writeFolder has to be refused even when the other
  // holder is not a separate process.
  base::FolderClaim other = base::claimFolder(dir);
  ASSERT_TRUE(other.held());
  auto st = writeFolder(dir, doc, *plan);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, dir +
                                 " is being written by another run of tarnwick; run analyze again "
                                 "when it has ended");
  // A plan of one host would overwrite the first file and remove the second. Both still hold
  // "old", so the refusal comes before either step.
  EXPECT_EQ(support::readFile(dir + "/hosts-0001.json"), "old");
  EXPECT_EQ(support::readFile(dir + "/hosts-0002.json"), "old");
  // Without this release the second writeFolder would be refused like the first.
  other.release();
  ASSERT_TRUE(writeFolder(dir, doc, *plan));
  EXPECT_EQ(support::listDir(dir), (std::set<std::string>{"hosts-0001.json", "mapping.csv",
                                                          "actions.json", "alerts.csv"}));
}

}  // namespace
