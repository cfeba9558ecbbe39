// What the paged reader is given of the run beyond the client: where it
// reports (steps and pages), the row ceiling of an entity, the rule for a slow
// answer and the run's checkpoint.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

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

}  // namespace extract
