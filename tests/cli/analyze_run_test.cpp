// The analyze command end to end: files, modes, and how a refused input ends the
// run. What the assessment says of a document is tested in process in tests/analyze.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run.hpp"

using support::tarnwick;
using support::TempDir;

namespace {

const std::string kSample = std::string(SOURCE_DIR) + "/samples/estate-document.json";
const std::string kGolden = std::string(SOURCE_DIR) + "/tests/analyze/golden/";

// A document of schema 1.0 with the given members after schema_version.
std::string doc(const std::string& members) {
  return "{\"schema_version\": \"1.0\"" + (members.empty() ? std::string() : ", " + members) + "}";
}

// Runs analyze on `document` written to a file, with --out <tmp>/out.
support::RunResult analyze(const TempDir& tmp, const std::string& document) {
  support::writeFile(tmp.file("estate.json"), document);
  return tarnwick({"analyze", "--in", tmp.file("estate.json"), "--out", tmp.file("out")});
}

// A refused document: the one error line and status 1, and no output directory.
TEST(AnalyzeCommand, RefusedDocumentsGiveOneLineAndNoOutput) {
  struct Case {
    std::string document;
    std::string error;  // the whole line, or its start when it ends in ": "
  } cases[] = {
      {R"({"schema_version": "0.9"})", R"(unsupported schema_version "0.9" (expected 1.0))"},
      {R"({"schema_version": "1.0\n\"x\"\u0007\u00a0é"})",
       "unsupported schema_version \"1.0\\n\\\"x\\\"\\a\\u00a0\xc3\xa9\" (expected 1.0)"},
      {"", "invalid estate JSON: "},
      {doc("\"x\": " + std::string(100000, '[') + std::string(100000, ']')),
       "invalid estate JSON: "},
      {doc("\"nodes\": [{\"caption\": \"a\xff\xfe\"}]"), "invalid estate JSON: "},
      {doc(R"("nodes": [{"id": "7"}])"), "invalid estate JSON: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir tmp;
    auto r = analyze(tmp, c.document);
    EXPECT_EQ(r.status, 1);
    if (c.error.ends_with(": ")) {
      EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    } else {
      EXPECT_EQ(r.err, c.error + "\n");
    }
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(support::exists(tmp.file("out")));
  }
}

TEST(AnalyzeCommand, SampleMatchesReviewedReportAndGaps) {
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.md")),
            support::readFile(kGolden + "estate-report.md"));
  EXPECT_EQ(support::readFile(tmp.file("out/gaps.json")), support::readFile(kGolden + "gaps.json"));
}

TEST(AnalyzeCommand, TwoRunsGiveIdenticalFilesAndReplaceOldOnes) {
  TempDir tmp;
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("a")}).status, 0);
  // A second run over existing, longer files replaces them entirely.
  support::writeFile(tmp.file("b-stale"), std::string(100000, 'x'));
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("b")}).status, 0);
  support::writeFile(tmp.file("b/estate-report.md"), std::string(100000, 'x'));
  support::writeFile(tmp.file("b/gaps.json"), std::string(100000, 'x'));
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("b")}).status, 0);
  for (const char* f : {"/estate-report.md", "/gaps.json"}) {
    EXPECT_EQ(support::readFile(tmp.file("a") + f), support::readFile(tmp.file("b") + f)) << f;
  }
}

TEST(AnalyzeCommand, CreatesMissingDirectoriesAndLeavesNoTemporaryFiles) {
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("x/y/z")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(support::exists(tmp.file("x/y/z/estate-report.md")));
  // Nothing else is left in the directory (no temporary files).
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.file("x/y/z")))
    entries += e.is_regular_file();
  EXPECT_EQ(entries, 2);
}

