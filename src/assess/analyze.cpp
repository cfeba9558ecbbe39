/*
 * Refuses an estate document whose schema version differs from kSchemaVersion, before any Analysis
 * is returned.
 */
#include "assess/analyze.hpp"

namespace estate {

std::string available(const std::string& s) { return s.empty() ? "unknown" : s; }

base::Result<Analysis> Analyze(const Estate& e) {
  if (e.SchemaVersion != kSchemaVersion) return base::fail("unsupported schema_version");
  return Analysis{};
}

}  // namespace estate
