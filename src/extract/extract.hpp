// The extraction driver: reads a whole Orion estate through SWIS into one
// document, in a fixed order of steps.
#pragma once

#include "base/context.hpp"
#include "base/error.hpp"
#include "estate/document.hpp"
#include "extract/pages.hpp"
#include "swis/client.hpp"

namespace estate {

// Probe, nodes and custom properties, the NPM family, volumes, groups, alert
// definitions, subnets, device inventory, alert history, then, when `redact`
// is set, the redaction pass. A missing module becomes a gap; any other failure
// ends the run with its error.
base::Result<Estate> Extract(const base::Context& ctx, const swis::Client& c, bool redact,
                             const Progress& progress = {});

}  // namespace estate