TEST(AnalyzeCommand, CreatesMissingDirectoriesPrivateAndFilesOwnerOnly) {
  if (support::windowsTarget()) GTEST_SKIP() << "Windows has no POSIX permission bits";
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("x/y/z")});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* d : {"x", "x/y", "x/y/z"}) EXPECT_EQ(support::mode(tmp.file(d)), 0700) << d;
  EXPECT_EQ(support::mode(tmp.file("x/y/z/estate-report.md")), 0600);
  EXPECT_EQ(support::mode(tmp.file("x/y/z/gaps.json")), 0600);
}

// Paths are used as the bytes given (UTF-8), on Windows as on Linux.
TEST(AnalyzeCommand, NonAsciiPathsAreKept) {
  TempDir tmp;
  const std::string in = tmp.file("\xc3\xa9tat.json");
  const std::string out = tmp.file("Berichte-\xc3\x9c-\xe2\x82\xac");
  support::writeFile(in, support::readFile(kSample));
  auto r = tarnwick({"analyze", "--in", in, "--out", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::readFile(out + "/gaps.json"), support::readFile(kGolden + "gaps.json"));
  auto missing = tarnwick({"analyze", "--in", tmp.file("\xe2\x82\xac.json"), "--out", out});
  EXPECT_EQ(missing.err,
            "read estate: open " + tmp.file("\xe2\x82\xac.json") + ": no such file or directory\n");
}

TEST(AnalyzeCommand, ExistingDirectoryIsAcceptedUnchanged) {
  TempDir tmp;
  std::filesystem::create_directory(tmp.file("out"));
  std::filesystem::permissions(tmp.file("out"), std::filesystem::perms(0755));
  support::writeFile(tmp.file("out/keep.txt"), "keep");
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::mode(tmp.file("out")), 0755);
  EXPECT_EQ(support::readFile(tmp.file("out/keep.txt")), "keep");
}

TEST(AnalyzeCommand, DefaultsReadEstateJsonAndWriteReportDirectory) {
  TempDir tmp;
  support::writeFile(tmp.file("estate.json"), support::readFile(kSample));
  support::RunOptions opts;
  opts.cwd = tmp.path();
  auto r = tarnwick({"analyze"}, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::readFile(tmp.file("report/estate-report.md")),
            support::readFile(kGolden + "estate-report.md"));
  EXPECT_EQ(support::readFile(tmp.file("report/gaps.json")),
            support::readFile(kGolden + "gaps.json"));
}

TEST(AnalyzeCommand, MissingInputIsAReadError) {
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", tmp.file("nope.json"), "--out", tmp.file("out")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "read estate: open " + tmp.file("nope.json") + ": no such file or directory\n");
  EXPECT_FALSE(support::exists(tmp.file("out")));
}

TEST(AnalyzeCommand, DirectoryAsInputIsAReadError) {
  TempDir tmp;
  auto r = tarnwick({"analyze", "--in", tmp.path(), "--out", tmp.file("out")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("read estate: ", 0), 0u) << r.err;
  EXPECT_FALSE(support::exists(tmp.file("out")));
}

TEST(AnalyzeCommand, PositionalArgumentsFailBeforeAnythingIsRead) {
  TempDir tmp;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"analyze", "extra", "--in", kSample, "--out", tmp.file("out")},
        std::vector<std::string>{"analyze", "--in", kSample, "--out", tmp.file("out"), "extra"}}) {
    auto r = tarnwick(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.err.find("read estate"), std::string::npos) << r.err;
    EXPECT_FALSE(support::exists(tmp.file("out")));
  }
}

