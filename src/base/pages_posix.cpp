#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "base/pages.hpp"

namespace base {

void releasePages(const char* from, const char* to) {
  const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = (uintptr_t(from) + page - 1) / page * page;
  const auto last = uintptr_t(to) / page * page;
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

bool untouchedRoomIsFree() {
  // Read once: 0 (heuristic) and 1 (always) overcommit; 2 counts every byte taken.
  static const bool free = [] {
    int fd = ::open("/proc/sys/vm/overcommit_memory", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char mode = 0;
    const bool read = ::read(fd, &mode, 1) == 1;
    ::close(fd);
    return read && (mode == '0' || mode == '1');
  }();
  return free;
}

}  // namespace base
