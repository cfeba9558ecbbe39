// What the system lets this process have.
#pragma once

namespace base {

// True when the process's address space is limited (ulimit -v on POSIX;
// never on Windows). Work that could run on a thread of its own then runs on
// the caller's: a thread's stack and its own malloc arena take tens of MB of
// address space, and whether they could be had would decide, limit by limit,
// whether a run fits.
bool addressSpaceLimited();

}  // namespace base
