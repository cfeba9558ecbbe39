// The checkpoint of `extract --resume` as another user or an unlucky site would
// meet it: files that are not the user's own, an estate that changed since the
// checkpoint, temporary files left by a killed run, long output names, pages
// recorded that cannot be read, and a server that never runs out of rows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checkpoint/checkpoint_format.hpp"
#include "extract_support.hpp"

namespace {

using extract_test::Fixture;
using extract_test::recordedStatements;
using extract_test::rows;
using extract_test::serving;
using extract_test::withEnv;

// 1,100 nodes (three pages), a few volumes: enough for a checkpoint that
// ends inside the nodes.
std::string nodes(const std::vector<int>& ids, const std::string& caption = "node") {
  std::string list = "[";
  for (int id : ids) {
    if (list.size() > 1) list += ",";
    list += R"({"NodeID":)" + std::to_string(id) + R"(,"Caption":")" + caption + "-" +
            std::to_string(id) + R"(","IPAddress":"10.0.0.1","Status":1})";
  }
  return list + "]";
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::string estateOf(const std::string& nodeRows) {
  return Fixture()
      .set("Orion.Nodes", nodeRows)
      .set("Orion.Volumes", rows(20, R"({"VolumeID":%d,"NodeID":%d,"Caption":"C:\\ %d"})"))
      .json();
}

std::vector<std::string> resumeArgs(const support::SwisService& svc, const std::string& out) {
  return {"extract", "--host", svc.host(), "--out", out, "--resume"};
}

// A run that fails on the second page of the nodes, leaving a checkpoint
// that holds the first.
void failInTheNodes(support::SwisService& svc, const std::string& out) {
  svc.control(R"({"reset":true,"rules":[{"entity":"Orion.Nodes","action":400,"from_page":2}]})");
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  ASSERT_EQ(r.status, 1) << r.err;
  svc.control(R"({"reset":true,"clear_log":true})");
}

// What a test checks of a file that must stay untouched.
struct FileState {
  bool present = false;
  unsigned mode = 0;
  unsigned long links = 0;
  unsigned uid = 0;
  long long size = 0;
  std::string bytes;  // of a regular file
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
  FileState s;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return s;
  s.present = true;
  s.mode = unsigned(st.st_mode);
  s.links = (unsigned long)st.st_nlink;
  s.uid = unsigned(st.st_uid);
  s.size = (long long)st.st_size;
  if (S_ISREG(st.st_mode)) s.bytes = support::readFile(path);
  return s;
}

std::string header(int port, const std::string& at) {
  return R"({"host":"127.0.0.1","port":)" + std::to_string(port) +
         R"(,"user":"reader","program_version":"pilot","orion_version":"2024.2",)"
         R"("modules":["IPAM","NCM","NPM"],"extracted_at":")" +
         at + R"(","redact":false})";
}

std::string recordOf(char kind, const std::string& first, const std::string& second) {
  return checkpoint::checkpointLine(checkpoint::CheckpointKind(kind), first, second) + first +
         second + "\n";
}

std::string nowText(int offsetSeconds = 0) {
  std::time_t t = std::time(nullptr) + offsetSeconds;
  char at[32];
  std::strftime(at, sizeof at, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
  return at;
}

// A checkpoint that a run against `svc` would accept, with no pages.
std::string journalFor(const support::SwisService& svc, int offsetSeconds = -60) {
  return "tarnwick checkpoint 1\n" + recordOf('H', "", header(svc.port(), nowText(offsetSeconds)));
}

void writeOwnOnly(const std::string& path, const std::string& text) {
  support::writeFile(path, text);
  ::chmod(path.c_str(), 0600);
}

struct UnfitCase {
  std::string name;
  std::string reason;  // after "checkpoint <path> "
  // Makes the file at the path given; false when it cannot here.
  std::function<bool(const std::string& path, const support::TempDir& dir,
                     const support::SwisService& svc)>
      make;
};

class UnfitCheckpoint : public testing::TestWithParam<UnfitCase> {};

// A checkpoint that someone else may have written or may read is not used,
// and is left exactly as it was: no chmod, no truncation, nothing sent.
TEST_P(UnfitCheckpoint, IsRefusedUntouchedBeforeAnyRequest) {
  if (support::windowsTarget()) GTEST_SKIP() << "POSIX owners, modes and file kinds";
  const auto& c = GetParam();
  support::SwisService svc(serving(estateOf(nodes(range(1, 1100)))));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  if (!c.make(cp, dir, svc)) GTEST_SKIP() << "needs root";
  const FileState before = stateOf(cp);
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "checkpoint " + cp + " " + c.reason + ": remove it, or choose another --out\n");
  EXPECT_TRUE(svc.queries().empty());
  EXPECT_TRUE(stateOf(cp) == before);
  EXPECT_FALSE(support::exists(out));
  for (const auto& name : support::listDir(dir.path())) EXPECT_NE(name.rfind(".tw-", 0), 0u);
}

