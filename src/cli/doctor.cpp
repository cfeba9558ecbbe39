#include <CLI/CLI.hpp>

#include "cli/cli.hpp"
#include "cli/options.hpp"

namespace cli {

std::shared_ptr<CLI::App> doctorCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Diagnose a read-only Orion connection", "doctor");
  auto opts = std::make_shared<ConnectionOptions>();
  addConnectionFlags(*cmd, *opts);
  cmd->callback([outcome, opts] { *outcome = base::Error{"doctor is not built yet", nullptr, nullptr}; });
  return cmd;
}

}  // namespace cli
