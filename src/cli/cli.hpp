// The command tree: tarnwick with doctor, extract, analyze, push and compile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace CLI {
class App;
}

namespace cli {

// "not available yet (pilot phase)", of kind kNotSupported: main exits with
// status 2 for it.
base::Error unavailableError();

// Where a command's run action leaves its outcome.
using Outcome = std::shared_ptr<std::optional<base::Error>>;

struct Program {
  std::shared_ptr<CLI::App> root;
  Outcome outcome;
};

Program New(const std::string& version);

// What the program says, instead of running a command, when it was started from
// the Windows desktop rather than from a console.
inline constexpr const char* kDesktopNotice =
    "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n";

// Parses `args` (without the program name), runs the chosen command, and returns
// its error, or a parse error in the framework's words. Help, version and
// completion output goes to standard output.
std::optional<base::Error> Execute(Program& p, const std::vector<std::string>& args);

// Whether the command named by main's arguments (`argc`, `argv`) runs with its
// heap on large pages (base::useLargePages, called before anything else).
// extract does: its records take new memory for minutes, and faulting it in a
// small page at a time cost a quarter of its time. analyze does not: it takes
// its new memory within a second, where a system that makes each fresh large
// page ready slowly (a virtual machine that hands free memory back to its
// host) made it up to twice as slow from one run to the next, and small pages
// are steady. The other commands allocate little. The command is the first
// argument that is not a flag (the program's own flags take no value).
bool heapTakesLargePages(int argc, char** argv);

// Builders of the subcommands; each binds its flags and run action.
std::shared_ptr<CLI::App> doctorCommand(Outcome outcome);
std::shared_ptr<CLI::App> extractCommand(Outcome outcome, const std::string& version);
std::shared_ptr<CLI::App> analyzeCommand(Outcome outcome);
std::shared_ptr<CLI::App> pushCommand(Outcome outcome);

}  // namespace cli