bool withMode(const std::string& path, const support::SwisService& svc, mode_t mode) {
  support::writeFile(path, journalFor(svc));
  return ::chmod(path.c_str(), mode) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Resume, UnfitCheckpoint,
    testing::Values(UnfitCase{"ReadableByOthers", "may be read or written by others (mode 0644)",
                              [](auto& p, auto&, auto& svc) { return withMode(p, svc, 0644); }},
                    UnfitCase{"WritableByAll", "may be read or written by others (mode 0666)",
                              [](auto& p, auto&, auto& svc) { return withMode(p, svc, 0666); }},
                    UnfitCase{"SharedWithTheGroup", "may be read or written by others (mode 0660)",
                              [](auto& p, auto&, auto& svc) { return withMode(p, svc, 0660); }},
                    UnfitCase{"EmptyAndWritableByAll",
                              "may be read or written by others (mode 0666)",
                              [](auto& p, auto&, auto&) {
                                support::writeFile(p, "");
                                return ::chmod(p.c_str(), 0666) == 0;
                              }},
                    UnfitCase{"AnotherOwner", "belongs to another user (uid 65534)",
                              [](auto& p, auto&, auto& svc) {
                                if (::geteuid() != 0) return false;
                                return withMode(p, svc, 0600) &&
                                       ::chown(p.c_str(), 65534, 65534) == 0;
                              }},
                    UnfitCase{"AnotherOwnerEmpty", "belongs to another user (uid 65534)",
                              [](auto& p, auto&, auto&) {
                                if (::geteuid() != 0) return false;
                                support::writeFile(p, "");
                                return ::chmod(p.c_str(), 0600) == 0 &&
                                       ::chown(p.c_str(), 65534, 65534) == 0;
                              }},
                    UnfitCase{"AHardLink", "has 2 names (a hard link shares it)",
                              [](auto& p, auto& dir, auto&) {
                                writeOwnOnly(dir.file("elsewhere"), "");
                                return ::link(dir.file("elsewhere").c_str(), p.c_str()) == 0;
                              }},
                    UnfitCase{"ASymbolicLink", "is a symbolic link, not a regular file",
                              [](auto& p, auto& dir, auto& svc) {
                                writeOwnOnly(dir.file("elsewhere"), journalFor(svc));
                                return ::symlink(dir.file("elsewhere").c_str(), p.c_str()) == 0;
                              }},
                    UnfitCase{"ADanglingSymbolicLink", "is a symbolic link, not a regular file",
                              [](auto& p, auto& dir, auto&) {
                                return ::symlink(dir.file("missing").c_str(), p.c_str()) == 0;
                              }},
                    UnfitCase{"AFIFO", "is a FIFO, not a regular file",
                              [](auto& p, auto&, auto&) { return ::mkfifo(p.c_str(), 0600) == 0; }},
                    UnfitCase{"ADirectory", "is a directory, not a regular file",
                              [](auto& p, auto&, auto&) { return ::mkdir(p.c_str(), 0700) == 0; }},
                    UnfitCase{"ADevice", "is a device, not a regular file",
                              [](auto& p, auto&, auto&) {
                                // The null device's numbers, made as root.
                                return ::geteuid() == 0 &&
                                       ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
                              }}),
    [](const auto& info) { return info.param.name; });

// On Windows (under Wine) the same rules where they apply: a folder and a
// second name are refused, and nothing is sent.
TEST(Resume, AFolderOrAHardLinkAtTheCheckpointIsRefused) {
  support::SwisService svc(serving(estateOf(nodes(range(1, 30)))));
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "folder" : "hard link");
    support::TempDir dir;
    const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
    if (folder) {
      std::filesystem::create_directory(cp);
    } else {
      writeOwnOnly(dir.file("elsewhere"), "");
      std::filesystem::create_hard_link(dir.file("elsewhere"), cp);
    }
    svc.clearLog();
    auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "checkpoint " + cp + " " +
                         (folder ? "is a directory, not a regular file"
                                 : "has 2 names (a hard link shares it)") +
                         ": remove it, or choose another --out\n");
    EXPECT_TRUE(svc.queries().empty());
    if (!folder) {
      EXPECT_EQ(support::readFile(dir.file("elsewhere")), "");
    }
  }
}

