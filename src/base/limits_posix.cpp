// The POSIX side of the process limits.
#include <sys/resource.h>

#include "base/limits.hpp"

namespace base {

bool addressSpaceLimited() {
  struct rlimit limit;
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

}  // namespace base
