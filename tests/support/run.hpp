// Running the real tarnwick binary (or any program) and temporary folders.
#pragma once

#include <map>
#include <string>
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

// Runs `program` with `args`; waits for it to end.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& opts = {});

// Runs the tarnwick binary under test.
RunResult tarnwick(const std::vector<std::string>& args, const RunOptions& opts = {});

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

// The folder with the shared corpus, or empty when it is absent.
std::string corpusDir();

}  // namespace support