// A checkpoint the program made itself is still used: mode 0600, one name.
TEST(Resume, ItsOwnCheckpointIsUsedAndNotNarrowedOrWidened) {
  support::SwisService svc(serving(estateOf(nodes(range(1, 1100)))));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  failInTheNodes(svc, out);
  ASSERT_TRUE(support::exists(cp));
  if (!support::windowsTarget()) {
    EXPECT_EQ(support::mode(cp), 0600);
  }
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(support::exists(cp));
}

struct SeamCase {
  std::string name;
  std::string later;  // the nodes when the run resumes (those of the checkpoint: 11 to 1110)
  bool refused;
  size_t nodes = 0;  // in the document, when not refused
};

class ResumedSeam : public testing::TestWithParam<SeamCase> {};

// Where the checkpoint's pages of an entity end, the last of them is asked
// again: rows added or removed before it since the checkpoint end the run
// (their pages would repeat or miss rows); a value that changed within it
// (a status, a caption) does not count.
TEST_P(ResumedSeam, ChecksTheLastRecordedPageAgain) {
  const auto& c = GetParam();
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  std::string journal;
  {
    support::SwisService first(serving(estateOf(nodes(range(11, 1110)))));
    failInTheNodes(first, out);
    journal = support::readFile(cp);
  }
  support::SwisService svc(serving(estateOf(c.later)));
  // The checkpoint as made, for this service's port.
  const std::string magic = "tarnwick checkpoint 1\n";
  size_t line = journal.find('\n', magic.size()) + 1;
  size_t len = std::stoul(journal.substr(magic.size() + 4));
  std::string h = journal.substr(line, len);
  std::string at = h.substr(h.find("\"extracted_at\":\"") + 16, 20);
  at = at.substr(0, at.find('"'));
  size_t portAt = h.find("\"port\":") + 7;
  h.replace(portAt, h.find(',', portAt) - portAt, std::to_string(svc.port()));
  journal = magic + recordOf('H', "", h) + journal.substr(line + len + 1);
  writeOwnOnly(cp, journal);

  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  auto queries = svc.queries();
  const std::string page1 =
      "SELECT NodeID, Caption, IPAddress, DNS, Vendor, MachineType, SysObjectID, ObjectSubType, "
      "Status, Location, UnManaged, UnManageFrom FROM Orion.Nodes ORDER BY NodeID WITH ROWS 1 TO "
      "500";
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.front(), page1);  // asked again, once
  EXPECT_EQ(std::count(queries.begin(), queries.end(), page1), 1);
  if (c.refused) {
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("nodes: Orion.Nodes changed since the checkpoint of ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(" (" + cp + "): run without --resume\n")) << r.err;
    EXPECT_EQ(queries.size(), 1u);
    EXPECT_EQ(support::readFile(cp), journal);  // kept as it was
    EXPECT_FALSE(support::exists(out));
  } else {
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto doc = extract_test::decode(support::readFile(out));
    EXPECT_EQ(doc.Nodes->size(), c.nodes);
    EXPECT_FALSE(support::exists(cp));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Resume, ResumedSeam,
    testing::Values(SeamCase{"Unchanged", nodes(range(11, 1110)), false, 1100},
                    SeamCase{"ACaptionChangedWithinThePage", nodes(range(11, 1110), "renamed"),
                             false, 1100},
                    SeamCase{"RowsAddedAfterTheSeam", nodes(range(11, 1200)), false, 1190},
                    SeamCase{"ANodeRemovedBeforeTheSeam", nodes(range(12, 1110)), true},
                    SeamCase{"NodesAddedBeforeTheSeam", nodes(range(1, 1110)), true}),
    [](const auto& info) { return info.param.name; });

// A page recorded that does not decode names the checkpoint and says to
// remove it: every later run would meet the page again.
TEST(Resume, AnUnreadableRecordedPageNamesTheCheckpoint) {
  support::SwisService svc(serving(estateOf(nodes(range(1, 30)))));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  const std::string statement =
      "SELECT NodeID, Caption, IPAddress, DNS, Vendor, MachineType, SysObjectID, ObjectSubType, "
      "Status, Location, UnManaged, UnManageFrom FROM Orion.Nodes ORDER BY NodeID WITH ROWS 1 TO "
      "500";
  writeOwnOnly(cp,
               journalFor(svc) + recordOf('P', statement, R"({"results":[{"NodeID":"seven"}]})"));
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.err.starts_with("checkpoint " + cp + " cannot be resumed (nodes: decode Orion.Nodes row: "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with("): remove it to start again\n")) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  EXPECT_TRUE(support::exists(cp));
}

// A checkpoint dated more than five minutes ahead never expires: refused as
// an expired one is. A clock a little behind is no reason to start again.
TEST(Resume, ACheckpointFromTheFutureIsRefused) {
  support::SwisService svc(serving(estateOf(nodes(range(1, 30)))));
  for (int ahead : {10 * 60, 3 * 60}) {
    SCOPED_TRACE(ahead);
    support::TempDir dir;
    const std::string cp = dir.file("estate.json.checkpoint");
    writeOwnOnly(cp, journalFor(svc, ahead));
    svc.clearLog();
    auto r = support::tarnwick(resumeArgs(svc, dir.file("estate.json")), withEnv(svc.env()));
    if (ahead > 5 * 60) {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.err.starts_with("checkpoint " + cp + " starts in the future (")) << r.err;
      EXPECT_TRUE(r.err.ends_with("): remove it to start again\n")) << r.err;
      EXPECT_TRUE(svc.queries().empty());
      EXPECT_TRUE(support::exists(cp));
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
}

// A record whose length does not fit in what is left of the file is a torn
// tail: dropped and asked again, never a buffer of its length.
TEST(Resume, ALengthBeyondTheFileIsATornRecord) {
  support::SwisService svc(serving(estateOf(nodes(range(1, 30)))));
  for (const char* length : {"2147483647", "1073741824", "18446744073709551615", "100"}) {
    SCOPED_TRACE(length);
    support::TempDir dir;
    const std::string cp = dir.file("estate.json.checkpoint");
    writeOwnOnly(cp, journalFor(svc) + "P 10 " + length + " 0123456789abcdef\nSELECT 1 x");
    svc.clearLog();
    auto r = support::tarnwick(resumeArgs(svc, dir.file("estate.json")), withEnv(svc.env()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(support::exists(cp));
    EXPECT_FALSE(svc.queries().empty());
  }
}

// A run killed with kill -9 leaves its temporary document file; the run that
// resumes its checkpoint removes it, and only a file of that name and form,
// the user's own, beside the output.
TEST(Resume, TheTemporaryFileOfTheRunResumedIsRemoved) {
  support::SwisService svc(serving(estateOf(nodes(range(1, 1100)))));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  failInTheNodes(svc, out);
  // The failed run removed its own; one named in the checkpoint stands for
  // what a kill leaves.
  std::string journal = support::readFile(cp);
  size_t t = journal.find("\nT 0 14 ");
  ASSERT_NE(t, std::string::npos);
  const std::string left = journal.substr(t + 1 + 24, 14);  // after "T 0 14 <digest>\n"
  ASSERT_TRUE(left.starts_with(".tw-") && left.ends_with(".tmp")) << left;
  writeOwnOnly(dir.file(left), "half a document");
  // Names of another form are never removed, whatever a checkpoint says.
  for (const std::string& name : {std::string("estate.json"), std::string("../outside.tmp"),
                                  std::string(".tw-ABCDEF.tmp"), std::string("keep.tmp")}) {
    journal += recordOf('T', "", name);
  }
  writeOwnOnly(out, "the earlier document");
  writeOwnOnly(dir.file("keep.tmp"), "kept");
  writeOwnOnly(dir.file(".tw-ABCDEF.tmp"), "kept");
  writeOwnOnly(cp, journal);
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::listDir(dir.path()),
            (std::set<std::string>{"estate.json", "keep.tmp", ".tw-ABCDEF.tmp"}));
}

// The same name as a link or a folder is left alone.
TEST(Resume, ALinkOrFolderUnderTheTemporaryNameIsLeftAlone) {
  if (support::windowsTarget()) GTEST_SKIP() << "POSIX links";
  support::SwisService svc(serving(estateOf(nodes(range(1, 1100)))));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  failInTheNodes(svc, out);
  std::string journal = support::readFile(cp);
  writeOwnOnly(dir.file("target"), "someone's file");
  journal += recordOf('T', "", ".tw-link01.tmp") + recordOf('T', "", ".tw-fold01.tmp");
  ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file(".tw-link01.tmp").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file(".tw-fold01.tmp").c_str(), 0700), 0);
  writeOwnOnly(cp, journal);
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(support::exists(dir.file(".tw-link01.tmp")));
  EXPECT_TRUE(support::exists(dir.file(".tw-fold01.tmp")));
  EXPECT_EQ(support::readFile(dir.file("target")), "someone's file");
}

// An output name that leaves no room for ".checkpoint" gets a shortened
// checkpoint name of its own, found again by the run that resumes.
TEST(Resume, ALongOutputNameHasACheckpointThatFits) {
  support::SwisService svc(serving(estateOf(nodes(range(1, 1100)))));
  for (size_t length : {size_t(244), size_t(245), size_t(250), size_t(255)}) {
    SCOPED_TRACE(length);
    support::TempDir dir;
    const std::string name = std::string(length - 5, 'e') + ".json";
    const std::string out = dir.file(name);
    svc.control(R"({"reset":true,"rules":[{"entity":"Orion.Nodes","action":400,"from_page":2}]})");
    auto failed = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
    ASSERT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.find("too long"), std::string::npos) << failed.err;
    auto names = support::listDir(dir.path());
    ASSERT_EQ(names.size(), 1u);
    const std::string cp = *names.begin();
    EXPECT_LE(cp.size(), 255u);
    EXPECT_TRUE(cp.ends_with(".checkpoint")) << cp;
    svc.control(R"({"reset":true,"clear_log":true})");
    auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{name});
    // The first page came from the checkpoint (asked once more at the seam).
    auto queries = svc.queries();
    EXPECT_EQ(std::count_if(
                  queries.begin(), queries.end(),
                  [](const std::string& q) { return q.find("FROM Orion.Nodes ORDER") != q.npos; }),
              3);
  }
}

