// The POSIX side of the journal file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/files_errors.hpp"
#include "base/journal_file.hpp"

namespace base {

void JournalFile::close() {
  if (handle_ >= 0) ::close(int(handle_));
  handle_ = -1;
}

Result<JournalFile> openJournal(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(sysError("open", path, errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = errno != 0 && !S_ISREG(st.st_mode) ? EINVAL : errno;
    ::close(fd);
    return std::unexpected(sysError("open", path, err));
  }
  // One left by another program, or made under a looser mask, is narrowed.
  if ((st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
  JournalFile f;
  f.path_ = path;
  f.handle_ = fd;
  return f;
}

Result<size_t> JournalFile::read(char* buf, size_t n) {
  for (;;) {
    ssize_t got = ::read(int(handle_), buf, n);
    if (got >= 0) return size_t(got);
    if (errno != EINTR) return std::unexpected(sysError("read", path_, errno));
  }
}

Status JournalFile::truncate(uint64_t size) {
  if (::ftruncate(int(handle_), off_t(size)) != 0)
    return std::unexpected(sysError("truncate", path_, errno));
  if (::lseek(int(handle_), off_t(size), SEEK_SET) < 0)
    return std::unexpected(sysError("seek", path_, errno));
  return {};
}

Status JournalFile::append(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(int(handle_), data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(sysError("write", path_, errno));
    }
    data.remove_prefix(size_t(n));
  }
  return {};
}

Status JournalFile::append(std::span<const std::string_view> parts) {
  constexpr size_t kMost = 16;
  while (!parts.empty()) {
    struct iovec iov[kMost];
    size_t n = std::min(parts.size(), kMost);
    for (size_t i = 0; i < n; ++i) {
      iov[i].iov_base = const_cast<char*>(parts[i].data());
      iov[i].iov_len = parts[i].size();
    }
    ssize_t put = ::writev(int(handle_), iov, int(n));
    if (put < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(sysError("write", path_, errno));
    }
    // What a short write left of the part it stopped in goes out on its own.
    size_t done = size_t(put);
    size_t i = 0;
    while (i < n && done >= parts[i].size()) done -= parts[i++].size();
    if (i < n && done > 0) {
      if (auto st = append(parts[i].substr(done)); !st) return st;
      ++i;
    }
    parts = parts.subspan(i);
  }
  return {};
}

Status JournalFile::sync() {
  if (::fdatasync(int(handle_)) != 0) return std::unexpected(sysError("sync", path_, errno));
  return {};
}

}  // namespace base
