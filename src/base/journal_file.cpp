// The parts of a journal file that need no platform call.
#include "base/journal_file.hpp"

#include <utility>

namespace base {

JournalFile::JournalFile(JournalFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept {
  if (this != &other) {
    close();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

JournalFile::~JournalFile() {
  close();
}

}  // namespace base
