// A file that is read from its start and then appended to, with its content
// sent to the disk on request: a journal that survives the process. Created
// with mode 0600 (on Windows with the rules of the output files). What it
// holds is trusted as the user's own, so an existing file is used only when
// nobody else can have written or read it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace base {

class JournalFile {
 public:
  JournalFile() = default;
  JournalFile(JournalFile&& other) noexcept;
  JournalFile& operator=(JournalFile&& other) noexcept;
  ~JournalFile();

  // Reads up to `n` bytes from where the last read ended; 0 at the end.
  Result<size_t> read(char* buf, size_t n);

  // The file's size now.
  Result<uint64_t> size() const;

  // Drops everything from `size` on; the next append goes there.
  Status truncate(uint64_t size);

  // Appends `data` at the end.
  Status append(std::string_view data);

  // Appends `parts` at the end, one after the other, with as few calls to the
  // system as it takes.
  Status append(std::span<const std::string_view> parts);

  // Sends what is appended to the disk.
  Status sync();

  const std::string& path() const { return path_; }

 private:
  friend Result<JournalFile> openJournal(const std::string& path, std::string& refused);
  void close();

  std::string path_;
  intptr_t handle_ = -1;  // a descriptor, or a Windows handle
};

// Opens `path` for reading and appending, creating it when missing, without
// following a link. An existing file is used only when it is a regular file
// of the running user's with one name (on POSIX also with no access for
// group or others); otherwise `refused` says
// why ("is a FIFO, not a regular file", "belongs to another user (uid 65534)")
// and nothing is opened or changed. An error is a failure of the system.
Result<JournalFile> openJournal(const std::string& path, std::string& refused);

// Removes the file `name` in the folder of `beside` when it is a regular file
// of the running user's with one name; anything else there is left alone.
void removeOwnFile(const std::string& beside, const std::string& name);

}  // namespace base
