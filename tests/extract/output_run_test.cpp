// Where the estate document goes: special targets written in place, targets
// that cannot be written found before the first request, names of any length,
// and runs ended by a size limit, a memory limit or a signal, which leave no
// temporary file and an existing document as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "extract_support.hpp"

namespace {

using extract_test::decode;
using extract_test::Fixture;
using extract_test::rows;
using extract_test::serving;
using extract_test::withEnv;

const std::string kOld = "previous estate, kept until a new one is complete\n";

std::string threeNodes() {
  return Fixture().set("Orion.Nodes", rows(3, R"({"NodeID":%d,"Caption":"node-%d"})")).json();
}

struct stat statOf(const std::string& path, bool follow = true) {
  struct stat st {};
  EXPECT_EQ(follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(ExtractOutput, FifoWithAReaderReceivesTheDocumentAndStaysAFifo) {
  if (support::windowsTarget()) GTEST_SKIP() << "FIFOs are POSIX special files";
  support::SwisService svc(serving(threeNodes()));
  support::TempDir dir;
  std::string fifo = dir.file("estate.pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  support::FifoReader reader(fifo);
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", fifo}, withEnv(svc.env()));
  std::string text = reader.text();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(text.ends_with("\n}\n"));
  EXPECT_EQ(decode(text).Nodes->size(), 3u);
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"estate.pipe"});
}

TEST(ExtractOutput, DevStdoutWritesToStandardOutput) {
  if (support::windowsTarget()) GTEST_SKIP() << "/dev/stdout is a POSIX path";
  support::SwisService svc(serving(threeNodes()));
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", "/dev/stdout"},
                             withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("{\n  \"schema_version\": \"1.0\",\n")) << r.out.substr(0, 100);
  EXPECT_EQ(decode(r.out).Nodes->size(), 3u);
}

// /dev/fd/1 with standard output redirected to a regular file: the document
// goes into that file through the stream, the link is not replaced.
TEST(ExtractOutput, OwnStandardOutputRedirectedToAFile) {
  if (support::windowsTarget()) GTEST_SKIP() << "/dev/fd/1 is a POSIX path";
  support::SwisService svc(serving(threeNodes()));
  support::TempDir dir;
  std::string file = dir.file("redirected.json");
  auto r = support::run("/bin/sh",
                        {"-c", "exec \"$0\" extract --host \"$1\" --out /dev/fd/1 > \"$2\"",
                         support::programUnderTest(), svc.host(), file},
                        withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(decode(support::readFile(file)).Nodes->size(), 3u);
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"redirected.json"});
}

