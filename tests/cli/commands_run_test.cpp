#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/run.hpp"

using support::tarnwick;

namespace {

TEST(Commands, VersionFlagPrintsVersionLine) {
  for (const char* flag : {"-v", "--version"}) {
    auto r = tarnwick({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.out, "tarnwick version pilot\n") << flag;
    EXPECT_EQ(r.err, "") << flag;
  }
}

// extract may start itself again with an allocator setting added (the other
// commands never do); whatever the user set there already, each command runs
// once and to the end.
TEST(Commands, RunsOnceWhateverTheAllocatorSettings) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // standard output; the error, when status is 1, is one line
  } commands[] = {
      {{"--version"}, 0, "tarnwick version pilot\n"},
      {{"extract", "extra"}, 1, ""},  // started again, then refused
      {{"analyze", "extra"}, 1, ""},
  };
  for (const char* tunables :
       {"", "glibc.malloc.arena_max=2", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=1",
        "not.a.tunable=3:glibc.malloc.top_pad=0"}) {
    support::RunOptions opts;
    if (*tunables != '\0') {
      opts.env["GLIBC_TUNABLES"] = tunables;
    } else {
      opts.unset.push_back("GLIBC_TUNABLES");
    }
    for (const auto& c : commands) {
      const std::string label = std::string(tunables) + " " + c.args[0];
      auto r = tarnwick(c.args, opts);
      EXPECT_EQ(r.status, c.status) << label;
      EXPECT_EQ(r.out, c.out) << label;
      if (c.status == 0) {
        EXPECT_EQ(r.err, "") << label;
      } else {
        ASSERT_FALSE(r.err.empty()) << label;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << label << ": " << r.err;
      }
    }
  }
}

// A server on 127.0.0.1 that takes connections and never answers: a program
// that connects to it has got past its start (and any second start).
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() {
    if (peer_ >= 0) ::close(peer_);
    if (fd_ >= 0) ::close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool listening() const { return port_ != 0; }
  std::string host() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Waits up to 20 s for `p` to connect, while it runs; true when it did.
  bool connected(support::Started& p) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (peer_ < 0 && p.running() && std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, 5) == 1) peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    return peer_ >= 0;
  }

 private:
  int fd_ = -1, peer_ = -1;
  int port_ = 0;
};

// The arguments and environment of an extraction from `server` that writes
// nowhere: it waits for the server's first answer.
std::vector<std::string> extractFrom(const SilentServer& server, support::RunOptions& opts) {
  opts.env["ORION_USER"] = "reader";
  opts.env["ORION_PASSWORD"] = "Pw-0f-the-reader";
  return {"extract", "--host", server.host(), "--out", "/dev/null"};
}

// True when a mapping of the heap in /proc/<pid>/smaps asks for large pages.
bool heapAsksForLargePages(const std::string& smaps) {
  bool inHeap = false;
  size_t at = 0;
  while (at < smaps.size()) {
    size_t end = smaps.find('\n', at);
    if (end == std::string::npos) end = smaps.size();
    const std::string line = smaps.substr(at, end - at);
    at = end + 1;
    if (line.find(" [heap]") != std::string::npos) {
      inHeap = true;
    } else if (line.starts_with("VmFlags:")) {
      if (inHeap && line.find(" hg") != std::string::npos) return true;
      inHeap = false;
    }
  }
  return false;
}

