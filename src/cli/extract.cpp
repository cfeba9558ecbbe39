#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "base/console.hpp"
#include "base/files.hpp"
#include "cli/cli.hpp"
#include "cli/memory.hpp"
#include "cli/options.hpp"
#include "estate/document_write.hpp"
#include "extract/extract.hpp"
#include "swis/client.hpp"

namespace cli {
namespace {

struct ExtractOptions {
  ConnectionOptions conn;
  bool redact = false;
  std::string out = "estate.json";
};

// One self-updating line on standard error while the estate is read, when
// standard error is a terminal; nothing otherwise.
class ProgressLine {
 public:
  ProgressLine() : active_(base::stderrIsTerminal()) {}
  ~ProgressLine() { clear(); }

  estate::Progress progress() {
    estate::Progress p;
    if (active_) {
      p.page = [this](std::string_view entity, int64_t rows, int64_t pages) {
        std::fprintf(stderr, "\r\033[Kreading %.*s: %lld rows, %lld pages", int(entity.size()),
                     entity.data(), static_cast<long long>(rows), static_cast<long long>(pages));
        std::fflush(stderr);
        shown_ = true;
      };
    }
    return p;
  }

  void clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  bool active_;
  bool shown_ = false;
};

std::optional<base::Error> runExtract(const ExtractOptions& o) {
  auto cfg = connectionConfig(o.conn);
  if (!cfg) return base::Error::failed("set ORION_USER and ORION_PASSWORD in the environment");
  auto client = swis::New(*cfg);
  if (!client) return client.error();

  // The output is set up before the first request: a target that cannot be
  // written fails now, not after the whole extraction. For a regular file this
  // is a temporary file beside it, renamed into place at the end, so neither a
  // failed extraction nor a failed write destroys an existing estate file; it
  // is removed on any failure and on interruption.
  auto out = base::createOutput(o.out);
  if (!out) return base::wrap("create estate file", out.error());

  // The document goes out in two parts: its leading members (nodes, interfaces,
  // volumes, groups, pollers) are written on a second thread while the rest is
  // read, the remainder once the extraction is over. The first write error is
  // kept and reported after the extraction's own outcome. A special target (a
  // FIFO, a device) gets nothing before the extraction has succeeded: what is
  // written there cannot be taken back.
  base::Status written;
  const base::Sink sink = [&](std::string_view piece) {
    if (written) written = out->write(piece);
  };
  estate::DocumentWriter writer(sink);
  bool leadingOutOfMemory = false;
  estate::LeadingWork leading;
  if (out->staged())
    leading = [&](estate::Estate lead) {
      try {
        writer.leading(lead);
        if (written) written = out->settle();
        // The records written are let go here, on this thread, as well.
      } catch (const std::bad_alloc&) {
        leadingOutOfMemory = true;
      }
    };

  base::Context ctx;  // never cancelled, no deadline
  ProgressLine line;
  auto doc = guardMemory("extracting the estate", [&] {
    return estate::Extract(ctx, **client, o.redact, line.progress(), leading);
  });
  line.clear();
  if (!doc) return doc.error();
  client->reset();
  if (leadingOutOfMemory) return outOfMemory("writing the estate file");

  auto st = guardMemory("writing the estate file", [&]() -> base::Status {
    if (!written) return written;
    writer.rest(*doc);
    if (!written) return written;
    return out->commit();
  });
  if (!st) return st.error();
  return std::nullopt;
}

}  // namespace

std::shared_ptr<CLI::App> extractCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Read an estate into versioned JSON", "extract");
  auto opts = std::make_shared<ExtractOptions>();
  addConnectionFlags(*cmd, opts->conn);
  cmd->add_flag("--redact", opts->redact, "replace sensitive identifiers before sharing");
  cmd->add_option("--out", opts->out, "output JSON file")->capture_default_str();
  cmd->callback([outcome, opts] { *outcome = runExtract(*opts); });
  return cmd;
}

}  // namespace cli
