// The Windows side of the journal file: a handle opened for reading and
// writing, shared for reading only, made with the rules of the output files
// (the folder's inherited access rules).
#include <windows.h>

#include <cerrno>
#include <utility>

#include "base/files_errors.hpp"
#include "base/files_win.hpp"
#include "base/journal_file.hpp"

namespace base {
namespace {

HANDLE asHandle(intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

}  // namespace

void JournalFile::close() {
  if (handle_ != -1) CloseHandle(asHandle(handle_));
  handle_ = -1;
}

Result<JournalFile> openJournal(const std::string& path) {
  std::wstring w;
  if (path.empty() || !wide(path, w)) return std::unexpected(sysError("open", path, EINVAL));
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(sysError("open", path, lastErrno()));
  JournalFile f;
  f.path_ = path;
  f.handle_ = reinterpret_cast<intptr_t>(h);
  return f;
}

Result<size_t> JournalFile::read(char* buf, size_t n) {
  DWORD got = 0;
  DWORD want = DWORD(n > (size_t(1) << 30) ? (size_t(1) << 30) : n);
  if (!ReadFile(asHandle(handle_), buf, want, &got, nullptr)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return size_t(0);
    return std::unexpected(sysError("read", path_, lastErrno()));
  }
  return size_t(got);
}

Status JournalFile::truncate(uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(size);
  if (!SetFilePointerEx(asHandle(handle_), at, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(asHandle(handle_)))
    return std::unexpected(sysError("truncate", path_, lastErrno()));
  return {};
}

Status JournalFile::append(std::string_view data) {
  while (!data.empty()) {
    DWORD put = 0;
    DWORD want = DWORD(data.size() > (size_t(1) << 30) ? (size_t(1) << 30) : data.size());
    if (!WriteFile(asHandle(handle_), data.data(), want, &put, nullptr))
      return std::unexpected(sysError("write", path_, lastErrno()));
    data.remove_prefix(put);
  }
  return {};
}

Status JournalFile::append(std::span<const std::string_view> parts) {
  for (std::string_view part : parts) {
    if (auto st = append(part); !st) return st;
  }
  return {};
}

Status JournalFile::sync() {
  if (!FlushFileBuffers(asHandle(handle_)))
    return std::unexpected(sysError("sync", path_, lastErrno()));
  return {};
}

}  // namespace base
