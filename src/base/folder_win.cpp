// The Windows side of the folder contents.
#include <windows.h>

#include <cerrno>

#include "base/files_errors.hpp"
#include "base/files_win.hpp"
#include "base/folder.hpp"

namespace base {
namespace {

// The UTF-8 form of a name the system gives in UTF-16.
std::string narrow(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the terminating null, so 1 is an empty name and 0 a failed conversion; "ab"
  // gives 3 and a string of 2.
  if (n <= 1) return {};
  std::string out(size_t(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

Result<std::vector<std::string>> listFolder(const std::string& path) {
  std::wstring w;
  if (!wide(path, w)) return std::unexpected(sysError("open folder", path, EINVAL));
  // The search takes a pattern, not a folder: "C:\logs" becomes "C:\logs\*", and "C:\" gets no
  // second separator.
  if (!w.empty() && w.back() != L'\\' && w.back() != L'/') w += L'\\';
  w += L'*';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(w.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(sysError("open folder", path, lastErrno()));
  std::vector<std::string> names;
  do {
    std::string name = narrow(found.cFileName);
    if (!name.empty() && name != "." && name != "..") names.push_back(std::move(name));
  } while (FindNextFileW(h, &found));
  // Read before FindClose, which may change the last error. The loop also ends when a call fails,
  // and then the names gathered so far are dropped for an error.
  const DWORD err = GetLastError();
  FindClose(h);
  if (err != ERROR_NO_MORE_FILES)
    return std::unexpected(sysError("read folder", path, errnoFor(err)));
  return names;
}

}  // namespace base
