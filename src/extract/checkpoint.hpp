// The checkpoint of a resumable run: a journal beside the output with a header
// (who the run is for, what the probe answered, when it started) and then
// every page's response body as received, so that a later run replays them
// through the same decoding and goes on from the first statement not recorded.
//
// Layout: the line "tarnwick checkpoint 1", then records, each a line
// "<kind> <length> <length> <digest>" (kind H: the header as JSON; kind P: a
// statement and its response body; the digest, 16 hex digits, is over both
// texts) followed by the texts and a line feed. A record cut short or whose
// digest does not match ends the journal there (power lost during an append):
// it and anything after it is dropped and asked again.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/journal_file.hpp"
#include "base/time.hpp"
#include "extract/journal_record.hpp"
#include "extract/record_writer.hpp"

namespace extract {

// Who a run is for; a checkpoint made for another is not used.
struct RunIdentity {
  std::string host;
  int64_t port = 0;
  std::string user;
  std::string programVersion;
};

// What a run starts from: the probe's answers and the extraction instant.
struct Origin {
  std::string version;
  std::vector<std::string> modules;  // sorted
  base::Time extractedAt;
};

// The name of the checkpoint of the output `out`: beside it, ".checkpoint" added.
std::string checkpointPath(const std::string& out);

// A checkpoint older than this is not used.
inline constexpr std::chrono::hours kCheckpointLifetime{24};

class Checkpoint {
 public:
  // Opens the checkpoint at `path`, or starts one. A checkpoint made for
  // another identity or older than kCheckpointLifetime at `now` is refused, with
  // one line naming the file, the reason and what to do.
  static base::Result<std::unique_ptr<Checkpoint>> open(const std::string& path,
                                                        const RunIdentity& id, base::Time now);

  // The origin recorded by an earlier run; nullopt for a new checkpoint.
  const std::optional<Origin>& recorded() const { return recorded_; }

  // Writes the header of a new checkpoint; the pages recorded come after it.
  base::Status begin(const Origin& origin, bool redact);

  // The body recorded for `statement` when it is the next record; once a
  // statement is not, replay is over and the rest of the journal is dropped.
  bool replay(std::string_view statement, std::string& body);

  // Appends a response (nothing before the header is written) on the
  // writer's thread; the body is taken, and `body` left with an empty buffer.
  // Sent to the disk every few seconds, and by sync().
  base::Status record(std::string_view statement, std::string& body);

  // Has every response handed over so far sent to the disk once written,
  // without waiting; gives back the first error in writing so far.
  base::Status syncSoon();

  // Waits until every response handed over is written and sent to the disk.
  base::Status sync();

  // Removes the checkpoint (the run is over and its document in place).
  base::Status remove();

  // Pages answered from the journal so far.
  int64_t replayed() const { return replayed_; }

 private:
  Checkpoint() = default;
  // The next record of the journal: false at its end or at a torn record.
  bool nextRecord(char& kind, std::string& first, std::string& second);
  bool fill(size_t need);
  base::Status startAppending();

  base::JournalFile file_;
  RunIdentity id_;
  std::optional<Origin> recorded_;
  bool replaying_ = false;
  bool appending_ = false;
  bool begun_ = false;
  uint64_t good_ = 0;  // the end of the last whole record read
  std::string buf_;    // read ahead of the records
  size_t pos_ = 0;
  bool eof_ = false;
  std::string statement_;
  int64_t replayed_ = 0;
  // Declared after the file it appends to, so that it ends first.
  std::unique_ptr<RecordWriter> writer_;
};

}  // namespace extract
