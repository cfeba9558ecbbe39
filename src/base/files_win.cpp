// The Windows side of the files: output files, reading, folders. The same
// behaviour as the POSIX side where Windows allows it, and errors in the same
// words: every Windows error is turned into the C library's error number, whose
// text names the failure.
//
// Paths are narrow strings in the process's code page (UTF-8, set by the
// program's manifest), as the C library takes them, and are widened for the
// system calls.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "base/files.hpp"
#include "base/files_errors.hpp"
#include "base/files_win.hpp"
#include "base/interrupt.hpp"
#include "base/interrupt_win.hpp"
#include "base/temporary_name.hpp"

namespace base {

// The C library's error number for a Windows error.
int errnoFor(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

int lastErrno() {
  return errnoFor(GetLastError());
}

// The UTF-16 form of a path; false for bytes that are no text in the code page.
bool wide(std::string_view path, std::wstring& out) {
  out.clear();
  if (path.empty()) return true;
  int n =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), int(path.size()), nullptr, 0);
  if (n <= 0) return false;
  out.assign(size_t(n), L'\0');
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), int(path.size()),
                             out.data(), n) == n;
}

namespace {

constexpr std::string_view kSeparators = "/\\";

// The attributes of `path`, or INVALID_FILE_ATTRIBUTES with errno set.
DWORD attributesOf(std::string_view path) {
  std::wstring w;
  if (!wide(path, w)) {
    errno = EINVAL;
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) errno = lastErrno();
  return a;
}

bool isDirectory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder part of `path` ("." when there is none) and the name after it. A
// drive-relative "C:name" keeps its drive as the folder.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  auto sep = path.find_last_of(kSeparators);
  if (sep == std::string::npos) {
    if (path.size() >= 2 && path[1] == ':') return {path.substr(0, 2), path.substr(2)};
    return {".", path};
  }
  std::string dir = path.substr(0, sep);
  if (dir.empty() || (dir.size() == 2 && dir[1] == ':')) dir = path.substr(0, sep + 1);
  return {dir, path.substr(sep + 1)};
}

// A name Windows gives to a device in every folder (NUL, CON, COM1, ...), with
// or without an extension, or a path in the device namespace (\\.\pipe\x): such
// a target is written in place, as a device or a FIFO is on POSIX.
bool isDevice(const std::string& path, const std::string& name) {
  if (path.size() >= 4 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/') && path[2] == '.' && (path[3] == '\\' || path[3] == '/'))
    return true;
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && (base.back() == ' ')) base.pop_back();
  for (char& c : base) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$")
    return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

// A C library descriptor for a handle, binary: no line-end translation.
int descriptorFor(HANDLE h) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd < 0) CloseHandle(h);
  return fd;
}

}  // namespace

std::string temporaryName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;  // the system's random source on Windows
  std::string name = ".tw-";
  for (int i = 0; i < 6; ++i) name.push_back(kAlphabet[random() % (sizeof kAlphabet - 1)]);
  return name + ".tmp";
}