// A server that answers every page with new full pages would fill the memory
// and, with --resume, the disk: the reading of an entity stops at a ceiling,
// lowered here for the test. The checkpoint, which no run could go on from,
// is removed, and the line says so.
TEST(ExtractCeiling, EndlessNewPagesEndTheRun) {
  support::SwisService svc(
      serving(estateOf(nodes(range(1, 30))),
              R"({"rules":[{"entity":"Orion.Nodes","action":"endless_rows"}]})"));
  for (bool resume : {false, true}) {
    SCOPED_TRACE(resume ? "--resume" : "plain");
    support::TempDir dir;
    std::vector<std::string> args{"extract", "--host", svc.host(), "--out",
                                  dir.file("estate.json")};
    if (resume) args.push_back("--resume");
    auto env = svc.env();
    env["TARNWICK_TEST_ENTITY_ROWS"] = "2000";
    svc.clearLog();
    auto r = support::tarnwick(args, withEnv(env));
    EXPECT_EQ(r.status, 1);
    const std::string cp = dir.file("estate.json.checkpoint");
    EXPECT_EQ(r.err,
              "nodes: SWIS server sent more than 2000 rows of Orion.Nodes, more than any Orion "
              "estate "
              "holds: stopped reading" +
                  (resume ? "; checkpoint " + cp + " removed: no run can go on from it" : "") +
                  "\n");
    EXPECT_FALSE(support::exists(cp));
    auto queries = svc.queries();
    EXPECT_EQ(std::count_if(
                  queries.begin(), queries.end(),
                  [](const std::string& q) { return q.find("FROM Orion.Nodes ORDER") != q.npos; }),
              5);
  }
}

