// The POSIX side of the interruption handling: signal handlers that use only
// async-signal-safe calls.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "base/interrupt.hpp"

namespace base {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kNameRoom = 64;

// The registered temporary file: changed only while the interrupts are held
// back, read only by the handler. `dirfd` is -1 when nothing is registered.
struct Registered {
  volatile sig_atomic_t dirfd = -1;
  char name[kNameRoom] = {};
};

Registered registered;
int holdDepth = 0;  // nesting of InterruptsHeld on the main thread
sigset_t maskBeforeHold;

sigset_t interruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kInterrupts) sigaddset(&set, sig);
  return set;
}

void onInterrupt(int sig) {
  int fd = registered.dirfd;
  if (fd >= 0) ::unlinkat(fd, registered.name, 0);
  // End as the signal itself would have: default disposition, raised again and
  // delivered as soon as it is no longer blocked.
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + sig);  // not reached
}

}  // namespace

void installInterruptHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onInterrupt;
  sa.sa_mask = interruptSet();  // one handler at a time
  for (int sig : kInterrupts) {
    struct sigaction old;
    // A signal ignored by whoever started the program (nohup, a background
    // job) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
  // A write past the file size limit then fails with EFBIG instead of ending
  // the process.
  struct sigaction ign;
  std::memset(&ign, 0, sizeof ign);
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGXFSZ, &ign, nullptr);
}

void registerTemporary(int dirfd, const char* name) {
  InterruptsHeld held;
  registered.dirfd = -1;
  size_t n = std::strlen(name);
  if (dirfd < 0 || n == 0 || n >= kNameRoom) return;
  std::memcpy(registered.name, name, n + 1);
  registered.dirfd = dirfd;
}

void clearTemporary() {
  InterruptsHeld held;
  registered.dirfd = -1;
}

InterruptsHeld::InterruptsHeld() {
  if (holdDepth++ > 0) return;
  sigset_t set = interruptSet();
  ::pthread_sigmask(SIG_BLOCK, &set, &maskBeforeHold);
}

InterruptsHeld::~InterruptsHeld() {
  if (--holdDepth > 0) return;
  ::pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

}  // namespace base
