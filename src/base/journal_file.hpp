// A file that is read from its start and then appended to, with its content
// sent to the disk on request: a journal that survives the process. Created
// with mode 0600 (on Windows with the rules of the output files); an existing
// file is opened as it is.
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
  friend Result<JournalFile> openJournal(const std::string& path);
  void close();

  std::string path_;
  intptr_t handle_ = -1;  // a descriptor, or a Windows handle
};

// Opens `path` for reading and appending, creating it when missing.
Result<JournalFile> openJournal(const std::string& path);

}  // namespace base
