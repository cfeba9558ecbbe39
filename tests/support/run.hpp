// Running the real tarnwick binary (or any program) and temporary folders.
// The process and FIFO helpers are POSIX only (run.cpp); the folder and file
// helpers (files.cpp) build for Windows as well.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace support {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::map<std::string, std::string> env;  // set (added to a clean base environment)
  std::vector<std::string> unset;          // removed from the environment
  std::string cwd;                         // working folder, empty for the current one
  std::string input;                       // standard input
};

// A program running in the background, for a test that acts while it runs
// (sends it a signal, reads a FIFO it writes). wait() collects its output and
// exit status; the destructor waits if nobody did.
class Started {
 public:
  Started(int pid, int out, int err) : pid_(pid), out_(out), err_(err) {}
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  int pid() const { return pid_; }
  // True while the program has not ended (it is not reaped: wait() still works).
  bool running() const;
  RunResult wait();

 private:
  int pid_, out_, err_;
  bool waited_ = false;
};

// Starts `program` with `args`; standard input is empty.
std::unique_ptr<Started> start(const std::string& program, const std::vector<std::string>& args,
                               const RunOptions& opts = {});

// Runs `program` with `args`; waits for it to end.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& opts = {});

// Runs the tarnwick binary under test.
RunResult tarnwick(const std::vector<std::string>& args, const RunOptions& opts = {});

// Starts the tarnwick binary under test in the background.
std::unique_ptr<Started> startTarnwick(const std::vector<std::string>& args,
                                       const RunOptions& opts = {});

// The program under test: the tarnwick binary of this build, or the command in
// the environment variable TARNWICK_TEST_EXE (scripts/wine-tarnwick, which
// starts tarnwick.exe under Wine).
std::string programUnderTest();

// True when the program under test is the Windows build (TARNWICK_TEST_TARGET
// is "windows"); cases that cannot hold there skip with the reason.
bool windowsTarget();

// The directory separator of the program under test.
char separator();

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);
bool exists(const std::string& path);
// Permission bits of a file or folder (st_mode & 0777).
int mode(const std::string& path);

// The names in a folder.
std::set<std::string> listDir(const std::string& path);

// Reads a FIFO on a thread of its own until its writers are done, so that a
// program under test can write into it.
class FifoReader {
 public:
  explicit FifoReader(std::string path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Everything read. When no writer ever came, one is opened and closed so the
  // reader ends instead of waiting for ever.
  std::string text();

 private:
  void read();
  std::string path_;
  std::string got_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The folder with the shared corpus, or empty when it is absent.
std::string corpusDir();

}  // namespace support
