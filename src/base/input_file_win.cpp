/*
 * Reads through a Win32 handle kept as an integer, -1 meaning none, and reports failures as errno
 * values.
 */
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

void InputFile::close() {
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

Result<size_t> InputFile::read(char* to, size_t n) {
  DWORD got = 0;
  // ReadFile takes a 32-bit count: an n of 4 GiB would be cut to 0 and look like the end, so one
  // call asks for at most 1 GiB.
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
  auto opened = openToRead(path);
  if (!opened) return std::unexpected(opened.error());
  HANDLE h = *opened;
  InputFile f;
  f.handle_ = reinterpret_cast<intptr_t>(h);
  f.path_ = path;
  // Pipes and consoles report other types, so regular_ is false for them.
  f.regular_ = GetFileType(h) == FILE_TYPE_DISK;
  return f;
}

}  // namespace base