std::string nodePage(int from) {
  return "SELECT NodeID, Caption, IPAddress, DNS, Vendor, MachineType, SysObjectID, "
         "ObjectSubType, Status, Location, UnManaged, UnManageFrom FROM Orion.Nodes ORDER BY "
         "NodeID WITH ROWS " +
         std::to_string(from) + " TO " + std::to_string(from + 499);
}

struct StopCase {
  std::string name;
  std::string nodeRows;
  std::string rules;          // of the service
  std::vector<int> recorded;  // the first rows of the pages the journal holds
  std::string error;          // the start of the run's error
};

class StoppedRun : public testing::TestWithParam<StopCase> {};

// Behind a server slow enough (5 ms an answer) for a page to be decoded while
// the next one is on the wire, a page is recorded once decoded and checked: a
// run that stops keeps every page it took, in order, and none of those sent
// ahead of their turn nor the one it stopped at.
TEST_P(StoppedRun, KeepsThePagesTakenAndNoneSentAhead) {
  const auto& c = GetParam();
  support::SwisService svc(serving(estateOf(c.nodeRows), c.rules));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
  std::vector<std::string> want;
  for (int from : c.recorded) want.push_back(nodePage(from));
  EXPECT_EQ(recordedStatements(support::readFile(cp)), want);
  // The page after the last recorded one was asked for.
  auto queries = svc.queries();
  EXPECT_NE(std::find(queries.begin(), queries.end(), nodePage(c.recorded.back() + 500)),
            queries.end());
}