TEST(ExtractOutput, CharacterDeviceStaysADevice) {
  if (support::windowsTarget()) GTEST_SKIP() << "device nodes are POSIX special files";
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  support::TempDir dir;
  std::string dev = dir.file("null");
  ASSERT_EQ(::mknod(dev.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
  int probe = ::open(dev.c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "device nodes cannot be opened here (nodev mount)";
  ::close(probe);
  support::SwisService svc(serving(threeNodes()));
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", dev}, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  struct stat st = statOf(dev);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"null"});
}

// A link to a device is written through to the device; a link to a regular
// file is replaced by the new document and the file it pointed to is left alone.
TEST(ExtractOutput, SymbolicLinks) {
  if (support::windowsTarget()) GTEST_SKIP() << "links to /dev/null are POSIX special files";
  support::SwisService svc(serving(threeNodes()));
  support::TempDir dir;
  std::string toDevice = dir.file("to-null");
  std::filesystem::create_symlink("/dev/null", toDevice);
  auto r =
      support::tarnwick({"extract", "--host", svc.host(), "--out", toDevice}, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(S_ISLNK(statOf(toDevice, false).st_mode));
  EXPECT_TRUE(S_ISCHR(statOf("/dev/null", false).st_mode));

  std::string other = dir.file("other.json");
  std::string link = dir.file("estate.json");
  support::writeFile(other, kOld);
  std::filesystem::create_symlink(other, link);
  r = support::tarnwick({"extract", "--host", svc.host(), "--out", link}, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(S_ISREG(statOf(link, false).st_mode));
  EXPECT_EQ(decode(support::readFile(link)).Nodes->size(), 3u);
  EXPECT_EQ(support::readFile(other), kOld);
}

// A target that cannot be written fails at once: one line, status 1, no
// request sent, nothing left in the folder. The line names the folder when the
// folder is the obstacle and the target when the target is.
TEST(ExtractOutput, UnwritableTargetsFailBeforeAnyRequest) {
  support::SwisService svc(serving(threeNodes()));
  support::TempDir dir;
  support::writeFile(dir.file("plain"), "x");
  std::filesystem::create_directory(dir.file("sub"));
  std::string tooLong = dir.file(std::string(256, 'n'));
  struct Case {
    std::string name, out, want;
  } cases[] = {
      {"missing folder", dir.file("missing/estate.json"),
       "open " + dir.file("missing") + ": no such file or directory"},
      {"file as folder", dir.file("plain/estate.json"),
       "open " + dir.file("plain") + ": not a directory"},
      {"folder as target", dir.file("sub"), "open " + dir.file("sub") + ": is a directory"},
      {"name ending in a slash", dir.file("sub/"), "open " + dir.file("sub/") + ": is a directory"},
      {"name too long", tooLong, "open " + tooLong + ": file name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svc.clearLog();
    auto r =
        support::tarnwick({"extract", "--host", svc.host(), "--out", c.out}, withEnv(svc.env()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "create estate file: " + c.want + "\n");
    EXPECT_TRUE(svc.queries().empty());
    EXPECT_EQ(support::listDir(dir.path()), (std::set<std::string>{"plain", "sub"}));
    EXPECT_TRUE(support::listDir(dir.file("sub")).empty());
  }
}

TEST(ExtractOutput, ReadOnlyFolderFailsBeforeAnyRequest) {
  if (support::windowsTarget()) GTEST_SKIP() << "Windows has no POSIX permission bits";
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  support::SwisService svc(serving(threeNodes()));
  support::TempDir dir;
  std::filesystem::create_directory(dir.file("ro"));
  support::writeFile(dir.file("ro/estate.json"), kOld);
  std::filesystem::permissions(dir.file("ro"), std::filesystem::perms(0500));
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", dir.file("ro/estate.json")},
                             withEnv(svc.env()));
  std::filesystem::permissions(dir.file("ro"), std::filesystem::perms(0700));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "create estate file: open " + dir.file("ro") + ": permission denied\n");
  EXPECT_TRUE(svc.queries().empty());
  EXPECT_EQ(support::readFile(dir.file("ro/estate.json")), kOld);
}

// The temporary name is short and fixed in length, so the longest name the
// folder allows works as a target, and an existing file of that name is replaced.
TEST(ExtractOutput, LongestFileNameWorks) {
  support::SwisService svc(serving(threeNodes()));
  support::TempDir dir;
  std::string name(255, 'e');
  support::writeFile(dir.file(name), kOld);
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", dir.file(name)},
                             withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(decode(support::readFile(dir.file(name))).Nodes->size(), 3u);
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{name});
  if (support::windowsTarget())
    GTEST_SKIP() << "the rest checks the mode: Windows has no POSIX permission bits";
  EXPECT_EQ(support::mode(dir.file(name)), 0600);
}

// On Windows a device name such as NUL names the device in every folder: the
// document goes to the device, and nothing is created in the folder.
TEST(ExtractOutput, WindowsDeviceNameIsWrittenInPlace) {
  if (!support::windowsTarget()) GTEST_SKIP() << "device names in every folder are Windows's";
  support::SwisService svc(serving(threeNodes()));
  support::TempDir dir;
  for (const char* name : {"NUL", "nul.json"}) {
    SCOPED_TRACE(name);
    auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", dir.file(name)},
                               withEnv(svc.env()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(support::listDir(dir.path()).empty());
  }
}

// A write past the file size limit is an error like any other (SIGXFSZ is
// ignored): one line, status 1, the temporary file removed, the old file kept.
TEST(ExtractOutput, FileSizeLimitIsOneErrorLine) {
  if (support::windowsTarget())
    GTEST_SKIP() << "a file size limit (ulimit -f) is a POSIX resource limit; under it Wine "
                    "itself is ended by SIGXFSZ";
  support::SwisService svc(serving(
      Fixture().set("Orion.Nodes", rows(50, R"({"NodeID":%d,"Caption":"node-%d"})")).json()));
  support::TempDir dir;
  std::string out = dir.file("estate.json");
  support::writeFile(out, kOld);
  support::RunOptions opts = withEnv(svc.env());
  auto r = support::run("/bin/sh",
                        {"-c", "ulimit -f 1; exec \"$0\" extract --host \"$1\" --out \"$2\"",
                         support::programUnderTest(), svc.host(), out},
                        opts);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "write " + out + ": file too large\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(support::readFile(out), kOld);
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"estate.json"});
}

// Address space limits do not work under AddressSanitizer or ThreadSanitizer,
// which reserve terabytes of shadow memory at start.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerShadow = true;
#else
constexpr bool kSanitizerShadow = false;
#endif

// Running out of memory while reading the estate: one line naming what was
// being done, status 1, the old document as it was and no temporary file.
TEST(ExtractOutput, OutOfMemoryIsOneErrorLine) {
  if (kSanitizerShadow) GTEST_SKIP() << "address space limits do not work under a sanitizer";
  if (support::windowsTarget())
    GTEST_SKIP() << "an address space limit (ulimit -v) is a POSIX resource limit; Wine needs "
                    "more than it to start";
  // One page of 500 nodes with 20 kB captions: 10 MB of response, far more
  // than 80 MB of address space once parsed; the program itself needs ~30 MB.
  support::SwisService svc(
      serving(Fixture()
                  .set("Orion.Nodes",
                       rows(500, R"({"NodeID":%d,"Caption":")" + std::string(20000, 'c') + "\"}"))
                  .json()));
  support::TempDir dir;
  std::string out = dir.file("estate.json");
  support::writeFile(out, kOld);
  auto r = support::run("/bin/sh",
                        {"-c", "ulimit -v 80000; exec \"$0\" extract --host \"$1\" --out \"$2\"",
                         support::programUnderTest(), svc.host(), out},
                        withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "out of memory while extracting the estate\n");
  EXPECT_EQ(support::readFile(out), kOld);
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"estate.json"});
}

