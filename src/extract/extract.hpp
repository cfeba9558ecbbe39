// The extraction driver: reads a whole Orion estate through SWIS into one
// document, in a fixed order of steps.
#pragma once

#include <functional>
#include <optional>

#include "base/context.hpp"
#include "base/error.hpp"
#include "estate/document.hpp"
#include "extract/checkpoint.hpp"
#include "extract/pages.hpp"
#include "swis/client.hpp"

namespace extract {

// Work on the leading members of the document (schema_version to
// custom_pollers: estate/document_write.hpp), handed over once they are final,
// after the groups are read. It runs on a thread of its own while the
// extraction goes on, owns what it is given, and must not throw.
using LeadingWork = std::function<void(estate::Estate leading)>;

// Where a run starts. With `recorded` (from a checkpoint) there is no probe:
// its answers and the extraction instant are taken from there. Otherwise
// `begun`, when given, is told them once the probe has answered and the clock
// is read; its error ends the run.
struct Start {
  std::optional<Origin> recorded;
  std::function<base::Status(const Origin&)> begun;
};

// Probe, nodes and custom properties, the NPM family, volumes, groups, alert
// definitions, subnets, device inventory, alert history, then, when `redact`
// is set, the redaction pass. A missing module becomes a gap; any other failure
// ends the run with its error.
//
// `leading`, when given, gets the leading members as soon as they are final
// (never when redacting: the redaction pass rewrites them at the end); the
// document returned then holds the rest (its lists among the leading members
// absent). The work is over by the time Extract returns, whatever the outcome.
base::Result<estate::Estate> Extract(const base::Context& ctx, const swis::Client& c, bool redact,
                                     const Progress& progress = {}, const LeadingWork& leading = {},
                                     const Start& start = {});

}  // namespace extract
