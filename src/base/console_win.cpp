#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

#include "base/console.hpp"

namespace base {

void useBinaryStandardStreams() {
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
}

bool stderrIsTerminal() {
  // _isatty alone also holds for the NUL device; a console has a console mode.
  if (::_isatty(::_fileno(stderr)) == 0) return false;
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
  // The progress line rewrites itself with control sequences, which a console
  // of Windows 10 and later interprets once asked to; an older one shows none.
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  return SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool startedFromDesktop() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  bool found = false;
  PROCESSENTRY32W e;
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snap, &e); more && !found; more = Process32NextW(snap, &e)) {
    if (e.th32ProcessID == self) {
      parent = e.th32ParentProcessID;
      found = true;
    }
  }
  bool explorer = false;
  if (found && parent != 0) {
    e.dwSize = sizeof e;
    for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e)) {
      if (e.th32ProcessID == parent) {
        explorer = _wcsicmp(e.szExeFile, L"explorer.exe") == 0;
        break;
      }
    }
  }
  CloseHandle(snap);
  return explorer;
}

}  // namespace base