Result<OutputFile> createOutput(const std::string& path) {
  if (path.empty()) return std::unexpected(createError(path, ENOENT));
  auto [dir, name] = splitPath(path);
  OutputFile out;
  out.path_ = path;
  out.name_ = path;  // the rename's target: the path as given
  DWORD dirAttributes = attributesOf(dir);
  if (dirAttributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(createError(dir, errno));
  if (!isDirectory(dirAttributes)) return std::unexpected(createError(dir, ENOTDIR));
  if (name.empty()) return std::unexpected(createError(path, EISDIR));
  std::wstring target, wname;
  if (!wide(path, target) || !wide(name, wname)) return std::unexpected(createError(path, EINVAL));
  // NTFS, exFAT and FAT take names of at most 255 UTF-16 units.
  if (wname.size() > 255) return std::unexpected(createError(path, ENAMETOOLONG));

  if (isDevice(path, name)) {
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(createError(path, lastErrno()));
    out.fd_ = descriptorFor(h);
    if (out.fd_ < 0) return std::unexpected(createError(path, EMFILE));
    return out;
  }
  DWORD targetAttributes = attributesOf(path);
  if (targetAttributes == INVALID_FILE_ATTRIBUTES && errno != ENOENT)
    return std::unexpected(createError(path, errno));
  if (isDirectory(targetAttributes)) return std::unexpected(createError(path, EISDIR));

  // The file and its registration for removal on interruption come together.
  InterruptsHeld held;
  // The temporary file's path: the folder and a separator ("C:" alone is a
  // drive's current folder and takes none).
  const bool bare =
      dir.find_last_of(kSeparators) == dir.size() - 1 || (dir.size() == 2 && dir[1] == ':');
  const std::string folder = bare ? dir : dir + '\\';
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    std::string temp = folder + temporaryName();
    std::wstring wtemp;
    if (!wide(temp, wtemp)) return std::unexpected(createError(dir, EINVAL));
    // Shared for deletion: an interruption removes the file while it is open.
    HANDLE h = CreateFileW(wtemp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      out.fd_ = descriptorFor(h);
      if (out.fd_ < 0) {
        DeleteFileW(wtemp.c_str());
        return std::unexpected(createError(dir, EMFILE));
      }
      out.temp_ = std::move(temp);
      registerTemporaryPath(wtemp);
      return out;
    }
    err = lastErrno();
  }
  // The folder is what cannot be written: read-only, full, not ours.
  return std::unexpected(createError(dir, err));
}

void OutputFile::discard() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    InterruptsHeld held;
    std::wstring w;
    if (wide(temp_, w)) DeleteFileW(w.c_str());
    clearTemporary();
    temp_.clear();
  }
}

Status OutputFile::write(std::string_view data) {
  if (fd_ < 0) return std::unexpected(sysError("write", path_, EBADF));
  while (!data.empty()) {
    // At most 1 GiB per call: the C library takes a 32-bit count.
    int n = ::_write(fd_, data.data(), unsigned(std::min(data.size(), size_t(1) << 30)));
    if (n < 0) return std::unexpected(sysError("write", path_, errno));
    data.remove_prefix(size_t(n));
  }
  return {};
}

Status OutputFile::sync() {
  // commit() flushes the whole file; the replace costs little here.
  return {};
}

Status OutputFile::commit() {
  if (fd_ < 0) return std::unexpected(sysError("close", path_, EBADF));
  Status ok;
  if (temp_.empty()) {
    // Written in place: nothing to flush or rename.
    if (::_close(std::exchange(fd_, -1)) != 0)
      ok = std::unexpected(sysError("close", path_, errno));
    return ok;
  }
  auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h))
    ok = std::unexpected(sysError("sync", path_, lastErrno()));
  if (::_close(std::exchange(fd_, -1)) != 0 && ok)
    ok = std::unexpected(sysError("close", path_, errno));
  if (ok) {
    InterruptsHeld held;
    std::wstring from, to;
    if (!wide(temp_, from) || !wide(name_, to)) {
      ok = std::unexpected(sysError("rename", path_, EINVAL));
    } else if (MoveFileExW(from.c_str(), to.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      // Write-through: the new name is on disk when the call returns. A target
      // that another program holds open without sharing deletion stays as it
      // is, and the call fails.
      clearTemporary();
      temp_.clear();
    } else {
      ok = std::unexpected(sysError("rename", path_, lastErrno()));
    }
  }
  discard();
  return ok;
}

Result<HANDLE> openToRead(const std::string& path) {
  std::wstring w;
  if (!wide(path, w)) return std::unexpected(sysError("open", path, EINVAL));
  HANDLE h =
      CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    int err = lastErrno();
    // Windows does not open a folder as a file; POSIX opens it and fails to read.
    if (err == EACCES && isDirectory(GetFileAttributesW(w.c_str())))
      return std::unexpected(sysError("read", path, EISDIR));
    return std::unexpected(sysError("open", path, err));
  }
  return h;
}

