#include <CLI/CLI.hpp>

#include "cli/cli.hpp"
#include "cli/options.hpp"

namespace cli {

struct ExtractOptions {
  ConnectionOptions conn;
  bool redact = false;
  std::string out = "estate.json";
};

std::shared_ptr<CLI::App> extractCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Read an estate into versioned JSON", "extract");
  auto opts = std::make_shared<ExtractOptions>();
  addConnectionFlags(*cmd, opts->conn);
  cmd->add_flag("--redact", opts->redact, "replace sensitive identifiers before sharing");
  cmd->add_option("--out", opts->out, "output JSON file")->capture_default_str();
  cmd->callback([outcome, opts] { *outcome = base::Error{"extract is not built yet", nullptr, nullptr}; });
  return cmd;
}

}  // namespace cli
