#include "extract/extract.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "base/text.hpp"
#include "checkpoint/checkpoint.hpp"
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

// The steps after the probe, in their order, which is part of the contract:
// the server sees the statements in this order, and the gates add their gaps
// in the order NPM, IPAM, NCM, before the inventory's own. Later reads
// complete the records of earlier ones: custom property values and group
// members go to the nodes already read, poller assignments to the pollers,
// the alert history to the definitions.
struct Step {
  std::string_view name;    // as the progress line shows it
  std::string_view module;  // the module the step needs, or empty
  base::Status (*read)(Run&);
  // Nothing after this step changes or reads the leading lists (the steps
  // after it fill alert definitions, subnets, inventory and gaps): they are
  // handed to the leading work here.
  bool leadingFinal = false;
};

constexpr Step kSteps[] = {
    {"nodes", "", readNodes},
    {"custom properties", "", readCustomProperties},
    {"interfaces and custom pollers", "NPM", readNPM},
    {"volumes", "", readVolumes},
    {"groups", "", readGroups, true},
    {"alert definitions", "", readAlertDefinitions},
    {"subnets", "IPAM", readSubnets},
    {"device inventory", "NCM", readInventory},
    {"alert history", "", readAlertHistory},
};
// The probe counts as the first step of the progress line; the monitoring
// facts, when read, as the last.
constexpr int kStepCount = int(std::size(kSteps)) + 1;

void announce(const Progress& progress, int step, int steps, std::string_view name) {
  if (progress.step) progress.step(step, steps, name);
}

// Everything after the probe; the redaction pass runs last, over the finished
// document. A step whose module the probe does not list is skipped. What the
// checkpoint recorded goes to the disk after every step (on the checkpoint's
// thread where it has one: the next step does not wait for the disk).
base::Status readAll(Run& r, const std::vector<std::string>& modules, const Reading& what,
                     const LeadingWork& leading, checkpoint::Checkpoint* checkpoint,
                     std::jthread& writing) {
  const bool redact = what.redact;
  const int steps = kStepCount + (what.monitoring ? 1 : 0);
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    const Step& s = kSteps[i];
    if (!s.module.empty() && !load(r.e, modules, s.module)) continue;
    announce(r.progress, int(i) + 2, steps, s.name);
    if (auto st = s.read(r); !st) return st;
    if (checkpoint) {
      if (auto st = checkpoint->syncSoon(); !st) return st;
    }
    if (s.leadingFinal && leading && !redact) {
      writing = handOver(leading, estate::takeLeading(r.e));
    }
  }
  if (what.monitoring) {
    announce(r.progress, steps, steps, "monitoring facts");
    if (auto st = readMonitoring(r); !st) return st;
    if (checkpoint) {
      if (auto st = checkpoint->syncSoon(); !st) return st;
    }
  }
  if (redact) return redact::redact(r.e);
  return {};
}

// The probe's answers and the instant the run counts from: recorded by the
// run this one resumes, or read now and the checkpoint begun with them.
base::Result<checkpoint::Origin> origin(const base::Context& ctx, const swis::Client& c,
                                        bool redact, checkpoint::Checkpoint* checkpoint) {
  if (checkpoint && checkpoint->recorded()) return *checkpoint->recorded();
  auto cap = c.Probe(ctx);
  if (!cap) return std::unexpected(cap.error());
  checkpoint::Origin o;
  o.extractedAt = base::nowUTC();
  o.version = std::move(cap->Version);
  o.modules = cap->Modules ? std::move(*cap->Modules) : std::vector<std::string>{};
  std::sort(o.modules.begin(), o.modules.end());
  if (checkpoint) {
    if (auto st = checkpoint->begin(o, redact); !st) return std::unexpected(st.error());
  }
  return o;
}

// The probe (or the recorded origin), the document's provenance, then every step.
base::Result<estate::Estate> extractAll(const base::Context& ctx, const swis::Client& c,
                                        const Reading& what, const Progress& progress,
                                        const LeadingWork& leading,
                                        checkpoint::Checkpoint* checkpoint) {
  // The clock is read once, right after the probe, and is also where the alert
  // history window is counted from.
  const bool redact = what.redact;
  announce(progress, 1, kStepCount + (what.monitoring ? 1 : 0), "probe");
  auto o = origin(ctx, c, redact, checkpoint);
  if (!o) return std::unexpected(o.error());
  estate::Estate e;
  e.SchemaVersion = estate::kSchemaVersion;
  e.Source.Product = "Orion";
  e.Source.Version = o->version;
  e.Source.Modules = o->modules;
  e.Source.ExtractedAt = o->extractedAt;
  e.Source.Redacted = redact;
  Run r{ctx, c, progress, e};
  base::Status st;
  {
    std::jthread writing;  // joined before the outcome is looked at
    st = readAll(r, o->modules, what, leading, checkpoint, writing);
  }
  if (!st) return std::unexpected(st.error());
  return e;
}

}  // namespace

base::Result<estate::Estate> Extract(const base::Context& ctx, const swis::Client& c, bool redact,
                                     const Progress& progress, const LeadingWork& leading,
                                     checkpoint::Checkpoint* checkpoint) {
  return Extract(ctx, c, Reading{redact, false}, progress, leading, checkpoint);
}

base::Result<estate::Estate> Extract(const base::Context& ctx, const swis::Client& c,
                                     const Reading& what, const Progress& progress,
                                     const LeadingWork& leading,
                                     checkpoint::Checkpoint* checkpoint) {
  Progress told = progress;
  told.checkpoint = checkpoint;
  auto e = extractAll(ctx, c, what, told, leading, checkpoint);
  if (checkpoint) {
    // The files of the runs that recorded the pages replayed (killed before
    // they could remove their own) have served, whatever this run's outcome.
    checkpoint->removeLeftTemporaries();
    if (!e && checkpoint->replayedLast()) return std::unexpected(checkpoint->fromRecord(e.error()));
    if (!e && e.error().has(base::Error::kRowCeiling)) {
      // The pages kept end at the ceiling: a run resuming them would read to
      // it again, or find the entity changed where they end.
      const std::string path = checkpoint->path();
      std::string text = e.error().text + "; checkpoint " + path;
      if (auto st = checkpoint->remove(); st) {
        text += " removed: no run can go on from it";
      } else {
        text += " cannot be resumed, and removing it failed (" + st.error().text + "): remove it";
      }
      return std::unexpected(base::Error{e.error().code, std::move(text),
                                         std::make_shared<const base::Error>(e.error())});
    }
  }
  return e;
}

}  // namespace extract
