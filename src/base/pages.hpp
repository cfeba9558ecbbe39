// The memory pages of the process: handing back those that will not be read
// again, and asking for large ones.
#pragma once

#include <cstddef>

namespace base {

// Releases the whole pages between `from` and `to` (a part of a buffer that its
// owner no longer reads); their content is undefined afterwards (zeros on
// Linux). Failing to release them only costs memory.
void releasePages(const char* from, const char* to);

// Has the C library's allocator take its memory in the system's large pages
// (transparent huge pages) where the system gives them only to those who ask:
// an estate's records take tens to hundreds of MB, and faulting them in a
// small page at a time costs more than reading them. Every thread then
// allocates from the one arena that gets them. The allocator takes that
// setting only as the process starts, so the program starts itself again,
// once, with it (`argv` as main got it; the call does not return then): the
// same file it runs (/proc/self/exe), marked by a variable of its own that the
// second start removes before anything else runs, giving the process back its
// name. Where there is nothing to gain (a privileged program, whose allocator
// settings the C library ignores), or the program cannot start again, it runs
// on as it is.
void useLargePages(char** argv);

}  // namespace base
