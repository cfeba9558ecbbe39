#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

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
// Large pages, and one arena for every thread: glibc asks for large pages only
// for its main arena, so that what the decoding and writing threads allocate
// would otherwise be faulted in a small page at a time.
constexpr std::string_view kLargePages = "glibc.malloc.hugetlb";
constexpr std::string_view kSettings[][2] = {{kLargePages, "1"}, {"glibc.malloc.arena_max", "1"}};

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

}  // namespace

void useLargePages(char** argv) {
  const char* set = std::getenv(kTunables);
  const std::string before = set != nullptr ? set : "";
  // Already started so, or the user chose for the allocator; what the user
  // set otherwise is kept.
  if (names(before, kLargePages)) return;
  if (!largePagesOnRequest()) return;
  std::string after = before;
  for (const auto& [name, value] : kSettings) {
    if (names(before, name)) continue;
    if (!after.empty()) after += ':';
    after.append(name).append("=").append(value);
  }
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