std::string withAnUnfitRow(std::string rows) {
  const std::string status = R"("node-700","IPAddress":"10.0.0.1","Status":1)";
  return rows.replace(rows.find(status), status.size(),
                      R"("node-700","IPAddress":"10.0.0.1","Status":"up")");
}

INSTANTIATE_TEST_SUITE_P(
    Resume, StoppedRun,
    testing::Values(
        StopCase{"ARejectedPage",
                 nodes(range(1, 1600)),
                 R"({"delay_ms":5,"rules":[{"entity":"Orion.Nodes","action":400,"from_page":4}]})",
                 {1, 501, 1001},
                 "nodes: SWIS query rejected (HTTP 400)"},
        StopCase{"ARowThatDoesNotFitInTheMiddleOfAPage",
                 withAnUnfitRow(nodes(range(1, 1600))),
                 R"({"delay_ms":5})",
                 {1},
                 "nodes: decode Orion.Nodes row"}),
    [](const auto& info) { return info.param.name; });

std::string withoutInstant(std::string doc) {
  const std::string key = "\"extracted_at\": \"";
  size_t at = doc.find(key);
  if (at != std::string::npos)
    doc.erase(at + key.size(), doc.find('"', at + key.size()) - at - key.size());
  return doc;
}

// The extraction instant a checkpoint's header records.
std::string recordedInstant(const std::string& journal) {
  const std::string key = "\"extracted_at\":\"";
  size_t at = journal.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return journal.substr(at, journal.find('"', at) - at);
}

struct MendCase {
  std::string name;
  std::string rules;   // of the faulty server
  std::string entity;  // the entity at fault
  std::string error;   // the failed run's line; CP stands for the checkpoint
  int pagesKept = 0;   // of the entity at fault, in the checkpoint; -1: it is removed
};

class MendedServer : public testing::TestWithParam<MendCase> {};

// 1,100 nodes with a custom property each, and a few volumes.
std::string withProperties() {
  return Fixture()
      .set("Orion.Nodes", nodes(range(1, 1100)))
      .customProperties({"City"})
      .set("Orion.NodesCustomProperties", rows(1100, R"({"NodeID":%d,"City":"Graz"})"))
      .set("Orion.Volumes", rows(20, R"({"VolumeID":%d,"NodeID":%d,"Caption":"C:\\ %d"})"))
      .json();
}

// A run stopped by a page it cannot use (a row that does not fit, an entity
// past the row ceiling) leaves no checkpoint that every later run would fail
// on: the page is not recorded, and the checkpoint of an entity that reached
// the ceiling is removed. Once the server is mended, --resume writes the
// document a plain run writes; from the checkpoint when one was kept.
TEST_P(MendedServer, ResumeWritesThePlainDocument) {
  const auto& c = GetParam();
  support::SwisService svc(serving(withProperties(), c.rules));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  auto env = svc.env();
  env["TARNWICK_TEST_ENTITY_ROWS"] = "2000";
  auto failed = support::tarnwick(resumeArgs(svc, out), withEnv(env));
  EXPECT_EQ(failed.status, 1);
  std::string error = c.error;
  if (size_t at = error.find("CP"); at != std::string::npos) error.replace(at, 2, cp);
  EXPECT_EQ(failed.err, error + "\n");
  std::string instant;
  if (c.pagesKept < 0) {
    EXPECT_FALSE(support::exists(cp));
  } else {
    ASSERT_TRUE(support::exists(cp));
    const std::string journal = support::readFile(cp);
    instant = recordedInstant(journal);
    int kept = 0;
    for (const auto& st : recordedStatements(journal))
      kept += st.find("FROM " + c.entity + " ") != std::string::npos;
    EXPECT_EQ(kept, c.pagesKept);
  }

  svc.control(R"({"reset":true,"clear_log":true})");
  auto plain = support::tarnwick({"extract", "--host", svc.host(), "--out", dir.file("plain.json")},
                                 withEnv(env));
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto resumed = support::tarnwick(resumeArgs(svc, out), withEnv(env));
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.err, "");
  const std::string doc = support::readFile(out);
  EXPECT_EQ(withoutInstant(doc), withoutInstant(support::readFile(dir.file("plain.json"))));
  // Resumed from the checkpoint kept: the document carries its instant.
  if (!instant.empty()) {
    EXPECT_NE(doc.find("\"extracted_at\": \"" + instant + "\""), std::string::npos) << instant;
  }
  EXPECT_FALSE(support::exists(cp));
}

