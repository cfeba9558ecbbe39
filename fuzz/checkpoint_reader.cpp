// The checkpoint's record reader: any journal, however cut or damaged, is
// read without a crash and without a buffer larger than the file (libFuzzer's
// malloc limit catches one), only whole records whose digest matches are
// replayed, and reading changes nothing in the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/time.hpp"
#include "checkpoint/checkpoint.hpp"
#include "checkpoint/checkpoint_format.hpp"

namespace {

// One file for the whole run, the process's own (mode 0600, one name), in
// memory where there is a folder for it: ext4 sends a file truncated and
// written again to the disk when it is closed, which would make every run slow.
const std::string& journalPath() {
  static const std::string path = [] {
    std::string name = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    name += "/tarnwick-fuzz-checkpoint-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

std::string readBack(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY);
  char buf[4096];
  for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  if (fd >= 0) ::close(fd);
  return text;
}

// The journal with the digest of every record line that can be read put
// right, so that the fuzzer reaches past the digests: the lines are kept as
// they were up to the digest, the texts as they are.
std::string withDigests(std::string text) {
  size_t pos = text.find('\n');
  while (pos != std::string::npos && pos + 1 < text.size()) {
    const size_t at = pos + 1;
    const size_t eol = text.find('\n', at);
    if (eol == std::string::npos || eol - at < 2) break;
    unsigned long long a = 0, b = 0;
    int used = 0;
    const std::string line = text.substr(at, eol - at);
    if (std::sscanf(line.c_str() + 1, " %llu %llu %*s%n", &a, &b, &used) < 2 || used == 0) break;
    if (a > text.size() || b > text.size() || eol + 1 + a + b > text.size()) break;
    const std::string first = text.substr(eol + 1, a), second = text.substr(eol + 1 + a, b);
    const std::string fixed =
        checkpoint::checkpointLine(checkpoint::CheckpointKind(line[0]), first, second);
    text.replace(at, eol + 1 - at, fixed);
    pos = at + fixed.size() + a + b;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = journalPath();
  // A first byte with its low bit set asks for the digests to be put right.
  if (size == 0) return 0;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) input = withDigests(std::move(input));
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0 || ::write(fd, input.data(), input.size()) != ssize_t(input.size())) std::abort();
  ::close(fd);

  static const base::Time now = *base::parseRFC3339("2030-01-01T00:00:00Z");
  const checkpoint::RunIdentity id{"h", 1, "u", "v"};
  {
    auto cp = checkpoint::Checkpoint::open(path, id, now);
    if (cp) {
      std::string body;
      int replayed = 0;
      for (const char* statement : {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"}) {
        (void)(*cp)->holds(statement);
        if (!(*cp)->replay(statement, body)) break;
        // A replayed body is one of the input's bytes, never more.
        if (body.size() > input.size() || ++replayed > int(input.size() / 8)) std::abort();
      }
    }
  }
  if (readBack(path) != input) {
    std::fprintf(stderr, "reading the checkpoint changed it\n");
    std::abort();
  }
  return 0;
}
