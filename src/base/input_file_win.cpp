#include <windows.h>

#include <cerrno>
#include <utility>

#include "base/files_errors.hpp"
#include "base/files_win.hpp"
#include "base/input_file.hpp"

namespace base {

namespace {

HANDLE handleOf(intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

}  // namespace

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

void InputFile::close() {
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

Result<size_t> InputFile::read(char* to, size_t n) {
  DWORD got = 0;
  const DWORD ask = n > (DWORD(1) << 30) ? (DWORD(1) << 30) : DWORD(n);
  if (!ReadFile(handleOf(handle_), to, ask, &got, nullptr)) {
    DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF)
      return size_t(0);  // the writer is done
    return std::unexpected(sysError("read", path_, errnoFor(code)));
  }
  return size_t(got);
}

Result<InputFile> openInput(const std::string& path) {
  std::wstring w;
  if (!wide(path, w)) return std::unexpected(sysError("open", path, EINVAL));
  HANDLE h =
      CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    int err = lastErrno();
    // Windows does not open a folder as a file; POSIX opens it and fails to read.
    DWORD attributes = GetFileAttributesW(w.c_str());
    if (err == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return std::unexpected(sysError("read", path, EISDIR));
    return std::unexpected(sysError("open", path, err));
  }
  InputFile f;
  f.handle_ = reinterpret_cast<intptr_t>(h);
  f.path_ = path;
  f.regular_ = GetFileType(h) == FILE_TYPE_DISK;
  return f;
}

}  // namespace base
