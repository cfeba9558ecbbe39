// The import folder of analyze --zabbix when the program is killed while it
// writes: killed by strace at each call of a kind (every rename, every
// removal), with an earlier run's larger set, a killed run's leftovers and the
// user's own file in place, the folder holds files of one run only, mapping.csv
// only with its whole set, and the next run puts the new set in place exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "base/folder.hpp"
#include "support/run.hpp"
#include "support/zabbix_estates.hpp"

namespace {

namespace fs = std::filesystem;
using Set = std::map<std::string, std::string>;  // name -> bytes

const std::string kStrace = "/usr/bin/strace";

bool setName(const std::string& name) {
  return name == "mapping.csv" || name == "actions.json" || name == "alerts.csv" ||
         (name.starts_with("hosts-") && name.ends_with(".json"));
}

// The import files, the alert files and mapping.csv in `dir`.
Set setIn(const std::string& dir) {
  Set set;
  for (const auto& name : support::listDir(dir))
    if (setName(name) && fs::is_regular_file(dir + "/" + name))
      set[name] = support::readFile(dir + "/" + name);
  return set;
}

// True when every file of `got` is the file of that name in `run`.
bool partOf(const Set& got, const Set& run) {
  for (const auto& [name, bytes] : got) {
    auto it = run.find(name);
    if (it == run.end() || it->second != bytes) return false;
  }
  return true;
}

std::string names(const Set& set) {
  std::string out;
  for (const auto& [name, bytes] : set) out += name + " ";
  return out;
}

// Why strace cannot serve here, or empty.
std::string straceMissing() {
  if (support::windowsTarget()) return "strace cannot stop the Windows program under Wine";
  if (access(kStrace.c_str(), X_OK) != 0) return "no " + kStrace;
  auto r = support::run(kStrace, {"-qq", "-o", "/dev/null", "/bin/true"});
  if (r.status != 0) return "strace cannot trace here: " + r.err;
  return {};
}

// The options of a run under strace: LeakSanitizer cannot run in a traced
// process (it stops the program with an error of its own), so a sanitizer
// build leaves out the leak check there.
support::RunOptions underTrace() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  support::RunOptions o;
  o.env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  return o;
}

class ZabbixFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The earlier run: 4,500 nodes in five files; the new one: 1,500 in two
    // (each with mapping.csv, actions.json and alerts.csv).
    support::writeFile(tmp_.file("old.json"), support::largeEstate(4500));
    support::writeFile(tmp_.file("new.json"), support::largeEstate(1500));
    old_ = reference("old.json");
    new_ = reference("new.json");
    ASSERT_EQ(old_.size(), 8u) << names(old_);
    ASSERT_EQ(new_.size(), 5u) << names(new_);
  }

  Set reference(const std::string& estate) {
    const std::string out = tmp_.file("ref-" + estate);
    auto r = support::tarnwick({"analyze", "--in", tmp_.file(estate), "--out", out, "--zabbix"});
    EXPECT_EQ(r.status, 0) << r.err;
    return setIn(out + "/zabbix");
  }

  // A report folder whose zabbix folder (or the folder its link leads to)
  // holds the earlier set, the user's notes, and what a killed run left: its
  // temporary folder with part of a set and a temporary file.
  std::string prepare(const support::TempDir& at, bool linked) {
    const std::string out = at.file("report");
    fs::create_directories(out);
    std::string folder = out + "/zabbix";
    if (linked) {
      fs::create_directories(at.file("elsewhere"));
      fs::create_directory_symlink(at.file("elsewhere"), folder);
    } else {
      fs::create_directories(folder);
    }
    for (const auto& [name, bytes] : old_) support::writeFile(folder + "/" + name, bytes);
    support::writeFile(folder + "/notes.txt", "mine");
    fs::create_directories(folder + "/.tw-k1lled.tmp");
    support::writeFile(folder + "/.tw-k1lled.tmp/hosts-0001.json", "{}");
    support::writeFile(folder + "/.tw-k1lled.tmp/old-mapping.csv", "x");
    support::writeFile(folder + "/.tw-k1lled.tmp/.tw-0a1b2c.tmp", "half");
    support::writeFile(folder + "/.tw-f11e00.tmp", "half");
    return out;
  }

  std::vector<std::string> analyzeNew(const std::string& out) {
    return {"analyze", "--in", tmp_.file("new.json"), "--out", out, "--zabbix"};
  }

  // Kills the program at each call of `syscall` in turn until a run ends on
  // its own, checking the folder after each kill and after the next run.
  void killAtEach(const std::string& syscall, bool linked) {
    bool ended = false;
    int partial = 0, earlier = 0, whole = 0;
    for (int k = 1; k <= 80 && !ended; ++k) {
      SCOPED_TRACE(syscall + " " + std::to_string(k));
      support::TempDir at;
      const std::string out = prepare(at, linked);
      const std::string folder = out + "/zabbix";
      std::vector<std::string> args = {
          "-f",
          "-qq",
          "-o",
          "/dev/null",
          "-e",
          "trace=" + syscall,
          "-e",
          "inject=" + syscall + ":signal=SIGKILL:when=" + std::to_string(k),
          support::programUnderTest()};
      for (auto& a : analyzeNew(out)) args.push_back(a);
      auto r = support::run(kStrace, args, underTrace());
      if (r.status == 0) {
        ended = true;
      } else {
        ASSERT_EQ(r.status, 128 + 9) << r.err;
      }
      const Set got = setIn(folder);
      // One run's files only, and mapping.csv only beside its whole set.
      EXPECT_TRUE(partOf(got, old_) || partOf(got, new_)) << names(got);
      if (got.count("mapping.csv") > 0) {
        EXPECT_TRUE(got == old_ || got == new_) << names(got);
      }
      if (ended) {
        EXPECT_EQ(got, new_) << names(got);
      }
      EXPECT_EQ(support::readFile(folder + "/notes.txt"), "mine");
      if (linked) {
        EXPECT_TRUE(fs::is_symlink(folder));
      }
      // This run's temporary folder and the new files in it are the user's alone.
      for (const auto& name : support::listDir(folder)) {
        const std::string path = folder + "/" + name;
        if (!name.starts_with(".tw-") || name == ".tw-k1lled.tmp" || !fs::is_directory(path))
          continue;
        EXPECT_EQ(support::mode(path), 0700) << name;
        for (const auto& inner : support::listDir(path)) {
          if (!inner.starts_with("old-")) {
            EXPECT_EQ(support::mode(path + "/" + inner), 0600) << name << "/" << inner;
          }
        }
      }
      (got == new_ ? whole : got == old_ ? earlier : partial)++;

      // The next run puts the new set in place, with nothing left beside it.
      auto again = support::tarnwick(analyzeNew(out));
      ASSERT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(setIn(folder), new_);
      std::set<std::string> expected{"notes.txt"};
      for (const auto& [name, bytes] : new_) expected.insert(name);
      EXPECT_EQ(support::listDir(folder), expected);
    }
    EXPECT_TRUE(ended) << "the run never ended on its own";
    std::printf("killed at %s: %d left the earlier set, %d part of one set, %d the new set\n",
                syscall.c_str(), earlier, partial, whole);
  }

  support::TempDir tmp_;
  Set old_, new_;
};

