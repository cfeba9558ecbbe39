/*
 * Runs programs as child processes with their standard streams on pipes, and reads a FIFO on a
 * thread. start() forks and hands the process id and the two output pipes to a Started, whose
 * wait() drains both pipes and then reaps the child; run() and the tarnwick helpers are built on
 * that pair. FifoReader blocks in its own thread until the writers are done, and text() joins it.
 */
#include "support/run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace support {

std::unique_ptr<Started> start(const std::string& program, const std::vector<std::string>& args,
                               const RunOptions& opts) {
  int outPipe[2], errPipe[2], inPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(inPipe) != 0)
    throw std::runtime_error("pipe");
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv(*e);
    std::string k = kv.substr(0, kv.find('='));
    bool drop = opts.env.count(k) > 0;
    for (const auto& u : opts.unset) drop = drop || u == k;
    // A test decides the credentials itself.
    if (k == "ORION_USER" || k == "ORION_PASSWORD") drop = true;
    if (!drop) envStore.push_back(kv);
  }
  // Added after the inherited variables were filtered, so a name occurs once, and an ORION_USER
  // set by the test still gets through.
  for (const auto& [k, v] : opts.env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers lead into envStore's strings, so they are taken only once it is complete: a later
  // push_back could move the strings.
  for (auto& s : envStore) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStore) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The argument and environment arrays are ready before the fork: if another thread held the
  // allocator's lock at that moment, allocating in the child could hang.
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    dup2(inPipe[0], 0);
    close(outPipe[0]);
    close(errPipe[0]);
    close(inPipe[1]);
    // The pipes' own descriptors too: a process the program leaves running
    // (a daemon it starts) would otherwise hold them, and wait() would never
    // see their end.
    close(outPipe[1]);
    close(errPipe[1]);
    close(inPipe[0]);
    // As from a terminal: whatever this test process ignores or blocks, the
    // program starts with the default signal handling.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A folder that cannot be entered or a program that cannot be executed shows as exit status
    // 127. _exit leaves out the exit handlers and buffered output copied from the test process.
    if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent drops its copies of the child's ends; with a write end still open here, wait()
  // would never see the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  close(inPipe[0]);
  if (!opts.input.empty()) {
    ssize_t w = write(inPipe[1], opts.input.data(), opts.input.size());
    (void)w;
  }
  // Gives the program end of file after the input, or at once when there is none.
  close(inPipe[1]);
  return std::make_unique<Started>(pid, outPipe[0], errPipe[0]);
}

Started::~Started() {
  if (!waited_) wait();
}

bool Started::running() const {
  if (waited_) return false;
  siginfo_t info{};
  // WNOWAIT leaves the ended child to be reaped by wait(). With WNOHANG the call also succeeds
  // while the child runs, and si_pid then stays 0.
  if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

// Gives the result once: a second call returns an empty one with status -1.
RunResult Started::wait() {
  RunResult r;
  if (waited_) return r;
  waited_ = true;
  // Both pipes are watched together. Reading one to its end first could block for ever, with the
  // program stuck on the other, full pipe.
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll() skips a negative descriptor, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buf, size_t(n));
      }
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  // A program ended by SIGTERM (15) gives 143, as in a shell.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& opts) {
  return start(program, args, opts)->wait();
}

RunResult tarnwick(const std::vector<std::string>& args, const RunOptions& opts) {
  return run(programUnderTest(), args, opts);
}

std::unique_ptr<Started> startTarnwick(const std::vector<std::string>& args,
                                       const RunOptions& opts) {
  return start(programUnderTest(), args, opts);
}

std::string programUnderTest() {
  const char* exe = std::getenv("TARNWICK_TEST_EXE");
  // An empty variable counts as unset.
  return exe != nullptr && *exe != '\0' ? exe : TARNWICK_BIN;
}

bool windowsTarget() {
  const char* target = std::getenv("TARNWICK_TEST_TARGET");
  return target != nullptr && std::string_view(target) == "windows";
}

char separator() {
  return windowsTarget() ? '\\' : '/';
}

// The thread starts during construction and uses the other members, so thread_ has to stay the
// last one declared.
FifoReader::FifoReader(std::string path) : path_(std::move(path)), thread_([this] { read(); }) {}

FifoReader::~FifoReader() {
  if (thread_.joinable()) text();
}

// To be called once at most: it joins the thread, and a second join would throw. The destructor
// calls it only if nobody did.
std::string FifoReader::text() {
  if (!done_) {
    // Opening the write end releases a reader that is blocked in its own open(), and closing it
    // gives end of file. O_NONBLOCK keeps this open from blocking when nobody reads.
    int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  thread_.join();
  // Read after the join, so got_ needs no lock.
  return got_;
}

void FifoReader::read() {
  int fd = ::open(path_.c_str(), O_RDONLY);
  if (fd >= 0) {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) got_.append(buf, size_t(n));
    ::close(fd);
  }
  done_ = true;
}

}  // namespace support
