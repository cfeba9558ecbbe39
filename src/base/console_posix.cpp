/*
 * Answers the console questions for POSIX, where the streams need no mode change.
 */
#include <unistd.h>

#include "base/console.hpp"

namespace base {

void useBinaryStandardStreams() {}

bool stderrIsTerminal() {
  return ::isatty(2) == 1;
}

bool startedFromDesktop() {
  return false;
}

}  // namespace base
