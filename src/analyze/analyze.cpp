/*
 * Checks the schema version, then builds the assessment by running the section writers in turn
 * over one shared report, gap list and tally.
 */
#include "analyze/analyze.hpp"

#include "analyze/quote.hpp"
#include "analyze/sections.hpp"

namespace analyze {

using namespace estate;

std::string available(const std::string& s) {
  return s.empty() ? "unknown" : s;
}

base::Result<Analysis> Analyze(const Estate& e) {
  if (e.SchemaVersion != kSchemaVersion) {
    return base::fail("unsupported schema_version " + quoteText(e.SchemaVersion) + " (expected " +
                      kSchemaVersion + ")");
  }
  Analysis a;
  if (e.Gaps) a.gaps = *e.Gaps;
  appendSummary(a.report, e);
  appendNodes(a.report, a.gaps, e, a.tally);
  appendModules(a.report, e);
  appendAlerts(a.report, a.gaps, e);
  // Must come last: it lists the gaps and figures gathered before it.
  appendCandidates(a.report, a.gaps, e, a.tally);
  return a;
}

}  // namespace analyze
