// What happens when the process is told to stop (SIGINT, SIGTERM, SIGHUP): the one
// temporary output file in progress is removed, then the process ends the way
// the signal would have ended it (status 128 + the signal number for a shell),
// writing nothing. A write past the file size limit fails as an error instead of
// ending the process.
//
// This is the only place that keeps state for the signal handlers: the folder and
// name of the temporary file being written, registered by the output file code.
#pragma once

namespace base {

// Installs the handlers; called once at program start, before any command runs.
void installInterruptHandlers();

// Registers the temporary file `name` in the folder open as `dirfd` as the one to
// remove on interruption, replacing any earlier registration. `name` is a bare
// file name of at most 63 bytes; longer names are not registered.
void registerTemporary(int dirfd, const char* name);

// Forgets the registered file (it was renamed into place or removed).
void clearTemporary();

// Holds back the interrupting signals while it lives, so that a file and its
// registration (or its rename and its unregistration) happen together. A signal
// that arrives meanwhile is handled when the outermost hold ends.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

}  // namespace base