Result<std::string> readFile(const std::string& path) {
  auto opened = openToRead(path);
  if (!opened) return std::unexpected(opened.error());
  HANDLE h = *opened;
  std::string out;
  LARGE_INTEGER size{};
  // Room for the parser's padding after the text, so it can read in place.
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0)
    out.reserve(size_t(size.QuadPart) + kParserPadding);
  char buf[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      DWORD code = GetLastError();
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;  // the writer is done
      CloseHandle(h);
      return std::unexpected(sysError("read", path, errnoFor(code)));
    }
    if (n == 0) break;
    out.append(buf, n);
  }
  CloseHandle(h);
  return out;
}

Result<std::string> readRegularFile(const std::string& path, size_t limit) {
  std::wstring w;
  if (!wide(path, w)) return std::unexpected(sysError("open", path, EINVAL));
  DWORD attributes = GetFileAttributesW(w.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && isDirectory(attributes))
    return std::unexpected(sysError("read", path, EISDIR));
  HANDLE h =
      CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(sysError("open", path, lastErrno()));
  // A device (NUL, CON) or a pipe is not a file on a disk.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return std::unexpected(notRegular(path));
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) {
    DWORD code = GetLastError();
    CloseHandle(h);
    return std::unexpected(sysError("read", path, errnoFor(code)));
  }
  if (uint64_t(size.QuadPart) > limit) {
    CloseHandle(h);
    return std::unexpected(tooLarge(path, limit));
  }
  std::string out;
  out.reserve(size_t(size.QuadPart));
  char buf[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      CloseHandle(h);
      return std::unexpected(sysError("read", path, errnoFor(code)));
    }
    if (n == 0) break;
    if (n > limit - out.size()) {
      CloseHandle(h);
      return std::unexpected(tooLarge(path, limit));  // it grew while read
    }
    out.append(buf, n);
  }
  CloseHandle(h);
  return out;
}

Status makeDirs(const std::string& path) {
  if (path.empty()) return std::unexpected(sysError("mkdir", path, ENOENT));
  // The root is not created: "C:\", "\", or "\\server\share\".
  size_t pos = 0;
  if (path.size() >= 2 && path[1] == ':') pos = 2;
  if (path.size() >= 2 && kSeparators.find(path[0]) != std::string_view::npos &&
      kSeparators.find(path[1]) != std::string_view::npos) {
    size_t server = path.find_first_of(kSeparators, 2);
    size_t share =
        server == std::string::npos ? server : path.find_first_of(kSeparators, server + 1);
    pos = share == std::string::npos ? path.size() + 1 : share + 1;
  }
  std::string cur;
  while (pos <= path.size()) {
    size_t next = path.find_first_of(kSeparators, pos);
    if (next == std::string::npos) next = path.size();
    cur = path.substr(0, next);
    pos = next + 1;
    if (cur.empty() || cur == "." || cur == ".." || (cur.size() == 2 && cur[1] == ':')) continue;
    DWORD a = attributesOf(cur);
    if (a != INVALID_FILE_ATTRIBUTES) {
      if (!isDirectory(a)) return std::unexpected(sysError("mkdir", cur, ENOTDIR));
      continue;
    }
    std::wstring w;
    if (!wide(cur, w)) return std::unexpected(sysError("mkdir", cur, EINVAL));
    if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return std::unexpected(sysError("mkdir", cur, lastErrno()));
  }
  return {};
}

Status removeFile(const std::string& path) {
  std::wstring w;
  if (path.empty() || !wide(path, w)) return std::unexpected(sysError("remove", path, EINVAL));
  if (!DeleteFileW(w.c_str())) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
    SetLastError(code);
    return std::unexpected(sysError("remove", path, lastErrno()));
  }
  return {};
}

char pathSeparator() {
  return '\\';
}

}  // namespace base
