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

}  // namespace base
