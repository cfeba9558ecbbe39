// The POSIX side of the journal file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "base/files_errors.hpp"
#include "base/journal_file.hpp"

namespace base {

void JournalFile::close() {
  if (handle_ >= 0) ::close(int(handle_));
  handle_ = -1;
}

namespace {

// What a file of mode `mode` is when it is not a regular one.
std::string kindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "is a symbolic link, not a regular file";
  if (S_ISDIR(mode)) return "is a directory, not a regular file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// Why the file described by `st` may not serve as this user's journal; empty
// when it may.
std::string unfit(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return kindOf(st.st_mode);
  if (st.st_uid != ::geteuid())
    return "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if (st.st_nlink != 1)
    return "has " + std::to_string(st.st_nlink) + " names (a hard link shares it)";
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return std::string("may be read or written by others (mode ") + mode + ")";
  }
  return "";
}

}  // namespace

Result<JournalFile> openJournal(const std::string& path, std::string& refused) {
  refused.clear();
  // The name is looked at first, so that nothing but a regular file of this
  // user's is ever opened (opening a device or a FIFO can have effects of its
  // own), and then the file opened is checked again: the name may have been
  // swapped in between.
  int fd = -1;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (refused = unfit(st); !refused.empty()) return JournalFile();
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } else if (errno == ENOENT) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } else {
    return std::unexpected(sysError("open", path, errno));
  }
  if (fd < 0) {
    // Made or swapped by someone else meanwhile.
    if (errno == EEXIST || errno == ELOOP) {
      refused = "changed while it was opened";
      return JournalFile();
    }
    return std::unexpected(sysError("open", path, errno));
  }
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(sysError("open", path, err));
  }
  if (refused = unfit(st); !refused.empty()) {
    ::close(fd);
    return JournalFile();
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  JournalFile f;
  f.path_ = path;
  f.handle_ = fd;
  return f;
}

Result<uint64_t> JournalFile::size() const {
  struct stat st;
  if (::fstat(int(handle_), &st) != 0) return std::unexpected(sysError("stat", path_, errno));
  return uint64_t(st.st_size);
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

void removeOwnFile(const std::string& beside, const std::string& name) {
  const size_t slash = beside.rfind('/');
  const std::string path = slash == std::string::npos ? name : beside.substr(0, slash + 1) + name;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      st.st_nlink == 1)
    ::unlink(path.c_str());
}

}  // namespace base
