// A file read from its start to its end in pieces, for readers that keep only
// what they are working on instead of the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error.hpp"

namespace base {

class InputFile {
 public:
  InputFile() = default;
  InputFile(InputFile&& o) noexcept;
  InputFile& operator=(InputFile&& o) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Up to `n` bytes into `to`; 0 at the end of the file. Errors carry the
  // platform's wording, as readFile's do.
  Result<size_t> read(char* to, size_t n);

  // True for a file on a disk, which can be read again from its start; false
  // for a pipe, a FIFO or a device, which gives its bytes once.
  bool regular() const { return regular_; }

 private:
  friend Result<InputFile> openInput(const std::string& path);
  void close();

  intptr_t handle_ = -1;  // a descriptor, or a Windows handle
  std::string path_;
  bool regular_ = false;
};

// Opens `path` to be read; the errors are readFile's (a folder is refused with
// "read PATH: is a directory").
Result<InputFile> openInput(const std::string& path);

}  // namespace base