// extract starts itself again with large pages for its heap where the system
// gives them on request, whatever else the user set for the allocator, and
// leaves the heap alone where the user chose for it; analyze leaves it alone
// always. Seen in /proc while extract waits for a server that never answers,
// and while analyze waits for its input on a FIFO, which each reaches only once
// it has started again.
TEST(Commands, HeapTakesLargePagesUnlessTheUserChose) {
  if (support::windowsTarget()) GTEST_SKIP() << "glibc's allocator settings are Linux's";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator takes the place of glibc's";
#endif
  std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(thp, modes);
  const bool onRequest = modes.find("[madvise]") != std::string::npos;
  struct Case {
    std::string command;
    std::string set;  // by the user; empty: not in the environment
    bool large;       // where the system gives large pages on request
  } cases[] = {
      {"extract", "", true},
      {"extract", "glibc.malloc.top_pad=65536", true},
      {"extract", "glibc.malloc.arena_max=4", true},
      {"extract", "glibc.malloc.hugetlb_x=1", true},
      {"extract", "glibc.malloc.hugetlb=0", false},
      {"extract", "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=0", false},
      {"analyze", "", false},
      {"analyze", "glibc.malloc.arena_max=4", false},
      {"analyze", "glibc.malloc.hugetlb=0", false},
  };
  for (const auto& c : cases) {
    const std::string label = c.command + " " + c.set;
    support::TempDir tmp;
    support::RunOptions opts;
    if (c.set.empty()) {
      opts.unset.push_back("GLIBC_TUNABLES");
    } else {
      opts.env["GLIBC_TUNABLES"] = c.set;
    }
    std::string smaps;
    if (c.command == "extract") {
      SilentServer server;
      ASSERT_TRUE(server.listening());
      auto p = support::startTarnwick(extractFrom(server, opts), opts);
      const bool connected = server.connected(*p);
      if (connected) smaps = support::readFile("/proc/" + std::to_string(p->pid()) + "/smaps");
      ::kill(p->pid(), SIGKILL);
      auto r = p->wait();
      ASSERT_TRUE(connected) << label << ": the program never connected: " << r.err;
    } else {
      const std::string fifo = tmp.file("estate.json");
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      auto p = support::startTarnwick({"analyze", "--in", fifo, "--out", tmp.file("out")}, opts);
      int fd = -1;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (fd < 0 && p->running() && std::chrono::steady_clock::now() < deadline) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until it reads
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_GE(fd, 0) << label << ": the program never opened its input";
      smaps = support::readFile("/proc/" + std::to_string(p->pid()) + "/smaps");
      ::close(fd);
      auto r = p->wait();
      EXPECT_EQ(r.status, 1) << r.err;  // an empty document
    }
    EXPECT_EQ(heapAsksForLargePages(smaps), onRequest && c.large) << label;
  }
}

// A copy of the program under test named `name` in `dir`, which every user may
// enter (mode 0755), made privileged by `privilege` (a shell command run with
// the copy's path as $1; empty: none). Empty when the copy could not be made.
std::string privilegedCopy(const support::TempDir& dir, const std::string& name,
                           const std::string& privilege) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::permissions(dir.path(), fs::perms(0755), fs::perm_options::replace, ec);
  const std::string copy = dir.file(name);
  if (ec || !fs::copy_file(support::programUnderTest(), copy, ec) || ec) return "";
  fs::permissions(copy, fs::perms(0755), fs::perm_options::replace, ec);
  if (ec) return "";
  if (!privilege.empty() && support::run("/bin/sh", {"-c", privilege, "sh", copy}).status != 0)
    return "";
  return copy;
}

// Another user for a privileged copy to run as: setpriv's arguments before the
// program.
const std::vector<std::string> kAsAnotherUser = {"--reuid", "1001", "--regid", "1001",
                                                 "--clear-groups"};

// Where the privileged copies can be made and run as another user: as root,
// with setcap and setpriv at hand. Empty when they can; else why not.
std::string privilegedCopiesUnavailable() {
  if (support::windowsTarget()) return "setuid and file capabilities are Linux's";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return "a sanitizer's runtime does not run in a privileged process (LeakSanitizer cannot "
         "watch it)";
#endif
  if (::geteuid() != 0) return "making a setuid or setcap copy needs root";
  if (support::run("/bin/sh", {"-c", "command -v setcap && command -v setpriv"}).status != 0)
    return "setcap or setpriv is not installed (packages libcap2-bin, util-linux)";
  return "";
}

// Waits up to `seconds` for `p` to end; kills it when it has not. True when it
// ended by itself.
bool endsWithin(support::Started& p, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (p.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!p.running()) return true;
  ::kill(p.pid(), SIGKILL);
  return false;
}

