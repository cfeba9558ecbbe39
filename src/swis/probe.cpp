// The capability probe: the Orion version, then the installed modules.
#include "swis/client.hpp"

namespace swis {
namespace {

struct VersionRow {
  std::string EngineVersion;
};

struct ModuleRow {
  std::string Name;
};

}  // namespace
}  // namespace swis

// The quoted names must stay equal to the columns that the SELECT statements in Probe ask for.
JSON_LOCAL_FIELD_TABLE(swis::VersionRow, field<&swis::VersionRow::EngineVersion>("EngineVersion"))

JSON_LOCAL_FIELD_TABLE(swis::ModuleRow, field<&swis::ModuleRow::Name>("Name"))

namespace swis {

// The queries run in turn and the first failure ends the probe, so a result always carries both
// the version and the module list.
base::Result<Capabilities> Client::Probe(const base::Context& ctx) const {
  std::vector<VersionRow> versions;
  auto st = Query(ctx, "SELECT TOP 1 EngineVersion FROM Orion.Engines", nullptr, versions);
  if (!st) return base::failWrap("Orion version probe", st.error());
  // Also guards the `versions.front()` below, which needs a row.
  if (versions.empty()) return base::fail("Orion version probe returned no rows");
  std::vector<ModuleRow> modules;
  st = Query(ctx, "SELECT Name FROM Orion.Module", nullptr, modules);
  if (!st) return base::failWrap("Orion module probe", st.error());
  Capabilities caps;
  // Set even when no module row came back: an empty list then means that the query ran and found
  // none.
  caps.Modules.emplace();
  caps.Modules->reserve(modules.size());
  for (auto& m : modules) caps.Modules->push_back(std::move(m.Name));
  caps.Version = std::move(versions.front().EngineVersion);
  return caps;
}

}  // namespace swis
