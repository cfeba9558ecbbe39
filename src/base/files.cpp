#include "base/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {
namespace {

// "op path: reason", the reason in lower case as the platform words it.
Error sysError(std::string_view op, std::string_view path, int err) {
  std::string reason = std::strerror(err);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
    reason[0] = char(reason[0] - 'A' + 'a');
  std::string text;
  text.append(op).append(" ").append(path).append(": ").append(reason);
  return Error{std::move(text), nullptr, nullptr};
}

std::string dirOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status writeAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(sysError("write", path, errno));
    }
    data.remove_prefix(size_t(n));
  }
  return {};
}

constexpr char kCreateTag = 0;

Error createError(std::string_view path, int err) {
  Error e = sysError("open", path, err);
  e.id = &kCreateTag;
  return e;
}

}  // namespace

bool isCreateError(const Error& e) {
  return e.id == &kCreateTag;
}

Status writeFileAtomic(const std::string& path, std::string_view data) {
  return writeFileAtomicWith(path, [&](const Sink& sink) { sink(data); });
}

Status writeFileAtomicWith(const std::string& path,
                           const std::function<void(const Sink&)>& produce) {
  if (path.empty()) return std::unexpected(createError(path, ENOENT));
  // Refuse a directory as target before anything is created.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return std::unexpected(createError(path, EISDIR));
  }
  std::string tmpl = dirOf(path) + "/." + path.substr(path.rfind('/') + 1) + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmpl.data());  // mkstemp creates the file with mode 0600
  if (fd < 0) return std::unexpected(createError(path, errno));
  Status ok;
  produce([&](std::string_view piece) {
    if (ok) ok = writeAll(fd, piece, path);
  });
  if (ok && ::fsync(fd) != 0) ok = std::unexpected(sysError("sync", path, errno));
  if (::close(fd) != 0 && ok) ok = std::unexpected(sysError("close", path, errno));
  if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0)
    ok = std::unexpected(sysError("rename", path, errno));
  if (!ok) ::unlink(tmpl.c_str());
  return ok;
}

Result<std::string> readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(sysError("open", path, errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(sysError("read", path, err));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::unexpected(sysError("read", path, EISDIR));
  }
  std::string out;
  // Room for the parser's padding after the text, so it can read in place.
  out.reserve(size_t(st.st_size) + 128);
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(sysError("read", path, err));
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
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

}  // namespace base
