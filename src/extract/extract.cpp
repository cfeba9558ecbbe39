#include "extract/extract.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <system_error>
#include <thread>

#include "base/text.hpp"
#include "estate/document_write.hpp"
#include "extract/extract_steps.hpp"
#include "redact/redact.hpp"

namespace extract {

bool hasModule(const std::vector<std::string>& modules, std::string_view name) {
  return std::any_of(modules.begin(), modules.end(),
                     [&](const std::string& m) { return base::equalFold(m, name); });
}

namespace {

// A module the probe does not list becomes a gap, and its families are skipped.
bool load(estate::Estate& e, const std::vector<std::string>& modules, std::string_view name) {
  if (hasModule(modules, name)) return true;
  if (!e.Gaps) e.Gaps.emplace();
  e.Gaps->push_back(estate::makeGap(estate::GapKind::UnsupportedModule, std::string(name),
                                    "module absent from source"));
  return false;
}

// Starts the leading work on a thread of its own, joined when the returned
// thread is dropped, so that the work is over on every path out. When no
// thread can be had, the work is done here, before reading on.
std::jthread handOver(const LeadingWork& work, estate::Estate lead) {
  // Shared, so that the lists are still here when the thread cannot start
  // (its copy of the arguments is dropped then).
  auto held = std::make_shared<estate::Estate>(std::move(lead));
  try {
    return std::jthread([&work, held] { work(std::move(*held)); });
  } catch (const std::system_error&) {
    work(std::move(*held));
    return {};
  }
}

// The steps of a run, as the progress line names them; the probe is the first.
constexpr std::string_view kSteps[] = {"probe",
                                       "nodes",
                                       "custom properties",
                                       "interfaces and custom pollers",
                                       "volumes",
                                       "groups",
                                       "alert definitions",
                                       "subnets",
                                       "device inventory",
                                       "alert history"};
constexpr int kStepCount = int(std::size(kSteps));

void announce(const Progress& progress, int step) {
  if (progress.step) progress.step(step + 1, kStepCount, kSteps[step]);
}

// Everything after the probe. The order is part of the contract: the server
// sees the statements in this order, and the gates add their gaps in the order
// NPM, IPAM, NCM, before the inventory's own. Later reads complete the records
// of earlier ones: custom property values and group members go to the nodes
// already read, poller assignments to the pollers, the alert history to the
// definitions. The redaction pass runs last, over the finished document.
//
// Nothing after the groups changes or reads the leading lists (the steps after
// them fill alert definitions, subnets, inventory and gaps), which is when
// they are handed to the leading work.
base::Status readAll(Run& r, const std::vector<std::string>& modules, bool redact,
                     const LeadingWork& leading, std::jthread& writing) {
  const Progress& p = r.progress;
  announce(p, 1);
  if (auto st = readNodes(r); !st) return st;
  announce(p, 2);
  if (auto st = readCustomProperties(r); !st) return st;
  if (load(r.e, modules, "NPM")) {
    announce(p, 3);
    if (auto st = readNPM(r); !st) return st;
  }
  announce(p, 4);
  if (auto st = readVolumes(r); !st) return st;
  announce(p, 5);
  if (auto st = readGroups(r); !st) return st;
  if (leading && !redact) writing = handOver(leading, estate::takeLeading(r.e));
  announce(p, 6);
  if (auto st = readAlertDefinitions(r); !st) return st;
  if (load(r.e, modules, "IPAM")) {
    announce(p, 7);
    if (auto st = readSubnets(r); !st) return st;
  }
  if (load(r.e, modules, "NCM")) {
    announce(p, 8);
    if (auto st = readInventory(r); !st) return st;
  }
  announce(p, 9);
  if (auto st = readAlertHistory(r); !st) return st;
  if (redact) return redact::redact(r.e);
  return {};
}

// The probe's answers and the instant the run counts from: read now, or
// recorded by the run this one resumes.
base::Result<Origin> origin(const base::Context& ctx, const swis::Client& c, const Start& start) {
  if (start.recorded) return *start.recorded;
  auto cap = c.Probe(ctx);
  if (!cap) return std::unexpected(cap.error());
  Origin o;
  o.extractedAt = base::nowUTC();
  o.version = std::move(cap->Version);
  o.modules = cap->Modules ? std::move(*cap->Modules) : std::vector<std::string>{};
  std::sort(o.modules.begin(), o.modules.end());
  if (start.begun) {
    if (auto st = start.begun(o); !st) return std::unexpected(st.error());
  }
  return o;
}

}  // namespace

base::Result<estate::Estate> Extract(const base::Context& ctx, const swis::Client& c, bool redact,
                                     const Progress& progress, const LeadingWork& leading,
                                     const Start& start) {
  // Probe and provenance; the clock is read once, right after the probe, and is
  // also where the alert history window is counted from.
  announce(progress, 0);
  auto o = origin(ctx, c, start);
  if (!o) return std::unexpected(o.error());
  base::Time now = o->extractedAt;
  std::vector<std::string> modules = std::move(o->modules);

  estate::Estate e;
  e.SchemaVersion = estate::kSchemaVersion;
  e.Source.Product = "Orion";
  e.Source.Version = o->version;
  e.Source.Modules = modules;
  e.Source.ExtractedAt = now;
  e.Source.Redacted = redact;

  Run r{ctx, c, progress, e};
  base::Status st;
  {
    std::jthread writing;
    st = readAll(r, modules, redact, leading, writing);
  }
  if (!st) return std::unexpected(st.error());
  return e;
}

}  // namespace extract
