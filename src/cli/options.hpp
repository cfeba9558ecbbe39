// Flags shared by the commands that talk to SWIS.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace cli {

struct ConnectionOptions {
  std::string host;
  int64_t port = 0;
  bool insecure = false;
};

inline void addConnectionFlags(CLI::App& cmd, ConnectionOptions& o) {
  cmd.add_option("--host", o.host, "Orion SWIS host");
  cmd.add_option("--port", o.port, "SWIS port (default 17774)");
  cmd.add_flag("--insecure", o.insecure, "skip TLS certificate verification");
}

}  // namespace cli
