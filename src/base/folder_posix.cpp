// The POSIX side of the folders.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/files_errors.hpp"
#include "base/folder.hpp"
#include "base/temporary_name.hpp"

namespace base {

Result<std::vector<std::string>> listFolder(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::unexpected(sysError("open folder", path, errno));
  std::vector<std::string> names;
  // A null from readdir means either the end of the folder or a failure, and only errno tells them
  // apart, so it is zeroed before each call.
  errno = 0;
  while (const dirent* d = ::readdir(dir)) {
    std::string_view name = d->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  // Saved first, since closedir may change errno.
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return std::unexpected(sysError("read folder", path, err));
  return names;
}

Result<EntryKind> entryKind(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return EntryKind::Missing;
    return std::unexpected(sysError("stat", path, errno));
  }
  return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

Status renameEntry(const std::string& from, const std::string& to) {
  if (::renameat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()) != 0)
    return std::unexpected(sysError("rename", from + " to " + to, errno));
  return {};
}

Status removeFolder(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) return std::unexpected(sysError("remove", path, errno));
  return {};
}

Status syncFolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(sysError("open folder", path, errno));
  Status ok;
  // Some file systems cannot sync a folder; that is no fault of the files.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
    ok = std::unexpected(sysError("sync", path, errno));
  ::close(fd);
  return ok;
}

Result<std::string> makeTemporaryFolder(const std::string& dir) {
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + '/';
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    std::string path = prefix + temporaryName();
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    err = errno;
  }
  return std::unexpected(sysError("mkdir", dir, err));
}

void FolderClaim::release() {
  // Closing the descriptor drops the lock.
  if (handle_ != -1) ::close(int(handle_));
  handle_ = -1;
}

FolderClaim claimFolder(const std::string& path) {
  FolderClaim claim;
  // The lock belongs to this open folder: a second open, in this process or
  // another, cannot take it while this one lives, and the system drops it when
  // the process ends.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return claim;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    claim.busy_ = errno == EWOULDBLOCK;
    ::close(fd);
    return claim;
  }
  claim.handle_ = fd;
  return claim;
}

}  // namespace base
