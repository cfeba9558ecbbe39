// Handing memory that will not be read again back to the system early.
#pragma once

#include <cstddef>

namespace base {

// Releases the whole pages between `from` and `to` (a part of a buffer that its
// owner no longer reads); their content is undefined afterwards (zeros on
// Linux). Failing to release them only costs memory.
void releasePages(const char* from, const char* to);

}  // namespace base