// The same run under a range of address space limits, plain and redacted:
// each ends either with the document in place and nothing on standard error,
// or with one "out of memory while ..." line, status 1 and no file at all (no
// abort, no temporary file). Success holds from some limit up: once a run
// succeeds under a limit, it succeeds under every larger one.
TEST(ExtractOutput, MemoryLimitSweep) {
  if (kSanitizerShadow) GTEST_SKIP() << "address space limits do not work under a sanitizer";
  if (support::windowsTarget())
    GTEST_SKIP() << "an address space limit (ulimit -v) is a POSIX resource limit";
  Fixture f;
  f.set("Orion.Nodes", rows(6000, R"({"NodeID":%d,"Caption":"node-%d-)" + std::string(300, 'c') +
                                      R"(","IPAddress":"10.0.0.1","Vendor":"Cisco","Status":1})"));
  f.set(
      "Orion.NPM.Interfaces",
      rows(12000, R"({"InterfaceID":%d,"NodeID":1,"IfName":"Gi0/%d","MAC":"00:11:22:33:44:55"})"));
  f.set("Orion.AlertConfigurations",
        rows(600, R"({"AlertID":%d,"Name":"alert %d","Trigger":"<ArrayOfAlertConditionShelve>)"
                  R"(<AlertConditionShelve><Value>sw-%d</Value></AlertConditionShelve>)"
                  R"(</ArrayOfAlertConditionShelve>"})"));
  support::SwisService svc(serving(f.json()));
  // Plain, redacted, and both again with a checkpoint (--resume, which adds
  // the checkpoint's writing thread and its buffers).
  for (std::string flags : {"", " --redact", " --resume", " --redact --resume"}) {
    bool succeeded = false;
    for (int mb : {80, 110, 150, 160, 170, 180, 200, 220, 280, 400, 700}) {
      SCOPED_TRACE((flags.empty() ? std::string("plain") : flags) + ", " + std::to_string(mb) +
                   " MB");
      support::TempDir dir;
      std::string out = dir.file("estate.json");
      std::string command = "ulimit -v " + std::to_string(mb * 1000) +
                            "; exec \"$0\" extract --host \"$1\" --out \"$2\"" + flags;
      auto r =
          support::run("/bin/sh", {"-c", command, support::programUnderTest(), svc.host(), out},
                       withEnv(svc.env()));
      if (r.status == 0) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(decode(support::readFile(out)).Nodes->size(), 6000u);
        succeeded = true;
        continue;
      }
      EXPECT_FALSE(succeeded) << "failed under a larger limit than one that succeeded: " << r.err;
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_TRUE(r.err.starts_with("out of memory while ")) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      // Nothing left but, with --resume, the checkpoint for the next run.
      auto left = support::listDir(dir.path());
      left.erase("estate.json.checkpoint");
      EXPECT_TRUE(left.empty());
      if (flags.find("--resume") == std::string::npos) {
        EXPECT_FALSE(support::exists(dir.file("estate.json.checkpoint")));
      }
    }
    EXPECT_TRUE(succeeded) << "no limit was enough";
  }
}

