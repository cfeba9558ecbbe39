#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "base/text.hpp"
#include "base/time.hpp"
#include "cli/cli.hpp"
#include "cli/options.hpp"
#include "cli/terminal_out.hpp"
#include "swis/client.hpp"
#include "swis/trust.hpp"

namespace cli {
namespace {

struct NodeRow {
  int64_t NodeID = 0;
};

}  // namespace
}  // namespace cli

JSON_LOCAL_FIELD_TABLE(cli::NodeRow, field<&cli::NodeRow::NodeID>("NodeID"))

namespace cli {
namespace {

// doctor's NPM check: the module names joined with commas contain "NPM" in
// any ASCII letter case. A substring test, unlike the extraction's module gate
// (which wants a whole name): "NPM-Extra" passes here.
bool mentionsNPM(const std::vector<std::string>& modules) {
  return base::asciiUpper(base::join(modules, ",")).find("NPM") != std::string::npos;
}

constexpr std::string_view kCertificateHint =
    "verify the Orion TLS certificate or explicitly use --insecure";

// A pin is not turned off by --insecure: the way on is to compare.
constexpr std::string_view kPinHint = "compare the Orion TLS certificate with the --pin value";

std::string_view probeHint(const base::Error& e) {
  if (e.has(base::Error::kAuthentication))
    return "check ORION_USER, ORION_PASSWORD and the SWIS read role";
  if (e.has(base::Error::kPinMismatch)) return kPinHint;
  if (e.has(base::Error::kCertificate)) return kCertificateHint;
  return "check --host, --port and SWIS TCP reachability";
}

// After a failed certificate check: what the server presents, read over a
// connection of its own that sends nothing, and how to trust it. Every line is
// indented, so none begins with PASS or FAIL.
void showCertificate(const base::Context& ctx, const std::string& url, TerminalOut& out) {
  auto cert = swis::ReadServerCertificate(ctx, url, std::chrono::nanoseconds{0});
  if (!cert) {
    out << "  the server certificate could not be shown: " << cert.error().text << "\n";
    return;
  }
  out << "  subject: " << cert->Subject << "\n";
  out << "  issuer: " << cert->Issuer << "\n";
  out << "  valid from " << cert->NotBefore << " until " << cert->NotAfter << "\n";
  out << "  SHA-256 fingerprint: " << cert->SHA256 << "\n";
  out << "  SHA-1 thumbprint: " << cert->Thumbprint << "\n";
  out << "  pin: --pin " << cert->Pin << "\n";
  out << "  next step: compare the fingerprint with the certificate "
         "in the Orion server's IIS bindings; "
         "if they match, rerun with --pin "
      << cert->Pin << "\n";
}

// With a pin the key is what is trusted, and an expired certificate is still
// accepted: a note says so, so that nobody is surprised when the certificate is
// renewed with a new key. Nothing when the certificate cannot be read.
void noteExpiry(const base::Context& ctx, const std::string& url, TerminalOut& out) {
  auto cert = swis::ReadServerCertificate(ctx, url, std::chrono::nanoseconds{0});
  if (!cert) return;
  // Both in the form "2006-01-02 15:04:05Z", which sorts as the instants do.
  std::string now = base::formatRFC3339(base::nowUTC()).substr(0, 19) + "Z";
  now[10] = ' ';
  if (cert->NotAfter < now)
    out << "  note: the server certificate expired on " << cert->NotAfter
        << "; it is accepted because its public key matches the pin\n";
}

// Runs the checks, writing one line per step; false when a step failed.
bool runDoctor(const ConnectionOptions& o, TerminalOut& out) {
  auto cfg = connectionConfig(o);
  if (!cfg) {
    out << "FAIL credentials: set ORION_USER and ORION_PASSWORD for a read-only SWIS account\n";
    return false;
  }
  auto client = swis::New(*cfg);
  if (!client && client.error().is(base::Error::kTrustSetting)) {
    out << "FAIL TLS trust: " << client.error().text << "; next step: check --ca-file and --pin\n";
    return false;
  }
  if (!client) {
    out << "FAIL host: " << client.error().text << "; provide --host and optionally --port\n";
    return false;
  }
  base::Context ctx{};
  auto caps = (*client)->Probe(ctx);
  if (!caps) {
    const std::string_view hint = probeHint(caps.error());
    out << "FAIL SWIS reachability/TLS/auth: " << caps.error().text << "; next step: " << hint
        << "\n";
    if (hint == kCertificateHint || hint == kPinHint) showCertificate(ctx, (*client)->url(), out);
    return false;
  }
  const std::vector<std::string> modules = caps->Modules.value_or(std::vector<std::string>{});
  out << "PASS SWIS reachability, TLS and authentication (read-only Query)\n";
  if (!cfg->Pins.empty()) noteExpiry(ctx, (*client)->url(), out);
  out << "PASS Orion version: " << caps->Version << "\n";
  out << "PASS modules present: " << base::join(modules, ", ") << "\n";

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
  if (!mentionsNPM(modules)) {
    out << "FAIL NPM module absent; "
           "next step: use an Orion instance with NPM for interface and poller inventory\n";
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
    if (!ok) *outcome = base::Error::failed("doctor checks failed");
  });
  return cmd;
}

}  // namespace cli
