// The Windows side of the folders.
#include <windows.h>

#include <cerrno>
#include <utility>

#include "base/files_errors.hpp"
#include "base/files_win.hpp"
#include "base/folder.hpp"
#include "base/temporary_name.hpp"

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

Result<EntryKind> entryKind(const std::string& path) {
  std::wstring w;
  if (!wide(path, w)) return std::unexpected(sysError("stat", path, EINVAL));
  const DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return EntryKind::Missing;
    return std::unexpected(sysError("stat", path, errnoFor(code)));
  }
  // A junction or a folder link is a reparse point: a link, as on POSIX.
  const bool folder =
      (a & FILE_ATTRIBUTE_DIRECTORY) != 0 && (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  return folder ? EntryKind::Folder : EntryKind::Other;
}

Status renameEntry(const std::string& from, const std::string& to) {
  std::wstring wfrom, wto;
  if (!wide(from, wfrom) || !wide(to, wto))
    return std::unexpected(sysError("rename", from + " to " + to, EINVAL));
  if (!MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::unexpected(sysError("rename", from + " to " + to, lastErrno()));
  return {};
}

Status removeFolder(const std::string& path) {
  std::wstring w;
  if (!wide(path, w)) return std::unexpected(sysError("remove", path, EINVAL));
  if (!RemoveDirectoryW(w.c_str())) return std::unexpected(sysError("remove", path, lastErrno()));
  return {};
}

Status syncFolder(const std::string&) {
  return {};
}

Result<std::string> makeTemporaryFolder(const std::string& dir) {
  const bool bare = !dir.empty() &&
                    (dir.back() == '\\' || dir.back() == '/' || (dir.size() == 2 && dir[1] == ':'));
  const std::string prefix = bare || dir.empty() ? dir : dir + '\\';
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    std::string path = prefix + temporaryName();
    std::wstring w;
    if (!wide(path, w)) return std::unexpected(sysError("mkdir", dir, EINVAL));
    // The folder's access follows its parent's, as the output files' does.
    if (CreateDirectoryW(w.c_str(), nullptr)) return path;
    err = lastErrno();
  }
  return std::unexpected(sysError("mkdir", dir, err));
}

namespace {

// The claim's file in the folder. The handle is kept as an integer: no
// <windows.h> in the header.
constexpr wchar_t kClaimName[] = L"\\.tw-claim";

HANDLE handleOf(intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

}  // namespace

void FolderClaim::release() {
  // Closing the handle removes the file.
  if (handle_ != -1) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

FolderClaim claimFolder(const std::string& path) {
  FolderClaim claim;
  std::wstring w;
  if (!wide(path, w)) return claim;
  while (!w.empty() && (w.back() == L'\\' || w.back() == L'/')) w.pop_back();
  w += kClaimName;
  // Open without sharing: while this handle lives, every other open of the
  // file fails with a sharing violation. The system closes the handle when the
  // process ends, however it ends, and so removes the file.
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    claim.busy_ = GetLastError() == ERROR_SHARING_VIOLATION;
    return claim;
  }
  claim.handle_ = reinterpret_cast<intptr_t>(h);
  return claim;
}

}  // namespace base
