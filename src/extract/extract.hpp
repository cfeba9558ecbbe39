// The extraction driver: reads a whole Orion estate through SWIS into one
// document, in a fixed order of steps.
#pragma once

#include <functional>

#include "base/context.hpp"
#include "base/error.hpp"
#include "estate/document.hpp"
#include "extract/progress.hpp"
#include "swis/client.hpp"

namespace extract {

// Work on the leading members of the document (schema_version to
// custom_pollers: estate/document_write.hpp), handed over once they are final,
// after the groups are read. It runs on a thread of its own while the
// extraction goes on, owns what it is given, and must not throw.
using LeadingWork = std::function<void(estate::Estate leading)>;

// Probe, nodes and custom properties, the NPM family, volumes, groups, alert
// definitions, subnets, device inventory, alert history, then, when `redact`
// is set, the redaction pass. A missing module becomes a gap; any other failure
// ends the run with its error.
//
// `leading`, when given, gets the leading members as soon as they are final
// (never when redacting: the redaction pass rewrites them at the end); the
// document returned then holds the rest (its lists among the leading members
// absent). The work is over by the time Extract returns, whatever the outcome.
//
// `checkpoint`, when given, is the one the client replays from and records
// to (swis::Config's Replay and Record). When it holds an origin, there is no
// probe: the probe's answers and the extraction instant are taken from there;
// otherwise it begins with the new origin. What it recorded is sent to the
// disk after every step (without waiting: the sync of the last step may still
// run when Extract returns; Checkpoint::sync waits for it). An error met while
// the last statement was answered from it names it and says to remove it (no
// run could go on from it). A run that reaches the row ceiling of an entity
// removes it, for the same reason, and says so. The temporary files of the
// runs it recorded are removed, whatever the outcome.
base::Result<estate::Estate> Extract(const base::Context& ctx, const swis::Client& c, bool redact,
                                     const Progress& progress = {}, const LeadingWork& leading = {},
                                     checkpoint::Checkpoint* checkpoint = nullptr);

// What a run reads beyond the estate, and whether it redacts.
struct Reading {
  bool redact = false;
  // The monitoring facts (the document's "monitoring" member), read after
  // every other step and before the redaction pass, through the same client,
  // pages and checkpoint. A part the server refuses is recorded as missing,
  // with its reason; the run goes on.
  bool monitoring = false;
};

// Extract as above, with the monitoring facts when `what` asks for them.
base::Result<estate::Estate> Extract(const base::Context& ctx, const swis::Client& c,
                                     const Reading& what, const Progress& progress = {},
                                     const LeadingWork& leading = {},
                                     checkpoint::Checkpoint* checkpoint = nullptr);

}  // namespace extract