const std::string kCeilingLine =
    "SWIS server sent more than 2000 rows of ENTITY, more than any Orion estate holds: stopped "
    "reading; checkpoint CP removed: no run can go on from it";

std::string ceilingLine(const std::string& entity) {
  std::string line = kCeilingLine;
  return line.replace(line.find("ENTITY"), 6, entity);
}

INSTANTIATE_TEST_SUITE_P(
    Resume, MendedServer,
    testing::Values(
        MendCase{"AnUnfitRowInTheSecondPage",
                 R"({"rules":[{"entity":"Orion.Nodes","action":"unfit_row","from_page":2}]})",
                 "Orion.Nodes",
                 "nodes: decode Orion.Nodes row: json: cannot unmarshal string "
                 "into integer (field id)",
                 1},
        // Pages decoded on a second thread while the next one travels.
        MendCase{"AnUnfitRowBehindASlowServer",
                 R"({"delay_ms":5,"rules":[{"entity":"Orion.Nodes","action":"unfit_row",)"
                 R"("from_page":3}]})",
                 "Orion.Nodes",
                 "nodes: decode Orion.Nodes row: json: cannot unmarshal string "
                 "into integer (field id)",
                 2},
        // Reported once the entity is read: the page after it is still read
        // (and kept; a run resuming drops it when it asks for the hole).
        MendCase{"AnUnfitRowInTheCustomProperties",
                 R"({"rules":[{"entity":"Orion.NodesCustomProperties","action":"unfit_row",)"
                 R"("from_page":2}]})",
                 "Orion.NodesCustomProperties",
                 "custom property node ID: json: cannot unmarshal string into integer", 2},
        MendCase{"AnUnfitRowInALaterEntity",
                 R"({"rules":[{"entity":"Orion.Volumes","action":"unfit_row"}]})", "Orion.Volumes",
                 "decode Orion.Volumes row: json: cannot unmarshal string into integer (field id)",
                 0},
        MendCase{"EndlessNodes", R"({"rules":[{"entity":"Orion.Nodes","action":"endless_rows"}]})",
                 "Orion.Nodes", "nodes: " + ceilingLine("Orion.Nodes"), -1},
        MendCase{"EndlessNodesBehindASlowServer",
                 R"({"delay_ms":5,"rules":[{"entity":"Orion.Nodes","action":"endless_rows"}]})",
                 "Orion.Nodes", "nodes: " + ceilingLine("Orion.Nodes"), -1},
        MendCase{"EndlessVolumes",
                 R"({"rules":[{"entity":"Orion.Volumes","action":"endless_rows"}]})",
                 "Orion.Volumes", ceilingLine("Orion.Volumes"), -1}),
    [](const auto& info) { return info.param.name; });

// `journal` with its header made for `port`.
std::string forPort(const std::string& journal, int port) {
  const std::string magic(checkpoint::kCheckpointMagic);
  size_t line = journal.find('\n', magic.size()) + 1;
  size_t len = std::stoul(journal.substr(magic.size() + 4));
  std::string h = journal.substr(line, len);
  size_t portAt = h.find("\"port\":") + 7;
  h.replace(portAt, h.find(',', portAt) - portAt, std::to_string(port));
  return magic + recordOf('H', "", h) + journal.substr(line + len + 1);
}

std::string withHistory(const std::string& stampOf700) {
  std::string history =
      rows(1100, R"({"AlertHistoryID":%d,"AlertObjectID":1,"EventType":0,"TimeStamp":"T%d"})");
  for (int id = 1100; id >= 1; --id) {
    const std::string stamp = id == 700 ? stampOf700 : "2030-01-01T00:00:00Z";
    history.replace(history.find("\"T" + std::to_string(id) + "\""), std::to_string(id).size() + 3,
                    "\"" + stamp + "\"");
  }
  return Fixture()
      .withHistory()
      .set("Orion.Nodes", nodes(range(1, 30)))
      .set("Orion.AlertConfigurations",
           rows(3,
                R"({"AlertID":%d,"Name":"alert %d","Enabled":true,"Trigger":"Node.Status = %d"})"))
      .set("Orion.AlertObjects", rows(3, R"({"AlertObjectID":%d,"AlertID":%d})"))
      .set("Orion.AlertHistory", history)
      .json();
}

