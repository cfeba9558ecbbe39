#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/console.hpp"
#include "base/files.hpp"
#include "checkpoint/checkpoint.hpp"
#include "cli/cli.hpp"
#include "cli/duration.hpp"
#include "cli/estate_file.hpp"
#include "cli/memory.hpp"
#include "cli/options.hpp"
#include "cli/progress_line.hpp"
#include "extract/extract.hpp"
#include "swis/client.hpp"

namespace cli {
namespace {

struct ExtractOptions {
  ConnectionOptions conn;
  bool redact = false;
  bool monitoring = false;  // the document's "monitoring" member
  std::string out = "estate.json";
  std::string retryFor;  // empty: the three attempts of a query
  bool resume = false;
  int connections = 1;  // pages of an entity in flight at once
  std::string version;  // of this program, recorded in a checkpoint
};

// The most rows read of one entity: extract::kEntityRowCeiling, or a lower
// figure from TARNWICK_TEST_ENTITY_ROWS, so that the tests reach the ceiling
// with a few pages. The variable can only lower it.
int64_t rowCeiling() {
  const char* text = std::getenv("TARNWICK_TEST_ENTITY_ROWS");
  int64_t v = 0;
  if (text == nullptr) return extract::kEntityRowCeiling;
  auto r = std::from_chars(text, text + std::strlen(text), v);
  if (r.ec != std::errc() || *r.ptr != '\0' || v < 1) return extract::kEntityRowCeiling;
  return std::min(v, extract::kEntityRowCeiling);
}

// The client's settings: the connection, and with --retry-for its budget,
// whose pauses the progress line shows when there is one.
base::Result<swis::Config> clientConfig(const ExtractOptions& o, ProgressLine& line) {
  auto cfg = connectionConfig(o.conn);
  if (!cfg) return base::fail("set ORION_USER and ORION_PASSWORD in the environment");
  cfg->Connections = o.connections;
  if (o.retryFor.empty()) return *cfg;
  auto budget = parseDuration(o.retryFor);
  if (!budget) {
    return base::fail("invalid --retry-for " + o.retryFor +
                      ": use a duration such as 90s, 30m or 2h");
  }
  if (*budget > kLongestRetryBudget) {
    return base::fail("invalid --retry-for " + o.retryFor +
                      ": use a duration such as 90s, 30m or 2h, at most 168h (7 days)");
  }
  cfg->Retry.Budget = *budget;
  if (line.active()) {
    cfg->Retry.Waiting = [&line](const swis::WaitNotice& w) { line.waiting(w); };
    cfg->Sleep = line.sleeper();
  }
  return *cfg;
}

// Has the client answer the statements the checkpoint holds from it and
// record the others in it, once it is open (until then, and without one, the
// server answers and nothing is recorded).
void throughCheckpoint(swis::Config& cfg,
                       const std::unique_ptr<checkpoint::Checkpoint>& checkpoint) {
  cfg.Replay = [&checkpoint](std::string_view statement, std::string& body) {
    return checkpoint && checkpoint->replay(statement, body);
  };
  cfg.Record = [&checkpoint](std::string_view statement, std::string& body) -> base::Status {
    if (!checkpoint) return {};
    return checkpoint->record(statement, body);
  };
}

// The checkpoint beside the output, read and checked before the first request.
base::Result<std::unique_ptr<checkpoint::Checkpoint>> openCheckpoint(const ExtractOptions& o,
                                                                     const swis::Client& c,
                                                                     const swis::Config& cfg,
                                                                     const base::OutputFile& out) {
  if (!out.staged()) {
    return base::fail("--resume needs an output file, not " + o.out +
                      ": a checkpoint is kept beside it");
  }
  const checkpoint::RunIdentity id{c.host(), c.port(), cfg.User, o.version};
  auto cp = checkpoint::Checkpoint::open(checkpoint::checkpointPath(o.out), id, base::nowUTC());
  if (cp) (*cp)->setTemporary(out.temporary());
  return cp;
}

std::optional<base::Error> runExtract(const ExtractOptions& o) {
  ProgressLine line;
  auto cfg = clientConfig(o, line);
  if (!cfg) return cfg.error();
  std::unique_ptr<checkpoint::Checkpoint> checkpoint;
  if (o.resume) throughCheckpoint(*cfg, checkpoint);
  auto client = swis::New(*cfg);
  if (!client) return client.error();
  // The output is set up before the first request: a target that cannot be
  // written fails now, not after the whole extraction. For a regular file this
  // is a temporary file beside it, renamed into place at the end, so neither a
  // failed extraction nor a failed write destroys an existing estate file; it
  // is removed on any failure and on interruption.
  auto out = base::createOutput(o.out);
  if (!out) return base::wrap("create estate file", out.error());
  if (o.resume) {
    auto cp = openCheckpoint(o, **client, *cfg, *out);
    if (!cp) return cp.error();
    checkpoint = std::move(*cp);
  }
  EstateFile file(*out);
  extract::Progress progress = line.progress();
  progress.rowCeiling = rowCeiling();
  const base::Context ctx;  // never cancelled, no deadline
  auto doc = guardMemory("extracting the estate", [&] {
    return extract::Extract(ctx, **client, extract::Reading{o.redact, o.monitoring}, progress,
                            file.leadingWork(), checkpoint.get());
  });
  line.clear();
  if (!doc) return doc.error();
  client->reset();
  if (auto st = file.writeRest(*doc); !st) return st.error();
  // The checkpoint is whole and on the disk before the document is put in place.
  if (checkpoint) {
    if (auto st = checkpoint->sync(); !st) return st.error();
  }
  if (auto st = out->commit(); !st) return st.error();
  // The document is in place: the checkpoint has served.
  if (checkpoint) {
    if (auto st = checkpoint->remove(); !st) return st.error();
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<CLI::App> extractCommand(Outcome outcome, const std::string& version) {
  auto cmd = std::make_shared<CLI::App>("Read an estate into versioned JSON", "extract");
  auto opts = std::make_shared<ExtractOptions>();
  opts->version = version;
  addConnectionFlags(*cmd, opts->conn);
  cmd->add_flag("--redact", opts->redact, "replace sensitive identifiers before sharing");
  cmd->add_flag("--monitoring", opts->monitoring,
                "also read how Orion polls and watches the estate (SNMP versions and ports, "
                "credentials by name, engines, thresholds, the account's rights) into the "
                "document's \"monitoring\" member; never a secret");
  cmd->add_option("--out", opts->out, "output JSON file")->capture_default_str();
  cmd->add_option("--retry-for", opts->retryFor,
                  "keep trying through an outage for up to DURATION (90s, 30m, 2h)");
  cmd->add_flag("--resume", opts->resume,
                "keep a checkpoint beside the output and go on from it after an interruption");
  cmd->add_option("--connections", opts->connections,
                  "read up to N pages of an entity at once, each on a connection of its own (1 "
                  "to 8: N connections and N queries at once on the Orion server)")
      ->capture_default_str()
      ->check(CLI::Range(1, swis::kMostConnections));
  cmd->callback([outcome, opts] { *outcome = runExtract(*opts); });
  return cmd;
}

}  // namespace cli
