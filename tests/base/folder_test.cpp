// Folders for outputs replaced as a set: a temporary folder, renames, and a
// claim that two holders never share, which does not stand in the way of the
// files written, renamed and removed in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files.hpp"
#include "base/folder.hpp"
#include "base/temporary_name.hpp"
#include "support/run.hpp"

namespace {

TEST(Folder, TemporaryNames) {
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {{".tw-a1b2c3.tmp", true},  {".tw-000000.tmp", true},   {".tw-A1b2c3.tmp", false},
               {".tw-a1b2c.tmp", false},  {".tw-a1b2c3d.tmp", false}, {"tw-a1b2c3.tmp", false},
               {".tw-a1b2c3.tm", false},  {".tw-a1-2c3.tmp", false},  {".tw-claim", false},
               {"hosts-0001.json", false}};
  for (const auto& c : cases) EXPECT_EQ(base::isTemporaryName(c.name), c.temporary) << c.name;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(base::isTemporaryName(base::temporaryName()));
}

TEST(Folder, TemporaryFolderRenamesAndRemoval) {
  support::TempDir tmp;
  const char sep = base::pathSeparator();
  auto made = base::makeTemporaryFolder(tmp.path());
  ASSERT_TRUE(made) << made.error().text;
  const std::string name = made->substr(tmp.path().size() + 1);
  EXPECT_EQ(*made, tmp.path() + sep + name);
  EXPECT_TRUE(base::isTemporaryName(name)) << name;
  EXPECT_EQ(base::entryKind(*made).value(), base::EntryKind::Folder);
  EXPECT_EQ(base::entryKind(*made + sep + "none").value(), base::EntryKind::Missing);

  // Into the folder, over a file there, and out again.
  const std::string a = tmp.path() + sep + "a.json", b = *made + sep + "b.json";
  ASSERT_TRUE(base::writeFileAtomic(a, "new"));
  ASSERT_TRUE(base::writeFileAtomic(b, "old"));
  EXPECT_EQ(base::entryKind(a).value(), base::EntryKind::Other);
  ASSERT_TRUE(base::renameEntry(a, b));
  EXPECT_EQ(support::readFile(b), "new");
  EXPECT_EQ(base::entryKind(a).value(), base::EntryKind::Missing);
  ASSERT_TRUE(base::renameEntry(b, a));
  EXPECT_EQ(support::readFile(a), "new");
  auto missing = base::renameEntry(b, a);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "rename " + b + " to " + a + ": no such file or directory");
  EXPECT_TRUE(base::syncFolder(tmp.path()));

  // Only an empty folder is removed.
  ASSERT_TRUE(base::writeFileAtomic(b, "x"));
  EXPECT_FALSE(base::removeFolder(*made));
  ASSERT_TRUE(base::removeFile(b));
  EXPECT_TRUE(base::removeFolder(*made));
  EXPECT_FALSE(support::exists(*made));
}

TEST(Folder, ClaimsExcludeEachOther) {
  support::TempDir tmp;
  const char sep = base::pathSeparator();
  auto made = base::makeTemporaryFolder(tmp.path());
  ASSERT_TRUE(made);
  base::FolderClaim first = base::claimFolder(*made);
  ASSERT_TRUE(first.held());
  EXPECT_FALSE(first.busy());
  base::FolderClaim second = base::claimFolder(*made);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(second.busy());
  // The folder is used as it would be without the claim.
  const std::string in = *made + sep + "hosts-0001.json",
                    out = tmp.path() + sep + "hosts-0001.json";
  ASSERT_TRUE(base::writeFileAtomic(in, "new"));
  ASSERT_TRUE(base::renameEntry(in, out));
  ASSERT_TRUE(base::renameEntry(out, in));
  ASSERT_TRUE(base::removeFile(in));
  // Moved, the claim goes with its holder.
  base::FolderClaim moved = std::move(first);
  EXPECT_FALSE(first.held());
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(base::claimFolder(*made).held());
  moved.release();
  base::FolderClaim again = base::claimFolder(*made);
  EXPECT_TRUE(again.held());
  again.release();
  // Let go, it leaves nothing in the folder.
  EXPECT_EQ(support::listDir(*made), std::set<std::string>{});
  EXPECT_TRUE(base::removeFolder(*made));
  base::FolderClaim none = base::claimFolder(*made);  // a missing folder: nobody can say
  EXPECT_FALSE(none.held());
  EXPECT_FALSE(none.busy());
}

}  // namespace
