/*
 * Opens a path for reading through a POSIX descriptor, refuses directories at once, and retries
 * reads that a signal interrupts.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/files_errors.hpp"
#include "base/input_file.hpp"

namespace base {

void InputFile::close() {
  if (handle_ >= 0) ::close(int(handle_));
  handle_ = -1;
}

// May return fewer bytes than asked for; with n above 0, a result of 0 means the end.
Result<size_t> InputFile::read(char* to, size_t n) {
  for (;;) {
    ssize_t got = ::read(int(handle_), to, n);
    if (got >= 0) return size_t(got);
    if (errno == EINTR) continue;
    return std::unexpected(sysError("read", path_, errno));
  }
}

Result<InputFile> openInput(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(sysError("open", path, errno));
  InputFile f;
  f.handle_ = fd;
  f.path_ = path;
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::unexpected(sysError("read", path, errno));
  // open() accepts a directory for reading, so without this the error would come only at the first
  // read().
  if (S_ISDIR(st.st_mode)) return std::unexpected(sysError("read", path, EISDIR));
  f.regular_ = S_ISREG(st.st_mode);
  return f;
}

}  // namespace base