struct KillCase {
  const char* name;
  const char* syscall;
  bool linked;
};

const KillCase kKillCases[] = {
    {"EveryRename", "renameat", false},
    {"EveryRemoval", "unlink", false},
    {"EveryFolderRemoval", "rmdir", false},
    {"EveryRenameThroughALink", "renameat", true},
};

TEST_F(ZabbixFolder, AKillLeavesOneRunsFilesOnly) {
  if (auto why = straceMissing(); !why.empty()) GTEST_SKIP() << why;
  // The renames of this build's output files are renameat (base/files_posix.cpp,
  // base/folder_posix.cpp); a run that used another call would end on its own at
  // the first kill point and fail the case below.
  for (const auto& c : kKillCases) {
    SCOPED_TRACE(c.name);
    killAtEach(c.syscall, c.linked);
  }
}

// A temporary folder that a running process claims is not a killed run's: it
// stays, with what is in it.
TEST_F(ZabbixFolder, ATemporaryFolderStillClaimedIsKept) {
  if (support::windowsTarget()) GTEST_SKIP() << "the claim of a Linux process is not seen by Wine";
  support::TempDir at;
  const std::string out = prepare(at, false);
  const std::string busy = out + "/zabbix/.tw-b0sy00.tmp";
  fs::create_directories(busy);
  support::writeFile(busy + "/hosts-0001.json", "being written");
  base::FolderClaim claim = base::claimFolder(busy);
  ASSERT_TRUE(claim.held());
  auto r = support::tarnwick(analyzeNew(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(setIn(out + "/zabbix"), new_);
  EXPECT_EQ(support::readFile(busy + "/hosts-0001.json"), "being written");
  EXPECT_FALSE(support::exists(out + "/zabbix/.tw-k1lled.tmp"));
  claim.release();
  ASSERT_EQ(support::tarnwick(analyzeNew(out)).status, 0);
  EXPECT_FALSE(support::exists(busy));
}

// A folder where an import file would go is the user's: refused before
// anything moves, in one line.
TEST_F(ZabbixFolder, AFolderNamedAsAnImportFileIsRefusedBeforeAnythingMoves) {
  support::TempDir at;
  const std::string out = prepare(at, false);
  fs::create_directories(out + "/zabbix/hosts-0007.json");
  auto r = support::tarnwick(analyzeNew(out));
  const char sep = support::separator();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            out + sep + "zabbix" + sep + "hosts-0007.json is a folder, not an import file\n");
  EXPECT_EQ(setIn(out + "/zabbix"), old_);
  EXPECT_TRUE(fs::is_directory(out + "/zabbix/hosts-0007.json"));
  EXPECT_TRUE(support::exists(out + "/zabbix/.tw-k1lled.tmp"));
}

// Two runs into one folder at once would mix their files: the second is
// refused, in one line, while the first holds the folder.
TEST_F(ZabbixFolder, ASecondRunAtOnceIsRefused) {
  if (support::windowsTarget()) GTEST_SKIP() << "the claim of a Linux process is not seen by Wine";
  support::TempDir at;
  const std::string out = prepare(at, false);
  base::FolderClaim first = base::claimFolder(out + "/zabbix");
  ASSERT_TRUE(first.held());
  auto r = support::tarnwick(analyzeNew(out));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, out +
                       "/zabbix is being written by another run of tarnwick; run analyze again "
                       "when it has ended\n");
  EXPECT_EQ(setIn(out + "/zabbix"), old_);
  EXPECT_TRUE(support::exists(out + "/zabbix/.tw-k1lled.tmp"));
  first.release();
  ASSERT_EQ(support::tarnwick(analyzeNew(out)).status, 0);
  EXPECT_EQ(setIn(out + "/zabbix"), new_);
}

}  // namespace
