// Output files: written whole beside their target and renamed into place, or,
// for a target that is a device, a FIFO or a socket, written into directly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace base {

// One output file being written. Made by createOutput; dropping it before
// commit() leaves the target as it was.
//
// A target that is missing, a regular file or a symbolic link gets a new
// temporary file in the same folder (mode 0600, a short name of its own, so it
// fits wherever the target's name fits), which commit() renames over the target:
// a failure never leaves a truncated file where a good one stood, and a link is
// replaced, never written through. While it exists, the temporary file is the
// one that an interruption removes (base/interrupt.hpp).
//
// A target that is a device, a FIFO or a socket (also when reached through a
// symbolic link) is opened and written in place: no temporary file, no rename.
// So is a link to the program's own standard output or standard error, whatever
// that is (/dev/stdout with the output redirected to a file): it is written
// through the stream.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  ~OutputFile();

  // Appends `data`. Errors carry the platform's wording, naming the target.
  Status write(std::string_view data);

  // True when the content goes to a temporary file until commit(); false for a
  // special target, which is written in place as the content comes.
  bool staged() const { return !temp_.empty(); }

  // The temporary file's name within the target's folder (on Windows, its
  // path); empty when none.
  const std::string& temporary() const { return temp_; }

  // Sends what is written so far to the disk, so that commit() has little
  // left to do; for a writer that is still busy with more content. Nothing for
  // a special target. An error is a write error: the content cannot be trusted.
  Status sync();

  // Puts the written content in place and closes the file. After an error the
  // temporary file is gone and the target untouched.
  Status commit();

 private:
  friend Result<OutputFile> createOutput(const std::string& path);
  void discard();

  std::string path_;  // the target as given, for messages
  std::string name_;  // the target's name within its folder
  std::string temp_;  // the temporary file's name; empty when writing in place
  int fd_ = -1;
  int dirfd_ = -1;  // the target's folder, while a temporary file exists
};

// Creates the temporary file for `path`, or opens a special target. The errors
// say why nothing can be written there, before anything is: they name the
// folder when the folder is missing or cannot be written, and the target when
// the target itself is the obstacle (a folder, a name too long, a device that
// cannot be opened).
Result<OutputFile> createOutput(const std::string& path);

// Writes `data` to `path` through an OutputFile.
Status writeFileAtomic(const std::string& path, std::string_view data);

// Receives the content of a file piece by piece.
using Sink = std::function<void(std::string_view)>;

// The same, for content produced in pieces: `produce` writes through the sink;
// the first write error is kept and returned, and the target is left untouched.
Status writeFileAtomicWith(const std::string& path,
                           const std::function<void(const Sink&)>& produce);

// Writes everything `produce` gives into `out` and commits it.
Status writeAllTo(OutputFile& out, const std::function<void(const Sink&)>& produce);

// Reads a whole file. Errors carry the platform's wording.
Result<std::string> readFile(const std::string& path);

// The bytes the JSON parser may read past a text's end, which must be in the
// text's capacity for it to read the text in place (json::kPadding);
// readFile leaves them.
inline constexpr size_t kParserPadding = 64;

// Reads a whole regular file of at most `limit` bytes. Anything else is refused
// before a byte is read: a folder as readFile does, a device, a FIFO or a
// socket with "PATH is not a regular file", a larger file with "PATH is larger
// than N MiB".
Result<std::string> readRegularFile(const std::string& path, size_t limit);

// Creates `path` and any missing parents with mode 0700; an existing directory is fine.
Status makeDirs(const std::string& path);

// Removes the file at `path`; a missing file is no error.
Status removeFile(const std::string& path);

// The separator the system writes between a folder and a name: '/', or '\\' on
// Windows (which also takes '/' in a path).
char pathSeparator();

}  // namespace base