// A bad time stamp of the alert history is reported once every page is read:
// its page is not kept, and the run that resumes once the server is mended
// writes the document a plain run writes, from the checkpoint.
TEST(Resume, ABadAlertHistoryStampIsNotKept) {
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  std::string journal;
  {
    support::SwisService bad(serving(withHistory("2024-01-01T10:00:00")));
    auto r = support::tarnwick(resumeArgs(bad, out), withEnv(bad.env()));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("invalid alert history timestamp: ")) << r.err;
    journal = support::readFile(cp);
  }
  std::vector<std::string> history;
  for (const auto& st : recordedStatements(journal)) {
    if (st.find("FROM Orion.AlertHistory ") != std::string::npos)
      history.push_back(st.substr(st.find("WITH ROWS ")));
  }
  EXPECT_EQ(history, (std::vector<std::string>{"WITH ROWS 1 TO 500", "WITH ROWS 1001 TO 1500"}));

  support::SwisService mended(serving(withHistory("2030-01-01T00:00:00Z")));
  writeOwnOnly(cp, forPort(journal, mended.port()));
  auto plain = support::tarnwick(
      {"extract", "--host", mended.host(), "--out", dir.file("plain.json")}, withEnv(mended.env()));
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto r = support::tarnwick(resumeArgs(mended, out), withEnv(mended.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string doc = support::readFile(out);
  EXPECT_EQ(withoutInstant(doc), withoutInstant(support::readFile(dir.file("plain.json"))));
  const std::string instant = recordedInstant(journal);
  EXPECT_NE(doc.find("\"extracted_at\": \"" + instant + "\""), std::string::npos) << instant;
  EXPECT_FALSE(support::exists(cp));
}

struct JournalCase {
  std::string name;
  std::vector<std::string> bodies;  // of the node pages recorded, from row 1 on
  std::string why;                  // inside "cannot be resumed (...)"
};

class UnusableJournal : public testing::TestWithParam<JournalCase> {};

std::string resultsOf(const std::string& rows) {
  return R"({"results":)" + rows + "}";
}

std::string nodeBody(int from, int count) {
  return resultsOf(nodes(range(from, from + count - 1)));
}

// A checkpoint whose pages no run can use (edited, or made by another build)
// is refused with one line that names it and says to remove it; nothing is
// sent, and the file is left as it was.
TEST_P(UnusableJournal, IsRefusedWithOneLineNamingIt) {
  const auto& c = GetParam();
  support::SwisService svc(serving(estateOf(nodes(range(1, 1100)))));
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  std::string journal = journalFor(svc);
  for (size_t i = 0; i < c.bodies.size(); ++i)
    journal += recordOf('P', nodePage(1 + 500 * int(i)), c.bodies[i]);
  writeOwnOnly(cp, journal);
  auto env = svc.env();
  env["TARNWICK_TEST_ENTITY_ROWS"] = "2000";
  auto r = support::tarnwick(resumeArgs(svc, out), withEnv(env));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "checkpoint " + cp + " cannot be resumed (" + c.why + "): remove it to start again\n");
  EXPECT_TRUE(svc.queries().empty());
  EXPECT_EQ(support::readFile(cp), journal);
  EXPECT_FALSE(support::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Resume, UnusableJournal,
    testing::Values(
        JournalCase{"MoreRowsThanTheCeiling",
                    {nodeBody(1, 500), nodeBody(501, 500), nodeBody(1001, 500), nodeBody(1501, 500),
                     nodeBody(2001, 500)},
                    "nodes: SWIS server sent more than 2000 rows of Orion.Nodes, more than any "
                    "Orion estate holds: stopped reading"},
        JournalCase{"MoreRowsThanAPage",
                    {nodeBody(1, 501)},
                    "nodes: SWIS server ignored the row window for Orion.Nodes: WITH ROWS 1 TO "
                    "500 returned 501 rows"},
        JournalCase{"ThePageBeforeAgain",
                    {nodeBody(1, 500), nodeBody(1, 500)},
                    "nodes: SWIS server ignored the row window for Orion.Nodes: WITH ROWS 501 TO "
                    "1000 returned the rows of WITH ROWS 1 TO 500"},
        JournalCase{"AnUnfitRow",
                    {nodeBody(1, 500), resultsOf(R"([{"NodeID":"unfit"}])")},
                    "nodes: decode Orion.Nodes row: json: cannot unmarshal string into integer "
                    "(field id)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
