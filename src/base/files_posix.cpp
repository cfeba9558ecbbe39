// The POSIX side of the files: output files, reading, folders.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/files.hpp"
#include "base/files_errors.hpp"
#include "base/interrupt.hpp"
#include "base/temporary_name.hpp"

namespace base {
namespace {

// The folder part of `path` ("." when there is none) and the name after it.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  std::string dir = path.substr(0, slash);
  if (dir.empty()) dir = "/";
  return {dir, path.substr(slash + 1)};
}

// A copy of our own standard output or standard error when `st` describes the
// file behind it, else -1. Writing through the copy continues where the stream
// stands (a file the shell redirected to is not overwritten from its start),
// and it also serves a socket, which cannot be opened by name.
int ownStream(const struct stat& st) {
  for (int fd : {1, 2}) {
    struct stat own;
    if (::fstat(fd, &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino)
      return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  return -1;
}

}  // namespace

std::string temporaryName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t v = uint64_t(ts.tv_nsec) * 0x9E3779B97F4A7C15ull ^ uint64_t(::getpid()) << 20;
    for (auto& b : bytes) {
      b = static_cast<unsigned char>(v);
      v >>= 8;
    }
  }
  std::string name = ".tw-";
  for (unsigned char b : bytes) name.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
  return name + ".tmp";
}

Result<OutputFile> createOutput(const std::string& path) {
  if (path.empty()) return std::unexpected(createError(path, ENOENT));
  auto [dir, name] = splitPath(path);
  OutputFile out;
  out.path_ = path;
  out.name_ = name;
  // The folder stays open until the rename: the temporary file and the target
  // are then always in the same folder, and the names used stay short.
  out.dirfd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (out.dirfd_ < 0) return std::unexpected(createError(dir, errno));
  if (name.empty()) return std::unexpected(createError(path, EISDIR));

  struct stat st;
  bool present = ::fstatat(out.dirfd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!present && errno == EACCES) return std::unexpected(createError(dir, errno));
  if (!present && errno != ENOENT) return std::unexpected(createError(path, errno));
  if (present && S_ISLNK(st.st_mode)) {
    // A link is replaced, unless it leads to one of our own output streams
    // (/dev/stdout, /dev/fd/1: written through the stream), to a folder
    // (refused, as the folder itself is) or to a special file (written, as the
    // file itself is).
    struct stat to;
    if (::fstatat(out.dirfd_, name.c_str(), &to, 0) == 0) {
      out.fd_ = ownStream(to);
      if (out.fd_ >= 0) {
        ::close(std::exchange(out.dirfd_, -1));
        return out;
      }
      if (!S_ISREG(to.st_mode)) st = to;
    }
  }
  if (present && S_ISDIR(st.st_mode)) return std::unexpected(createError(path, EISDIR));
  if (present && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    // A device, a FIFO or a socket: written in place. Opening a FIFO waits for
    // its reader.
    out.fd_ = ::openat(out.dirfd_, name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (out.fd_ < 0 && errno == ENXIO && S_ISSOCK(st.st_mode)) out.fd_ = ownStream(st);
    if (out.fd_ < 0) return std::unexpected(createError(path, errno));
    ::close(std::exchange(out.dirfd_, -1));
    return out;
  }

  // The file and its registration for removal on interruption come together.
  InterruptsHeld held;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    std::string temp = temporaryName();
    out.fd_ = ::openat(out.dirfd_, temp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out.fd_ >= 0) {
      out.temp_ = std::move(temp);
      registerTemporary(out.dirfd_, out.temp_.c_str());
      return out;
    }
    err = errno;
  }
  // The folder is what cannot be written: read-only, full, not ours.
  return std::unexpected(createError(dir, err));
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    InterruptsHeld held;
    ::unlinkat(dirfd_, temp_.c_str(), 0);
    clearTemporary();
    temp_.clear();
  }
  if (dirfd_ >= 0) ::close(dirfd_);
  dirfd_ = -1;
}

