// The POSIX side of the folder contents.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include "base/files_errors.hpp"
#include "base/folder.hpp"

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

}  // namespace base
