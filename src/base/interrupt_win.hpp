// The Windows side of the interruption handling, as the Windows output files use
// it: a temporary file is registered by its full path (there are no folder
// descriptors), and removed when the console asks the program to stop (Ctrl-C,
// Ctrl-Break, the window closing, logoff, shutdown).
#pragma once

#include <string>

namespace base {

// Registers the temporary file at `path` as the one to remove on interruption,
// replacing any earlier registration. Call it with the interrupts held
// (InterruptsHeld) together with the file's creation.
void registerTemporaryPath(const std::wstring& path);

}  // namespace base
