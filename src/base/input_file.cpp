/*
 * Passes an open file's handle from one owner to the next, leaving -1 behind so that two objects
 * never close the same handle.
 */
#include "base/input_file.hpp"

#include <utility>

namespace base {

InputFile::InputFile(InputFile&& o) noexcept
    : handle_(std::exchange(o.handle_, -1)), path_(std::move(o.path_)), regular_(o.regular_) {}

InputFile& InputFile::operator=(InputFile&& o) noexcept {
  if (this != &o) {
    close();
    handle_ = std::exchange(o.handle_, -1);
    path_ = std::move(o.path_);
    regular_ = o.regular_;
  }
  return *this;
}

InputFile::~InputFile() {
  close();
}

}  // namespace base
