// The extraction driver: reads a whole Orion estate through SWIS into one
// document, in a fixed order of steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/context.hpp"
#include "base/error.hpp"
#include "estate/document.hpp"
#include "swis/client.hpp"

namespace checkpoint {
class Checkpoint;
}

namespace extract {

// The most rows read of one entity: 10 million, ten times the monitored
// elements (nodes, interfaces and volumes together) of the largest Orion
// deployments, and far above a year of alert history of a large one. It is
// there for a server that sends new full pages for ever, which would
// otherwise fill the memory and, with --resume, the disk (20,000 pages of a
// few hundred KB each at most).
inline constexpr int64_t kEntityRowCeiling = 10'000'000;

// How long an answer must keep the run waiting before the paged reader decodes
// a page on a second thread while the next one travels. A server that answers
// a page faster than it decodes (the test service on loopback answers in a
// fraction of a millisecond) leaves little to hide, and the thread, the quick
// look at the page and the second core's cache cost more than that; a real
// Orion server takes tens of milliseconds a page.
inline constexpr std::chrono::nanoseconds kSlowAnswer = std::chrono::milliseconds(2);

// Told when a step of the run starts (its number from 1, of all steps, and its
// name) and after every page: the entity, the rows and the pages read so far.
// Also carries what the paged reader needs of the run beyond the client.
struct Progress {
  std::function<void(int step, int steps, std::string_view name)> step;
  std::function<void(std::string_view entity, int64_t rows, int64_t pages)> page;
  // The run's checkpoint, set by Extract: where its pages of an entity end,
  // the last of them is asked again and compared (readPages). Null without.
  checkpoint::Checkpoint* checkpoint = nullptr;
  // The most rows read of one entity; lower only in tests.
  int64_t rowCeiling = kEntityRowCeiling;
  // Answers slower than this have the next page sent while one is decoded;
  // lower only in tests.
  std::chrono::nanoseconds slowAnswer = kSlowAnswer;
};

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

}  // namespace extract
