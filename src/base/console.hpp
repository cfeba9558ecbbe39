// The program's standard streams and how it was started. One implementation per
// platform: console_posix.cpp, console_win.cpp.
#pragma once

namespace base {

// Makes standard output and standard error pass every byte unchanged: on
// Windows they are switched to binary mode, so a line ends in a line feed alone
// as on Linux. Called once at start, before anything is written.
void useBinaryStandardStreams();

// True when standard error is an interactive terminal that understands the
// control sequences of the progress line ("\r", "\033[K").
bool stderrIsTerminal();

// True when the program was started from the desktop (its parent is the Windows
// Explorer: a double-click) rather than from a console; never on Linux.
bool startedFromDesktop();

}  // namespace base