TEST(AnalyzeCommand, OutputThatIsAFileFailsWithThePlatformError) {
  TempDir tmp;
  support::writeFile(tmp.file("taken"), "x");
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("taken")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mkdir " + tmp.file("taken") + ": not a directory\n");
  EXPECT_EQ(support::readFile(tmp.file("taken")), "x");

  r = tarnwick({"analyze", "--in", kSample, "--out", ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mkdir : no such file or directory\n");
}

TEST(AnalyzeCommand, UnwritableDirectoryKeepsTheOldReport) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempDir tmp;
  ASSERT_EQ(tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out")}).status, 0);
  std::string before = support::readFile(tmp.file("out/estate-report.md"));
  std::filesystem::permissions(tmp.file("out"), std::filesystem::perms(0500));
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out")});
  std::filesystem::permissions(tmp.file("out"), std::filesystem::perms(0700));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.md")), before);
}

TEST(AnalyzeCommand, GapsFileThatCannotBeWrittenLeavesTheNewReport) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.file("out/gaps.json"));
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out")});
  EXPECT_EQ(r.status, 1);
  // The path as the program forms it: the directory text, the system's separator, the name.
  EXPECT_EQ(r.err,
            "open " + tmp.file("out") + support::separator() + "gaps.json: is a directory\n");
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.md")),
            support::readFile(kGolden + "estate-report.md"));
}

TEST(AnalyzeCommand, WriteCutShortLeavesThePreviousReportWhole) {
  if (support::windowsTarget())
    GTEST_SKIP() << "a file size limit (ulimit -f) is a POSIX resource limit; under it Wine "
                    "itself is ended by SIGXFSZ";
  // A file size limit of one 512-byte block stops the report write partway.
  TempDir tmp;
  std::filesystem::create_directories(tmp.file("out"));
  const std::string old = "previous report\n";
  support::writeFile(tmp.file("out/estate-report.md"), old);
  auto r =
      support::run("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" analyze --in \"$1\" --out \"$2\"",
                               support::programUnderTest(), kSample, tmp.file("out")});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.md")), old);
  EXPECT_FALSE(support::exists(tmp.file("out/gaps.json")));
  // The write fails as an error (the size limit signal is ignored): one line,
  // status 1, and the temporary file is gone.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "write " + tmp.file("out/estate-report.md") + ": file too large\n");
  EXPECT_EQ(support::listDir(tmp.file("out")), std::set<std::string>{"estate-report.md"});
}

// A report file that is a FIFO receives the report and stays a FIFO; a gaps
// file that is a link to a device is written to the device, and the link stays.
TEST(AnalyzeCommand, SpecialFilesAreWrittenInPlace) {
  if (support::windowsTarget())
    GTEST_SKIP() << "FIFOs and symbolic links to /dev/null are POSIX special files";
  TempDir tmp;
  std::filesystem::create_directories(tmp.file("out"));
  std::string fifo = tmp.file("out/estate-report.md");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", tmp.file("out/gaps.json"));
  support::FifoReader reader(fifo);
  auto r = tarnwick({"analyze", "--in", kSample, "--out", tmp.file("out")});
  std::string report = reader.text();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(report, support::readFile(kGolden + "estate-report.md"));
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp.file("out/gaps.json")));
  EXPECT_EQ(support::listDir(tmp.file("out")),
            (std::set<std::string>{"estate-report.md", "gaps.json"}));
}

// Running out of memory: one line saying so and what was being done, status
// 1, no output written. (Address space limits do not work under ASan.)
TEST(AnalyzeCommand, OutOfMemoryIsOneErrorLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not work with ASan";
#endif
  if (support::windowsTarget())
    GTEST_SKIP() << "an address space limit (ulimit -v) is a POSIX resource limit; Wine needs "
                    "more than it to start";
  TempDir tmp;
  // 80 MB of document, read a record at a time but as much again once decoded;
  // 80 MB of address space leave ~50 MB beyond what the program itself needs.
  std::string nodes;
  for (int i = 0; i < 40000; ++i) {
    nodes += (i > 0 ? ",\n" : "") + std::string(R"({"id": )") + std::to_string(i) +
             R"(, "caption": ")" + std::string(2000, 'c') + "\"}";
  }
  support::writeFile(tmp.file("estate.json"), doc("\"nodes\": [" + nodes + "]"));
  auto r = support::run("/bin/sh",
                        {"-c", "ulimit -v 80000; exec \"$0\" analyze --in \"$1\" --out \"$2\"",
                         support::programUnderTest(), tmp.file("estate.json"), tmp.file("out")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err == "out of memory while reading the estate\n" ||
              r.err == "out of memory while decoding the estate\n")
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(support::exists(tmp.file("out")));
}