// Starts an extraction that waits for its node query, interrupts it with
// `sig` once the temporary file exists, and checks what is left: the old
// document as it was, no temporary file, nothing on either output.
void interruptRun(support::SwisService& svc, int sig, int status) {
  support::TempDir dir;
  std::string out = dir.file("estate.json");
  support::writeFile(out, kOld);
  auto run =
      support::startTarnwick({"extract", "--host", svc.host(), "--out", out}, withEnv(svc.env()));
  // The temporary file appears before the first request.
  while (support::listDir(dir.path()).size() < 2 && run->running())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(support::listDir(dir.path()).size(), 2u) << "the run ended early: " << run->wait().err;
  ASSERT_EQ(::kill(run->pid(), sig), 0);
  auto r = run->wait();
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"estate.json"});
  EXPECT_EQ(support::readFile(out), kOld);
}

// The node query is answered only after a long pause, so the run is surely
// still reading when the interruption comes.
support::SwisServiceOptions slowNodes() {
  return serving(threeNodes(), R"({"rules":[{"entity":"Orion.Nodes","action":"delay:60000"}]})");
}

// An interrupted extraction removes its temporary file and ends as the signal
// would: status 128 + the signal number, nothing written on either output.
TEST(ExtractInterrupt, SignalsRemoveTheTemporaryFile) {
  if (support::windowsTarget())
    GTEST_SKIP() << "POSIX signals; Windows stops a program by console control events "
                    "(ExtractInterrupt.CtrlCRemovesTheTemporaryFile)";
  support::SwisService svc(slowNodes());
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    interruptRun(svc, sig, 128 + sig);
  }
}

// On Windows, Ctrl-C does the same; the program ends with the status Ctrl-C
// gives, STATUS_CONTROL_C_EXIT (0xC000013A), of which Linux sees the low byte.
// Wine hands SIGINT to the program as Ctrl-C.
TEST(ExtractInterrupt, CtrlCRemovesTheTemporaryFile) {
  if (!support::windowsTarget()) GTEST_SKIP() << "Ctrl-C as a console event is Windows's";
  support::SwisService svc(slowNodes());
  interruptRun(svc, SIGINT, 0xC000013A & 0xff);
}

}  // namespace
