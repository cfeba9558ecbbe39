#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/console.hpp"
#include "base/interrupt.hpp"
#include "base/pages.hpp"
#include "base/terminal_text.hpp"
#include "cli/cli.hpp"

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "pilot"
#endif

int main(int argc, char** argv) {
  if (cli::heapTakesLargePages(argc, argv)) base::useLargePages(argv);
  base::useBinaryStandardStreams();
  // Double-clicked on the desktop: the console window would close before
  // anyone could read a thing, so no command runs; a notice shows instead.
  if (base::startedFromDesktop()) {
    std::fputs(cli::kDesktopNotice, stderr);
    std::fflush(stderr);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return 1;
  }
  base::installInterruptHandlers();
  std::optional<base::Error> err;
  try {
    auto program = cli::New(TARNWICK_VERSION);
    std::vector<std::string> args(argv + 1, argv + argc);
    err = cli::Execute(program, args);
  } catch (const std::bad_alloc&) {
    // The commands say what they were doing when memory ran out; this is for
    // whatever lies outside them (building the command tree, parsing flags).
    err = base::Error::failed("out of memory");
  }
  std::fflush(stdout);
  if (!err) return 0;
  // The text may quote what a server sent or what an input file held.
  std::fprintf(stderr, "%s\n", base::terminalSafe(err->text).c_str());
  return err->is(base::Error::kNotSupported) ? 2 : 1;
}