// A copy that runs privileged (setuid, setgid, a file capability), started by
// another user, is a secure-execution process: the C library takes the
// allocator settings out of its environment. It starts once and answers.
TEST(Commands, PrivilegedCopyStartsOnce) {
  if (auto why = privilegedCopiesUnavailable(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    std::string privilege;  // run on the copy ($1)
  } cases[] = {
      {"setcap cap_net_bind_service+ep \"$1\""},
      {"chown 0:0 \"$1\" && chmod 4755 \"$1\""},
      {"chown 0:0 \"$1\" && chmod 2755 \"$1\""},
  };
  for (const auto& c : cases) {
    support::TempDir dir;
    const std::string copy = privilegedCopy(dir, "tarnwick", c.privilege);
    ASSERT_FALSE(copy.empty()) << c.privilege;
    // extract is the command that would start again elsewhere.
    for (const char* flag : {"--version", "--help", "extract"}) {
      std::vector<std::string> args = kAsAnotherUser;
      args.push_back(copy);
      args.push_back(flag);
      if (std::string_view(flag) == "extract") args.push_back("extra");
      auto p = support::start("/usr/bin/setpriv", args);
      const bool ended = endsWithin(*p, 20);
      auto r = p->wait();
      EXPECT_TRUE(ended) << c.privilege << " " << flag << ": still running after 20 s";
      if (std::string_view(flag) == "extract") {
        EXPECT_EQ(r.status, 1) << c.privilege << " " << flag << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.privilege;
        EXPECT_NE(r.err.find("extra"), std::string::npos) << c.privilege << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.privilege << ": " << r.err;
        continue;
      }
      EXPECT_EQ(r.status, 0) << c.privilege << " " << flag << ": " << r.err;
      EXPECT_EQ(r.err, "") << c.privilege << " " << flag;
      if (std::string_view(flag) == "--version") {
        EXPECT_EQ(r.out, "tarnwick version pilot\n") << c.privilege;
      } else {
        EXPECT_NE(r.out.find("Inspect a monitoring estate"), std::string::npos) << c.privilege;
      }
    }
  }
}

// Started again or not, privileged or not, the running program keeps the name
// of the file it was started as (what ps, top, pidof and pkill look for), cut
// to the system's 15 bytes; a mark in the environment from outside changes
// nothing. Seen while extract (the command that starts again) waits for a
// server that never answers, which it reaches only once it has started again.
TEST(Commands, KeepsItsNameWhenStartedAgain) {
  if (support::windowsTarget()) GTEST_SKIP() << "process names are the system's";
  const std::string privileged = privilegedCopiesUnavailable();
  struct Case {
    std::string name;       // of the copy
    std::string privilege;  // run on the copy ($1); empty: none
    std::string mark;       // set in the environment by the user; empty: none
    std::string expect;     // the running program's name
  } cases[] = {
      {"tarnwick", "", "", "tarnwick"},
      {"tw-renamed", "", "", "tw-renamed"},
      {"tarnwick-of-the-site", "", "", "tarnwick-of-the"},
      {"tarnwick", "", "impostor", "tarnwick"},
      {"tarnwick", "setcap cap_net_bind_service+ep \"$1\"", "", "tarnwick"},
      {"tarnwick", "chown 0:0 \"$1\" && chmod 4755 \"$1\"", "", "tarnwick"},
  };
  for (const auto& c : cases) {
    const std::string label = c.name + " " + c.privilege + " " + c.mark;
    if (!c.privilege.empty() && !privileged.empty()) {
      std::printf("skipped %s: %s\n", label.c_str(), privileged.c_str());
      continue;
    }
    support::TempDir dir;
    const std::string copy = privilegedCopy(dir, c.name, c.privilege);
    ASSERT_FALSE(copy.empty()) << label;
    SilentServer server;
    ASSERT_TRUE(server.listening());
    support::RunOptions opts;
    if (!c.mark.empty()) opts.env["TARNWICK_STARTED_AGAIN_AS"] = c.mark;
    const std::vector<std::string> run = extractFrom(server, opts);
    std::unique_ptr<support::Started> p;
    if (c.privilege.empty()) {
      p = support::start(copy, run, opts);
    } else {
      std::vector<std::string> args = kAsAnotherUser;
      args.push_back(copy);
      args.insert(args.end(), run.begin(), run.end());
      p = support::start("/usr/bin/setpriv", args, opts);
    }
    const bool connected = server.connected(*p);
    const std::string pid = std::to_string(p->pid());
    std::string comm;
    support::RunResult ps;
    if (connected) {
      comm = support::readFile("/proc/" + pid + "/comm");
      ps = support::run("/bin/sh", {"-c", "ps -o comm= -p \"$1\"", "sh", pid});
    }
    ::kill(p->pid(), SIGKILL);
    auto r = p->wait();
    ASSERT_TRUE(connected) << label << ": the program never connected: " << r.err;
    EXPECT_EQ(comm, c.expect + "\n") << label;
    EXPECT_EQ(ps.out, c.expect + "\n") << label;
  }
}

TEST(Commands, NoArgumentsShowsRootHelpInCommandOrder) {
  auto r = tarnwick({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto doctor = r.out.find("doctor");
  auto extract = r.out.find("extract");
  auto analyze = r.out.find("analyze");
  auto push = r.out.find("\n  push ");
  auto compile = r.out.find("compile");
  ASSERT_NE(doctor, std::string::npos);
  EXPECT_LT(doctor, extract);
  EXPECT_LT(extract, analyze);
  EXPECT_LT(analyze, push);
  EXPECT_LT(push, compile);
  EXPECT_NE(r.out.find("Inspect a monitoring estate"), std::string::npos);
}

TEST(Commands, HelpFormsGoToStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string expect;
  } cases[] = {
      {{"--help"}, "Inspect a monitoring estate"},
      {{"help"}, "Inspect a monitoring estate"},
      {{"help", "analyze"}, "input estate JSON"},
      {{"help", "extract"}, "replace sensitive identifiers before sharing"},
      {{"doctor", "--help"}, "skip TLS certificate verification"},
      {{"extract", "--help"}, "SWIS port (default 17774)"},
      {{"doctor", "--help"}, "PEM file of CA certificates to trust instead of the system store"},
      {{"extract", "--help"}, "--ca-file"},
      {{"doctor", "--help"}, "sha256//BASE64"},
      {{"extract", "--help"}, "trust the server's public key"},
      {{"analyze", "--help"}, "report directory"},
  };
  for (const auto& c : cases) {
    auto r = tarnwick(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.args[0] << ": " << r.out;
  }
}

TEST(Commands, CompileIsUnavailableWithStatusTwo) {
  for (auto args :
       {std::vector<std::string>{"compile"}, std::vector<std::string>{"compile", "a", "b"}}) {
    auto r = tarnwick(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "not available yet (pilot phase)\n");
    EXPECT_EQ(r.out, "");
  }
}

// Every parse failure: one line on standard error, nothing on standard output,
// no usage text, status 1.
TEST(Commands, ParseFailuresAreOneLineAndStatusOne) {
  std::vector<std::vector<std::string>> cases = {
      {"compile", "--foo"},        {"doctor", "extra"},       {"extract", "extra"},
      {"analyze", "extra"},        {"nosuchcommand"},         {"doctor", "--nosuchflag"},
      {"doctor", "--port", "abc"}, {"analyze", "--in"},       {"--nosuchflag"},
      {"extract", "-o", "x.json"}, {"help", "nosuchcommand"}, {"completion", "tcsh"},
  };
  for (const auto& args : cases) {
    auto r = tarnwick(args);
    std::string name = args[0] + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "") << name;
    ASSERT_FALSE(r.err.empty()) << name;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << ": " << r.err;
    EXPECT_EQ(r.err.find("Usage"), std::string::npos) << name;
  }
}

TEST(Commands, CompletionScriptsNameEveryCommand) {
  for (const char* shell : {"bash", "zsh", "fish"}) {
    auto r = tarnwick({"completion", shell});
    EXPECT_EQ(r.status, 0) << shell;
    for (const char* word :
         {"doctor", "extract", "analyze", "compile", "insecure", "ca-file", "pin", "redact"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << shell << " lacks " << word;
    }
  }
}

TEST(Commands, AnalyzeUnreadableInputIsOneLine) {
  support::TempDir dir;
  auto r = tarnwick({"analyze", "--in", dir.file("missing.json"), "--out", dir.file("report")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "read estate: open " + dir.file("missing.json") + ": no such file or directory\n");
  EXPECT_FALSE(support::exists(dir.file("report")));
}

// The error line carries outside text (here a file name given by the user)
// with its control characters escaped, so it stays one line and sends no
// escape sequence to the terminal; bytes that are not UTF-8 are escaped too,
// other characters are kept.
TEST(Commands, ErrorLineEscapesControlCharacters) {
  support::TempDir dir;
  std::string name =
      dir.file(std::string("a\nb\x1b[31mc\xc2\x85") + "d\x7f\x9b\xff" + "-caf\xc3\xa9");
  auto r = tarnwick({"analyze", "--in", name, "--out", dir.file("report")});
  EXPECT_EQ(r.status, 1);
  if (support::windowsTarget()) {
    // Windows arguments are Unicode text (Wine hands each byte that is not
    // UTF-8 over as U+FFFD), and a Windows file name holds no control characters.
    EXPECT_EQ(r.err,
              "read estate: open " +
                  dir.file("a\\nb\\x1b[31mc\\u0085d\\x7f\xef\xbf\xbd\xef\xbf\xbd-caf\xc3\xa9") +
                  ": invalid argument\n");
    return;
  }
  EXPECT_EQ(r.err, "read estate: open " +
                       dir.file("a\\nb\\x1b[31mc\\u0085d\\x7f\\x9b\\xff-caf\xc3\xa9") +
                       ": no such file or directory\n");
}

}  // namespace
