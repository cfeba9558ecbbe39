// The Windows side of the interruption handling: a console control handler,
// which Windows runs on a thread of its own, removes the registered temporary
// file and ends the process as Ctrl-C would have. The registration and the
// handler share one lock, so a file and its registration (or its rename and its
// unregistration) happen together, as with the signals held back on POSIX.
#include <windows.h>

#include <string>

#include "base/interrupt.hpp"
#include "base/interrupt_win.hpp"

namespace base {
namespace {

// The status a process ends with when Ctrl-C ends it (STATUS_CONTROL_C_EXIT).
constexpr UINT kInterruptedStatus = 0xC000013A;

// The registered temporary file; empty when nothing is registered. Changed and
// read only under the lock. This and the lock are the only state kept for the
// handler.
struct Registered {
  CRITICAL_SECTION lock;
  wchar_t path[32768] = {};
  Registered() { InitializeCriticalSection(&lock); }
};

Registered& registered() {
  static Registered r;
  return r;
}

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  Registered& r = registered();
  EnterCriticalSection(&r.lock);  // held until the end: no new file gets registered
  if (r.path[0] != L'\0') DeleteFileW(r.path);
  ExitProcess(kInterruptedStatus);
  return TRUE;  // not reached
}

}  // namespace

void installInterruptHandlers() {
  (void)registered();
  // When whoever started the program turned Ctrl-C off for it, Windows does not
  // pass that event to the handler: it stays off.
  SetConsoleCtrlHandler(onControl, TRUE);
}

void registerTemporaryPath(const std::wstring& path) {
  InterruptsHeld held;
  Registered& r = registered();
  r.path[0] = L'\0';
  if (path.empty() || path.size() >= sizeof r.path / sizeof r.path[0]) return;
  path.copy(r.path, path.size());
  r.path[path.size()] = L'\0';
}

void clearTemporary() {
  InterruptsHeld held;
  registered().path[0] = L'\0';
}

// The output files of Windows register by path (registerTemporaryPath); this
// form, with a folder descriptor, has no use there.
void registerTemporary(int, const char*) {}

InterruptsHeld::InterruptsHeld() {
  EnterCriticalSection(&registered().lock);
}

InterruptsHeld::~InterruptsHeld() {
  LeaveCriticalSection(&registered().lock);
}

}  // namespace base
