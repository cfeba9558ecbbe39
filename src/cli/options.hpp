// Flags shared by the commands that talk to SWIS.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "swis/client.hpp"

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

// The client settings of a command: flags, and the account from ORION_USER and
// ORION_PASSWORD; nullopt when either variable is unset or empty.
inline std::optional<swis::Config> connectionConfig(const ConnectionOptions& o) {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string() : std::string(v);
  };
  swis::Config cfg;
  cfg.User = env("ORION_USER");
  cfg.Password = env("ORION_PASSWORD");
  if (cfg.User.empty() || cfg.Password.empty()) return std::nullopt;
  cfg.Host = o.host;
  cfg.Port = o.port;
  cfg.Insecure = o.insecure;
  return cfg;
}

}  // namespace cli
