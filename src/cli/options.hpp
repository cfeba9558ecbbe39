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
  std::string caFile;
  std::string pin;
};

inline void addConnectionFlags(CLI::App& cmd, ConnectionOptions& o) {
  cmd.add_option("--host", o.host, "Orion SWIS host");
  cmd.add_option("--port", o.port, "SWIS port (default 17774)");
  cmd.add_flag("--insecure", o.insecure, "skip TLS certificate verification");
  cmd.add_option("--ca-file", o.caFile,
                 "PEM file of CA certificates to trust instead of the system store");
  cmd.add_option("--pin", o.pin,
                 "trust the server's public key: sha256//BASE64[;...] (doctor shows it)");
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
  cfg.CAFile = o.caFile;
  cfg.Pins = o.pin;
  return cfg;
}

}  // namespace cli
