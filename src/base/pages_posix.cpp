#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/pages.hpp"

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
constexpr char kLargePages[] = "glibc.malloc.hugetlb=1";

// True when the system gives large pages only to memory that asks for them
// ("always" gives them to all, "never" to none).
bool largePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  return std::getline(in, modes) && modes.find("[madvise]") != std::string::npos;
}

}  // namespace

void useLargePages(char** argv) {
  const char* set = std::getenv(kTunables);
  const std::string before = set != nullptr ? set : "";
  // Already started so, or the user chose for the allocator.
  if (before.find("glibc.malloc.hugetlb") != std::string::npos) return;
  if (!largePagesOnRequest()) return;
  const std::string after = before.empty() ? kLargePages : before + ":" + kLargePages;
  if (::setenv(kTunables, after.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Not started again: run on as before.
  if (set != nullptr) {
    (void)::setenv(kTunables, before.c_str(), 1);
  } else {
    (void)::unsetenv(kTunables);
  }
}

#else

void useLargePages(char**) {}

#endif

}  // namespace base
