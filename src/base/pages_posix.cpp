#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "base/pages.hpp"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

namespace base {

void releasePages(const char* from, const char* to) {
  const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = (uintptr_t(from) + page - 1) / page * page;
  const auto last = uintptr_t(to) / page * page;
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";
// Large pages, and one arena for every thread: glibc asks for large pages only
// for its main arena, so that what the decoding and writing threads allocate
// would otherwise be faulted in a small page at a time.
constexpr std::string_view kLargePages = "glibc.malloc.hugetlb";
constexpr std::string_view kSettings[][2] = {{kLargePages, "1"}, {"glibc.malloc.arena_max", "1"}};

// The mark of the second start, set for it and removed by it before anything
// else runs: it holds the name the process had before (/proc/self/comm). The
// C library removes none of its own variables from a privileged process's
// environment, but may take the allocator settings out, so the mark, not the
// settings, tells the second start that it is one.
constexpr char kStartedAgain[] = "TARNWICK_STARTED_AGAIN_AS";
// The name the kernel gives a process that executes /proc/self/exe.
constexpr std::string_view kExeName = "exe";

// True when the system gives large pages only to memory that asks for them
// ("always" gives them to all, "never" to none).
bool largePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  return std::getline(in, modes) && modes.find("[madvise]") != std::string::npos;
}

// True when `tunables` (name=value settings between colons) sets `name`.
bool names(std::string_view tunables, std::string_view name) {
  for (size_t at = 0; at <= tunables.size();) {
    size_t end = tunables.find(':', at);
    if (end == std::string_view::npos) end = tunables.size();
    std::string_view one = tunables.substr(at, end - at);
    if (one.substr(0, one.find('=')) == name) return true;
    at = end + 1;
  }
  return false;
}

// The process's name (what ps, top, pidof and pkill see), or empty.
std::string processName() {
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// The last part of a path.
std::string_view baseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// In the second start: the mark removed, and the name of the first start
// given back, which executing /proc/self/exe replaced with "exe".
void endSecondStart(const char* mark) {
  const std::string before = mark;
  (void)::unsetenv(kStartedAgain);
  if (before.empty() || processName() != kExeName) return;
  (void)::prctl(PR_SET_NAME, before.c_str(), 0, 0, 0);
}

}  // namespace

void useLargePages(char** argv) {
  if (const char* mark = std::getenv(kStartedAgain); mark != nullptr) {
    // Started again already (or the mark came from outside): it runs as it is.
    endSecondStart(mark);
    return;
  }
  // A privileged program (setuid, setgid, file capabilities): the C library
  // ignores the allocator settings there and takes them out of the
  // environment, so there is nothing to gain, and it is not started again.
  if (::getauxval(AT_SECURE) != 0) return;
  const char* set = std::getenv(kTunables);
  const std::string before = set != nullptr ? set : "";
  // The user chose for the allocator; what the user set otherwise is kept.
  if (names(before, kLargePages)) return;
  if (!largePagesOnRequest()) return;
  std::string after = before;
  for (const auto& [name, value] : kSettings) {
    if (names(before, name)) continue;
    if (!after.empty()) after += ':';
    after.append(name).append("=").append(value);
  }
  std::string name = processName();
  if (name.empty() && argv[0] != nullptr) name = std::string(baseName(argv[0]).substr(0, 15));
  if (::setenv(kTunables, after.c_str(), 1) != 0) return;
  if (::setenv(kStartedAgain, name.c_str(), 1) == 0) {
    // The file this process runs, whatever has since become of its path (a
    // new version put in its place, a rename, a removal): the same program
    // starts again, with the same arguments.
    ::execv("/proc/self/exe", argv);
  }
  // Not started again: run on as before.
  (void)::unsetenv(kStartedAgain);
  if (set != nullptr) {
    (void)::setenv(kTunables, before.c_str(), 1);
  } else {
    (void)::unsetenv(kTunables);
  }
}

// glibc's padding when nobody chose one (mallopt(3)).
constexpr size_t kDefaultTopPad = size_t(128) << 10;

HeapAhead::HeapAhead() {
  const char* set = std::getenv(kTunables);
  if (set != nullptr && names(set, "glibc.malloc.top_pad")) return;
  void* end = ::sbrk(0);
  if (end == reinterpret_cast<void*>(-1)) return;
  start_ = ready_ = static_cast<char*>(end);
}

HeapAhead::~HeapAhead() {
  if (pad_ != 0) (void)::mallopt(M_TOP_PAD, int(kDefaultTopPad));
}

void HeapAhead::keepUp() {
  if (start_ == nullptr) return;
  char* end = static_cast<char*>(::sbrk(0));
  if (end <= ready_) {
    ready_ = std::min(ready_, end);  // the heap was given back
    return;
  }
  const size_t grown = size_t(end - start_);
  if (grown < kHeapAheadFrom) {
    ready_ = end;  // written a page at a time, as usual
    return;
  }
  const size_t pad = std::min(kHeapAheadMost, grown / 16);
  if (pad > pad_ && ::mallopt(M_TOP_PAD, int(pad)) == 1) pad_ = pad;
  // A kernel that cannot (before Linux 5.14) leaves the pages to be faulted in
  // as they are written.
  (void)::madvise(ready_, size_t(end - ready_), MADV_POPULATE_WRITE);
  ready_ = end;
}

#else

void useLargePages(char**) {}

HeapAhead::HeapAhead() {}
HeapAhead::~HeapAhead() {}
void HeapAhead::keepUp() {}

#endif

}  // namespace base
