// The Windows side of the process limits: no address space limit of the
// ulimit kind.
#include "base/limits.hpp"

namespace base {

bool addressSpaceLimited() {
  return false;
}

}  // namespace base