// A document of exactly `size` bytes: schema_version, then spaces.
std::string docOfSize(size_t size) {
  std::string d = doc("");
  d.resize(size, ' ');
  return d;
}

// Runs analyze on an input that is not a file on a disk. `source` says which:
// "fifo" and "stdin" give `text` through a FIFO and a pipe on standard input,
// "file" through a regular file, anything else is a path to read (a device).
// `longest` lowers the bound of what is read whole (0: the program's own).
// The run is bounded in time: a program still reading after 60 s is killed.
support::RunResult analyzeFrom(const TempDir& tmp, const std::string& source,
                               const std::string& text, size_t longest,
                               std::vector<std::string> extra = {}) {
  support::RunOptions opts;
  if (longest > 0) opts.env["TARNWICK_TEST_WHOLE_TEXT_BYTES"] = std::to_string(longest);
  const std::string content = tmp.file("content");
  support::writeFile(content, text);
  std::string in = source;
  if (source == "fifo") {
    in = tmp.file("estate.fifo");
    if (::mkfifo(in.c_str(), 0600) != 0) return {};
  } else if (source == "stdin") {
    in = "/dev/stdin";
  } else if (source == "file") {
    in = content;
  }
  std::vector<std::string> args = {"analyze", "--in", in, "--out", tmp.file("out")};
  args.insert(args.end(), extra.begin(), extra.end());
  // The FIFO's writer is a process of its own: a reader that stops early ends
  // it with SIGPIPE, not this test.
  std::unique_ptr<support::Started> writer;
  if (source == "fifo") {
    writer = support::start("/bin/sh", {"-c", "cat \"$1\" > \"$2\"", "sh", content, in});
  }
  // sh -c SCRIPT PROGRAM CONTENT ARGS...; with stdin the content is piped
  // into the program. An address space limit of 4 GiB (far more than these
  // runs need) keeps a program that reads without a bound from taking the
  // machine's memory.
#if defined(__SANITIZE_ADDRESS__)
  std::string script = "f=\"$1\"; shift; ";  // address space limits do not work with ASan
#else
  std::string script = "ulimit -v 4194304; f=\"$1\"; shift; ";
#endif
  script += source == "stdin" ? "cat \"$f\" | \"$0\" \"$@\"" : "exec \"$0\" \"$@\"";
  std::vector<std::string> shArgs = {"-c", script, support::programUnderTest(), content};
  shArgs.insert(shArgs.end(), args.begin(), args.end());
  auto p = support::start("/bin/sh", shArgs, opts);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (p->running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (p->running()) {
    // The shell's children first (the pipe's two ends), then the shell.
    const std::string pid = std::to_string(p->pid());
    std::istringstream children(support::readFile("/proc/" + pid + "/task/" + pid + "/children"));
    for (int child; children >> child;) ::kill(child, SIGKILL);
    ::kill(p->pid(), SIGKILL);
  }
  auto r = p->wait();
  if (writer) {
    // A writer still waiting for a reader (the program never opened the FIFO)
    // is let go.
    int fd = ::open(in.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    writer->wait();
  }
  return r;
}

// Every input that is not a file on a disk (a device, a FIFO, a pipe) gives its
// bytes once and is read whole, up to a bound: the endless bytes of /dev/zero
// or /dev/urandom, or a writer that does not stop, end the run with one line
// as soon as the bound is passed, with nothing written. A document up to the
// bound, and a file on a disk of any length, are read as before. The bound is
// lowered here (the program's own is 4 GiB less one byte).
TEST(AnalyzeCommand, InputReadWholeStopsPastItsBound) {
  if (support::windowsTarget()) GTEST_SKIP() << "devices, FIFOs and sh pipes are POSIX's";
  constexpr size_t kBound = 65536;
  const std::string past =
      "more than 65536 bytes from a pipe or a device, longer than any "
      "estate document read whole may be\n";
  struct Case {
    std::string source;  // as analyzeFrom takes it
    std::string text;
    std::string error;  // after "read estate: PATH: "; empty: the report is written
  } cases[] = {
      {"/dev/zero", "", past},
      {"/dev/urandom", "", past},
      {"fifo", docOfSize(kBound + 1), past},
      {"fifo", docOfSize(4 * kBound), past},
      {"fifo", docOfSize(kBound), ""},
      {"fifo", doc(""), ""},
      {"stdin", docOfSize(kBound + 1), past},
      {"stdin", docOfSize(kBound), ""},
      // A file on a disk is read in pieces whatever its length; read whole
      // (its pieces do not decode) it takes the same bound.
      {"file", docOfSize(4 * kBound), ""},
      {"file", "{\"schema_version\": " + std::string(kBound, '1') + "x}",
       "more than 65536 bytes, longer than any estate document read whole may be\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " of " + std::to_string(c.text.size()) + " bytes");
    TempDir tmp;
    auto r = analyzeFrom(tmp, c.source, c.text, kBound);
    const std::string in = c.source == "fifo"    ? tmp.file("estate.fifo")
                           : c.source == "stdin" ? "/dev/stdin"
                           : c.source == "file"  ? tmp.file("content")
                                                 : c.source;
    if (c.error.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(support::exists(tmp.file("out/estate-report.md")));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "read estate: " + in + ": " + c.error);
      EXPECT_FALSE(support::exists(tmp.file("out")));
    }
    EXPECT_EQ(r.out, "");
  }
}

// With the program's own bound, /dev/zero ends the run with the line once 4 GiB
// are read (a few seconds), not when the memory runs out. An address space
// limit of 8 GiB keeps the run from taking more should the bound ever go.
TEST(AnalyzeCommand, EndlessDeviceStopsAtTheProgramsBound) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not work with ASan";
#endif
  if (support::windowsTarget()) GTEST_SKIP() << "/dev/zero is POSIX's";
  TempDir tmp;
  auto p = support::start(
      "/bin/sh", {"-c", "ulimit -v 8388608; exec \"$0\" analyze --in /dev/zero --out \"$1\"",
                  support::programUnderTest(), tmp.file("out")});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (p->running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool ended = !p->running();
  if (!ended) ::kill(p->pid(), SIGKILL);
  auto r = p->wait();
  EXPECT_TRUE(ended) << "still reading after 120 s";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "read estate: /dev/zero: more than 4294967295 bytes from a pipe or a device, longer "
            "than any estate document read whole may be\n");
  EXPECT_FALSE(support::exists(tmp.file("out")));
}

// A document through a FIFO gives the report the same document gives from a
// file; a rule file that is a device or a FIFO is refused before a byte of it
// is read.
TEST(AnalyzeCommand, FifoGivesTheFilesReportAndRuleFilesMustBeRegular) {
  if (support::windowsTarget()) GTEST_SKIP() << "FIFOs and devices are POSIX's";
  TempDir tmp;
  auto r = analyzeFrom(tmp, "fifo", support::readFile(kSample), 0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::readFile(tmp.file("out/estate-report.md")),
            support::readFile(kGolden + "estate-report.md"));
  EXPECT_EQ(support::readFile(tmp.file("out/gaps.json")), support::readFile(kGolden + "gaps.json"));
  ASSERT_EQ(::mkfifo(tmp.file("rules.fifo").c_str(), 0600), 0);
  for (const std::string& rules : {std::string("/dev/zero"), tmp.file("rules.fifo")}) {
    TempDir run;
    auto z = tarnwick({"analyze", "--in", kSample, "--out", run.file("out"), "--zabbix",
                       "--zabbix-templates", rules});
    EXPECT_EQ(z.status, 1);
    EXPECT_EQ(z.err, "zabbix template rules: " + rules + " is not a regular file\n");
    EXPECT_FALSE(support::exists(run.file("out")));
  }
}

}  // namespace
