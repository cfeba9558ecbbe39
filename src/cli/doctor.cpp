#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "cli/cli.hpp"
#include "cli/options.hpp"
#include "cli/terminal_out.hpp"
#include "swis/client.hpp"

namespace cli {
namespace {

struct NodeRow {
  int64_t NodeID = 0;
};

}  // namespace
}  // namespace cli

template <>
struct json::Fields<cli::NodeRow> {
  static std::span<const Field<cli::NodeRow>> get() {
    static constexpr Field<cli::NodeRow> table[] = {field<&cli::NodeRow::NodeID>("NodeID")};
    return table;
  }
};

namespace cli {
namespace {

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  return out;
}

std::string probeHint(const std::string& text) {
  if (text.find("authentication") != std::string::npos)
    return "check ORION_USER, ORION_PASSWORD and the SWIS read role";
  if (text.find("certificate") != std::string::npos) {
    return "verify the Orion TLS certificate or explicitly use --insecure";
  }
  return "check --host, --port and SWIS TCP reachability";
}

// Runs the checks, writing one line per step; false when a step failed.
bool runDoctor(const ConnectionOptions& o, TerminalOut& out) {
  auto cfg = connectionConfig(o);
  if (!cfg) {
    out << "FAIL credentials: set ORION_USER and ORION_PASSWORD for a read-only SWIS account\n";
    return false;
  }
  auto client = swis::New(*cfg);
  if (!client) {
    out << "FAIL host: " << client.error().text << "; provide --host and optionally --port\n";
    return false;
  }
  base::Context ctx{};
  auto caps = (*client)->Probe(ctx);
  if (!caps) {
    out << "FAIL SWIS reachability/TLS/auth: " << caps.error().text
        << "; next step: " << probeHint(caps.error().text) << "\n";
    return false;
  }
  const std::vector<std::string> modules = caps->Modules.value_or(std::vector<std::string>{});
  out << "PASS SWIS reachability, TLS and authentication (read-only Query)\n";
  out << "PASS Orion version: " << caps->Version << "\n";
  out << "PASS modules present: " << joined(modules) << "\n";

  std::vector<NodeRow> nodes;
  auto st = (*client)->Query(ctx, "SELECT TOP 1 NodeID FROM Orion.Nodes", nullptr, nodes);
  if (!st) {
    out << "FAIL node visibility: " << st.error().text
        << "; next step: grant read access to Orion.Nodes\n";
    return false;
  }
  if (nodes.empty()) {
    out << "FAIL no visible nodes; next step: check account scope or add a visible Orion node\n";
    return false;
  }
  std::string names;
  for (size_t i = 0; i < modules.size(); ++i) {
    if (i > 0) names += ",";
    names += modules[i];
  }
  for (char& c : names) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  if (names.find("NPM") == std::string::npos) {
    out << "FAIL NPM module absent; next step: use an Orion instance with NPM for interface and "
           "poller inventory\n";
    return false;
  }
  out << "PASS node visibility: at least " << nodes.size() << " node visible\n";
  return true;
}

}  // namespace

std::shared_ptr<CLI::App> doctorCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Diagnose a read-only Orion connection", "doctor");
  auto opts = std::make_shared<ConnectionOptions>();
  addConnectionFlags(*cmd, *opts);
  cmd->callback([outcome, opts] {
    // Server texts in the lines are written with their control characters escaped.
    TerminalOut out(std::cout);
    bool ok = runDoctor(*opts, out);
    out.flush();
    if (!ok) *outcome = base::Error{"doctor checks failed", nullptr, nullptr};
  });
  return cmd;
}

}  // namespace cli