Status OutputFile::write(std::string_view data) {
  if (fd_ < 0) return std::unexpected(sysError("write", path_, EBADF));
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(sysError("write", path_, errno));
    }
    data.remove_prefix(size_t(n));
  }
  // The disk is set to work on what is written while more is produced, so
  // that the sync before the rename waits for little.
  if (!temp_.empty()) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  return {};
}

Status OutputFile::sync() {
  if (fd_ < 0 || temp_.empty()) return {};
  if (::fdatasync(fd_) != 0) return std::unexpected(sysError("sync", path_, errno));
  return {};
}

Status OutputFile::commit() {
  if (fd_ < 0) return std::unexpected(sysError("close", path_, EBADF));
  Status ok;
  if (temp_.empty()) {
    // Written in place: nothing to sync or rename.
    if (::close(std::exchange(fd_, -1)) != 0) ok = std::unexpected(sysError("close", path_, errno));
    return ok;
  }
  if (::fsync(fd_) != 0) ok = std::unexpected(sysError("sync", path_, errno));
  if (::close(std::exchange(fd_, -1)) != 0 && ok)
    ok = std::unexpected(sysError("close", path_, errno));
  if (ok) {
    InterruptsHeld held;
    if (::renameat(dirfd_, temp_.c_str(), dirfd_, name_.c_str()) == 0) {
      clearTemporary();
      temp_.clear();
    } else {
      ok = std::unexpected(sysError("rename", path_, errno));
    }
  }
  discard();
  return ok;
}

namespace {

// Reads `fd` to its end into `out`, at most `limit` bytes; true in `over` when
// there was more. Closes `fd`.
Status readAll(int fd, const std::string& path, size_t limit, std::string& out, bool& over) {
  char buf[1 << 16];
  over = false;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(sysError("read", path, err));
    }
    if (n == 0) break;
    if (size_t(n) > limit - out.size()) {
      over = true;
      break;
    }
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return {};
}

// Opens `path` for reading with `flags` added and tells what it is.
Result<int> openToRead(const std::string& path, int flags, struct stat& st) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return std::unexpected(sysError("open", path, errno));
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(sysError("read", path, err));
  }
  return fd;
}

}  // namespace

Result<std::string> readFile(const std::string& path) {
  struct stat st;
  auto opened = openToRead(path, 0, st);
  if (!opened) return std::unexpected(opened.error());
  int fd = *opened;
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::unexpected(sysError("read", path, EISDIR));
  }
  std::string out;
  // Room for the parser's padding after the text, so it can read in place.
  out.reserve(size_t(st.st_size) + kParserPadding);
  bool over = false;
  if (auto r = readAll(fd, path, out.max_size(), out, over); !r) return std::unexpected(r.error());
  return out;
}

Result<std::string> readRegularFile(const std::string& path, size_t limit) {
  // Not blocking: a FIFO without a writer is opened at once, and refused.
  struct stat st;
  auto opened = openToRead(path, O_NONBLOCK, st);
  if (!opened) return std::unexpected(opened.error());
  int fd = *opened;
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(S_ISDIR(st.st_mode) ? sysError("read", path, EISDIR) : notRegular(path));
  }
  if (uint64_t(st.st_size) > limit) {
    ::close(fd);
    return std::unexpected(tooLarge(path, limit));
  }
  std::string out;
  out.reserve(size_t(st.st_size));
  bool over = false;
  if (auto r = readAll(fd, path, limit, out, over); !r) return std::unexpected(r.error());
  if (over) return std::unexpected(tooLarge(path, limit));  // it grew while read
  return out;
}

Status makeDirs(const std::string& path) {
  if (path.empty()) return std::unexpected(sysError("mkdir", path, ENOENT));
  std::string cur;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    cur = path.substr(0, next);
    pos = next + 1;
    if (cur.empty() || cur == "." || cur == "..") continue;
    struct stat st;
    if (::stat(cur.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return std::unexpected(sysError("mkdir", cur, ENOTDIR));
      continue;
    }
    if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST)
      return std::unexpected(sysError("mkdir", cur, errno));
  }
  return {};
}

Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(sysError("remove", path, errno));
  return {};
}

char pathSeparator() {
  return '/';
}

}  // namespace base
