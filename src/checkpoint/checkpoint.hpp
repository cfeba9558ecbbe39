// The checkpoint of a resumable run: a journal beside the output with a header
// (who the run is for, what the probe answered, when it started) and then
// every page's response body as received, so that a later run replays them
// through the same decoding and goes on from the first statement not recorded.
// Its bytes are described in checkpoint_format.hpp; what follows a torn record
// is dropped and asked again; its records are read back by CheckpointReader
// (checkpoint_reader.hpp) and appended by CheckpointWriter. The extraction
// driver (extract::Extract) runs its life: it takes the recorded origin or
// begins with a new one, and has what was recorded sent to the disk after
// every step.
//
// The journal is trusted as the user's own: it is used only when nobody else
// can have written or read it (base::openJournal).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/function_ref.hpp"
#include "base/journal_file.hpp"
#include "base/time.hpp"
#include "checkpoint/checkpoint_format.hpp"
#include "checkpoint/checkpoint_reader.hpp"
#include "checkpoint/checkpoint_writer.hpp"

namespace checkpoint {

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

// The name of the checkpoint of the output `out`: beside it, ".checkpoint"
// added. When that would make a file name longer than 255 bytes, the output's
// name is cut (at a character's start) and a digest of the whole name put
// after it, so that every output name that can be written has a checkpoint.
std::string checkpointPath(const std::string& out);

// A checkpoint older than this is not used.
inline constexpr std::chrono::hours kCheckpointLifetime{24};
// Nor one that starts further in the future than this (a clock set back a
// little is no reason to start again; one that never expires is).
inline constexpr std::chrono::minutes kCheckpointSkew{5};

// True when `name` has the form of a temporary document file: ".tw-", six
// lower-case letters or digits, ".tmp".
bool temporaryName(std::string_view name);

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

  // This run's temporary document file (its name, or its path), recorded by
  // its name within the output's folder before the first page this run
  // appends.
  void setTemporary(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    temporary_ = slash == std::string::npos ? path : path.substr(slash + 1);
  }

  // The temporary document files of the runs that recorded the pages replayed
  // so far (valid names only; this run's own left out).
  const std::vector<std::string>& leftTemporaries() const { return temporaries_; }

  // Removes those files (those that are regular files of the user's): they
  // have served, whatever this run's outcome.
  void removeLeftTemporaries() const;

  // The body recorded for `statement` when it is the next record; once a
  // statement is not, replay is over and the rest of the journal is dropped.
  bool replay(std::string_view statement, std::string& body);

  // Holds a response (nothing before the header is kept); the body is taken,
  // and `body` left with an empty buffer. It is appended on the writer's
  // thread only once the run has taken it: by keep(), or when the run goes on
  // to the next response or to syncSoon() or sync(). A response the run
  // refuses (a row that does not fit, a page past the row ceiling) ends the
  // run before any of those, so that it is never written and a later run
  // asks for it again. Sent to the disk every few seconds, and by sync().
  base::Status record(std::string_view statement, std::string& body);

  // Appends the response held, the page the paged reader has decoded and
  // checked; nothing when none is held.
  base::Status keep();

  // Drops the response held: the run found a row of it that cannot be used,
  // and reads on only to report a failed read before that row. A later run
  // asks for it again (the journal's pages after it are then dropped).
  void drop() { held_ = false; }

  // Has every response handed over so far sent to the disk once written,
  // without waiting; gives back the first error in writing so far.
  base::Status syncSoon();

  // Waits until every response handed over is written and sent to the disk.
  base::Status sync();

  // Removes the checkpoint (the run is over and its document in place).
  base::Status remove();

  // Pages answered from the journal so far.
  int64_t replayed() const { return replayed_; }

  // True while a statement may still be answered from the journal: once one
  // was not (or there was nothing to answer from), none will be.
  bool replaying() const { return phase_ == Phase::Replaying; }

  // True when the last statement asked for was answered from the journal.
  bool replayedLast() const { return replayedLast_; }

  // True when `statement` is the next record of the journal (the next
  // replay() of it answers it).
  bool holds(std::string_view statement);

  // Runs `query` with every statement going to the server and nothing
  // recorded: for asking a recorded page again to compare it. However
  // `query` ends (an error, an early return, an exception), the checkpoint
  // replays and records again as before once this returns; its result is
  // `query`'s.
  base::Status askLive(base::FunctionRef<base::Status()> query);

  // The error of a run whose `entity` differs from what this checkpoint
  // recorded of it.
  base::Error changed(std::string_view entity) const;

  // `e`, an error met while the last statement was answered from the
  // journal: the checkpoint cannot be resumed (every later run would meet it
  // again), one line that names it and says to remove it.
  base::Error fromRecord(base::Error e) const;

  // The file name, for messages.
  const std::string& path() const { return file_.path(); }

 private:
  Checkpoint(base::JournalFile file, const RunIdentity& id, uint64_t size)
      : file_(std::move(file)), id_(id), reader_(file_, size) {}
  // Where the journal stands.
  enum class Phase {
    Empty,      // no header yet: nothing to replay, nothing recorded before begin()
    Replaying,  // statements are answered from the journal
    Replayed,   // a statement was not the next record: the journal goes on after the last used
    Appending,  // what follows the last record used is dropped, and new records appended
  };

  // The next record of the journal: false at its end or at a torn record.
  // Records of kind T are taken on the way.
  bool nextRecord(CheckpointKind& kind, std::string& first, std::string& second);
  // Takes the records of kind T at the reader's position.
  void skipTemporaries();
  // Records this run's temporary file before the first record it appends.
  base::Status markTemporary();
  base::Status startAppending();

  base::JournalFile file_;
  RunIdentity id_;
  // Reads file_ (declared after it) up to the first record not replayed.
  CheckpointReader reader_;
  std::optional<Origin> recorded_;
  Phase phase_ = Phase::Empty;
  int64_t replayed_ = 0;
  bool replayedLast_ = false;
  bool live_ = false;      // within askLive
  std::string startedAt_;  // the recorded extraction instant, for messages
  std::string temporary_;  // this run's temporary document file
  bool markedTemporary_ = false;
  // The response held until the run has taken it (record, keep).
  bool held_ = false;
  std::string heldStatement_;
  std::string heldBody_;
  std::vector<std::string> temporaries_;
  // Declared after the file it appends to, so that it ends first.
  std::unique_ptr<CheckpointWriter> writer_;
};

}  // namespace checkpoint
