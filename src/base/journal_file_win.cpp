// The Windows side of the journal file: a handle opened for reading and
// writing, shared for reading only, made with the rules of the output files
// (the folder's inherited access rules). An existing file is used only when it
// is a regular file of the running user's with one name.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <string>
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

namespace {

// The security identifier of the running user (`which` TokenUser) or of the
// owner given to what it creates (TokenOwner: the Administrators group for an
// elevated administrator), copied into `out`.
bool tokenSid(TOKEN_INFORMATION_CLASS which, std::string& out) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, which, nullptr, 0, &size);
  std::string info(size, '\0');
  bool ok = size > 0 && GetTokenInformation(token, which, info.data(), size, &size);
  CloseHandle(token);
  if (!ok) return false;
  PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid
                                : reinterpret_cast<TOKEN_OWNER*>(info.data())->Owner;
  if (!IsValidSid(sid)) return false;
  out.assign(static_cast<const char*>(sid), GetLengthSid(sid));
  return true;
}

// True when the file of `h` is owned by the running user (or by the owner it
// gives what it creates).
bool ownedByUser(HANDLE h) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &sd) != ERROR_SUCCESS)
    return false;
  bool mine = false;
  if (owner != nullptr && IsValidSid(owner)) {
    std::string sid(static_cast<const char*>(owner), GetLengthSid(owner));
    std::string user, creator;
    mine = (tokenSid(TokenUser, user) && sid == user) ||
           (tokenSid(TokenOwner, creator) && sid == creator);
  }
  LocalFree(sd);
  return mine;
}

// Why what `path` names is not a regular file, from its attributes; empty
// when it is one or is missing.
std::string kindAt(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return "";
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return "is a symbolic link, not a regular file";
  if (a & FILE_ATTRIBUTE_DIRECTORY) return "is a directory, not a regular file";
  if (a & FILE_ATTRIBUTE_DEVICE) return "is a device, not a regular file";
  return "";
}

// Why the open file `h` may not serve as this user's journal; empty when it may.
std::string unfit(HANDLE h) {
  if (GetFileType(h) != FILE_TYPE_DISK) return "is a device, not a regular file";
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return "cannot be examined";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return "is a symbolic link, not a regular file";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory, not a regular file";
  if (!ownedByUser(h)) return "belongs to another user";
  if (info.nNumberOfLinks != 1)
    return "has " + std::to_string(info.nNumberOfLinks) + " names (a hard link shares it)";
  return "";
}

}  // namespace

Result<JournalFile> openJournal(const std::string& path, std::string& refused) {
  refused.clear();
  std::wstring w;
  if (path.empty() || !wide(path, w)) return std::unexpected(sysError("open", path, EINVAL));
  // A link, a folder or a device is told by its attributes before it is
  // opened; the file opened is checked again, its name may have been swapped.
  if (refused = kindAt(w); !refused.empty()) return JournalFile();
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      refused = "changed while it was opened";
      return JournalFile();
    }
  }
  if (h == INVALID_HANDLE_VALUE) {
    if (refused = kindAt(w); !refused.empty()) return JournalFile();
    return std::unexpected(sysError("open", path, lastErrno()));
  }
  if (refused = unfit(h); !refused.empty()) {
    CloseHandle(h);
    return JournalFile();
  }
  JournalFile f;
  f.path_ = path;
  f.handle_ = reinterpret_cast<intptr_t>(h);
  return f;
}

Result<uint64_t> JournalFile::size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(asHandle(handle_), &size))
    return std::unexpected(sysError("stat", path_, lastErrno()));
  return uint64_t(size.QuadPart);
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

void removeOwnFile(const std::string& beside, const std::string& name) {
  const size_t slash = beside.find_last_of("/\\:");
  const std::string path = slash == std::string::npos ? name : beside.substr(0, slash + 1) + name;
  std::wstring w;
  if (!wide(path, w) || !kindAt(w).empty()) return;
  HANDLE h = CreateFileW(w.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  if (unfit(h).empty()) {
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
  }
  CloseHandle(h);
}

}  // namespace base
