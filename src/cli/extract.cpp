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
#include "base/journal_file.hpp"
#include "cli/cli.hpp"
#include "cli/duration.hpp"
#include "cli/memory.hpp"
#include "cli/options.hpp"
#include "cli/progress_line.hpp"
#include "estate/document_write.hpp"
#include "extract/checkpoint.hpp"
#include "extract/extract.hpp"
#include "swis/client.hpp"

namespace cli {
namespace {

struct ExtractOptions {
  ConnectionOptions conn;
  bool redact = false;
  std::string out = "estate.json";
  std::string retryFor;  // empty: the three attempts of a query
  bool resume = false;
  std::string version;  // of this program, recorded in a checkpoint
};

// Who a run talks to, as a checkpoint records it.
extract::RunIdentity identity(const swis::Client& c, const swis::Config& cfg,
                              const std::string& version) {
  extract::RunIdentity id;
  id.host = c.host();
  id.port = c.port();
  id.user = cfg.User;
  id.programVersion = version;
  return id;
}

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

std::optional<base::Error> runExtract(const ExtractOptions& o) {
  auto cfg = connectionConfig(o.conn);
  if (!cfg) return base::Error::failed("set ORION_USER and ORION_PASSWORD in the environment");
  ProgressLine line;
  if (!o.retryFor.empty()) {
    auto budget = parseDuration(o.retryFor);
    if (!budget) {
      return base::Error::failed("invalid --retry-for " + o.retryFor +
                                 ": use a duration such as 90s, 30m or 2h");
    }
    if (*budget > kLongestRetryBudget) {
      return base::Error::failed("invalid --retry-for " + o.retryFor +
                                 ": use a duration such as 90s, 30m or 2h, at most 168h (7 days)");
    }
    cfg->Retry.Budget = *budget;
    if (line.active()) {
      cfg->Retry.Waiting = [&line](const swis::WaitNotice& w) { line.waiting(w); };
      cfg->Sleep = line.sleeper();
    }
  }
  auto client = swis::New(*cfg);
  if (!client) return client.error();

  // The output is set up before the first request: a target that cannot be
  // written fails now, not after the whole extraction. For a regular file this
  // is a temporary file beside it, renamed into place at the end, so neither a
  // failed extraction nor a failed write destroys an existing estate file; it
  // is removed on any failure and on interruption.
  auto out = base::createOutput(o.out);
  if (!out) return base::wrap("create estate file", out.error());

  // With --resume, the checkpoint beside the output is read (and checked)
  // before the first request, and the client answers the statements it holds
  // from it and records the others in it.
  std::unique_ptr<extract::Checkpoint> checkpoint;
  extract::Start start;
  if (o.resume) {
    if (!out->staged()) {
      return base::Error::failed("--resume needs an output file, not " + o.out +
                                 ": a checkpoint is kept beside it");
    }
    auto cp = extract::Checkpoint::open(extract::checkpointPath(o.out),
                                        identity(**client, *cfg, o.version), base::nowUTC());
    if (!cp) return cp.error();
    checkpoint = std::move(*cp);
    checkpoint->setTemporary(out->temporary());
    start.recorded = checkpoint->recorded();
    start.begun = [&](const extract::Origin& origin) {
      return checkpoint->begin(origin, o.redact);
    };
    cfg->Replay = [&](std::string_view statement, std::string& body) {
      return checkpoint->replay(statement, body);
    };
    cfg->Record = [&](std::string_view statement, std::string& body) {
      return checkpoint->record(statement, body);
    };
    client = swis::New(*cfg);
    if (!client) return client.error();
  }

  // The document goes out in two parts: its leading members (nodes, interfaces,
  // volumes, groups, pollers) are written on a second thread while the rest is
  // read, the remainder once the extraction is over. The first write error is
  // kept and reported after the extraction's own outcome. A special target (a
  // FIFO, a device) gets nothing before the extraction has succeeded: what is
  // written there cannot be taken back.
  base::Status written;
  base::Status synced;  // the first error sending the checkpoint to the disk
  const base::Sink sink = [&](std::string_view piece) {
    if (written) written = out->write(piece);
  };
  estate::DocumentWriter writer(sink);
  bool leadingOutOfMemory = false;
  extract::LeadingWork leading;
  if (out->staged())
    leading = [&](estate::Estate lead) {
      try {
        writer.leading(lead);
        if (written) written = out->sync();
        // The records written are let go here, on this thread, as well.
      } catch (const std::bad_alloc&) {
        leadingOutOfMemory = true;
      }
    };

  base::Context ctx;  // never cancelled, no deadline
  extract::Progress progress = line.progress();
  progress.checkpoint = checkpoint.get();
  progress.rowCeiling = rowCeiling();
  if (checkpoint) {
    // What is recorded goes to the disk at the end of every step (on the
    // checkpoint's own thread: the next step does not wait for the disk).
    progress.step = [&, shown = std::move(progress.step)](int step, int steps,
                                                          std::string_view name) {
      if (auto st = checkpoint->syncSoon(); !st && synced) synced = st;
      if (shown) shown(step, steps, name);
    };
  }
  auto doc = guardMemory("extracting the estate", [&] {
    return extract::Extract(ctx, **client, o.redact, progress, leading, start);
  });
  line.clear();
  // The temporary files of the runs that recorded the pages replayed (killed
  // before they could remove their own) have served, whatever this run's outcome.
  if (checkpoint) {
    for (const auto& name : checkpoint->leftTemporaries()) base::removeOwnFile(o.out, name);
  }
  // The last pages go to the disk while the document is written; the
  // checkpoint is whole and on the disk before the document is put in place.
  if (doc && checkpoint) {
    if (auto st = checkpoint->syncSoon(); !st && synced) synced = st;
  }
  if (doc && !synced) return synced.error();
  if (!doc && checkpoint && checkpoint->replayedLast())
    return checkpoint->fromRecord(std::move(doc.error()));
  if (!doc) return doc.error();
  client->reset();
  if (leadingOutOfMemory) return outOfMemory("writing the estate file");

  auto st = guardMemory("writing the estate file", [&]() -> base::Status {
    if (!written) return written;
    writer.rest(*doc);
    if (!written) return written;
    if (checkpoint) {
      if (auto recorded = checkpoint->sync(); !recorded) return recorded;
    }
    return out->commit();
  });
  if (!st) return st.error();
  // The document is in place: the checkpoint has served.
  if (checkpoint) {
    if (auto removed = checkpoint->remove(); !removed) return removed.error();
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
  cmd->add_option("--out", opts->out, "output JSON file")->capture_default_str();
  cmd->add_option("--retry-for", opts->retryFor,
                  "keep trying through an outage for up to DURATION (90s, 30m, 2h)");
  cmd->add_flag("--resume", opts->resume,
                "keep a checkpoint beside the output and go on from it after an interruption");
  cmd->callback([outcome, opts] { *outcome = runExtract(*opts); });
  return cmd;
}

}  // namespace cli
