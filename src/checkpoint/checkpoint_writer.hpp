// Appends the checkpoint's records on a thread of its own, so that the
// run goes on with its next request while a page is digested, written and sent
// to the disk. At most a few pages wait at a time (a run killed meanwhile asks
// for them again); what is written is sent to the disk every few seconds, also
// while nothing new comes, and as soon as the records queued before a call of
// syncSoon() or flush() are written.
//
// A record is handed over whole and written with one call, so the journal
// ends either after a whole record or inside the last one (which a reader
// drops). After a write fails nothing more is written, and the error is given
// back by every later push(), syncSoon() or flush(). Without a thread of its
// own (asked for, or when none can be started) push() writes the record
// itself, with the same order, syncs and errors.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "base/first_error.hpp"
#include "base/journal_file.hpp"
#include "checkpoint/checkpoint_format.hpp"

namespace checkpoint {

// Who writes the records: a thread of the writer's, or the caller of push().
enum class Writing { OwnThread, Caller };

class CheckpointWriter {
 public:
  // Appends to `file`, which must outlive the writer; no thread runs before
  // the first push().
  explicit CheckpointWriter(base::JournalFile& file, Writing writing = Writing::OwnThread)
      : file_(file), threadless_(writing == Writing::Caller) {}
  // Writes what waits, sends it to the disk and ends the thread.
  ~CheckpointWriter();
  CheckpointWriter(const CheckpointWriter&) = delete;
  CheckpointWriter& operator=(const CheckpointWriter&) = delete;

  // Queues a record of `kind` with the texts `statement` and `body`, waiting
  // while the queue is full. The body is taken: `body` is left empty, holding
  // a buffer to be filled again (one given back by an earlier record where
  // there is one; without a thread, its own). Gives back the first error so
  // far, when there is one, and then queues nothing.
  base::Status push(CheckpointKind kind, std::string_view statement, std::string& body);

  // Has everything queued so far sent to the disk once it is written, without
  // waiting for it; gives back the first error so far.
  base::Status syncSoon();

  // Waits until everything queued is written and sent to the disk; gives back
  // the first error so far.
  base::Status flush();

  // Writes what waits and ends the thread; nothing is sent to the disk.
  void stop();

 private:
  struct Record {
    CheckpointKind kind = CheckpointKind::Page;
    std::string statement;
    std::string body;
  };

  // Asks for a sync after the records queued so far; the lock is held.
  uint64_t askSync();
  void run();
  // Writes one record; the lock is not held.
  base::Status write(CheckpointKind kind, std::string_view statement, std::string_view body);
  base::Status syncNow();

  base::JournalFile& file_;
  std::thread thread_;
  bool threadless_;  // push() writes: asked for, or no thread could be started
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Record> queue_;
  size_t queuedBytes_ = 0;
  bool stopping_ = false;
  uint64_t pushed_ = 0;     // records queued so far
  uint64_t written_ = 0;    // of them, written (or dropped after an error)
  uint64_t syncAsked_ = 0;  // syncs asked for, and served
  uint64_t syncDone_ = 0;
  uint64_t syncAfter_ = 0;          // the records the last sync asked for waits for
  base::FirstError firstError_;     // of writing or syncing; nothing is written after it
  std::vector<std::string> spare_;  // bodies written, to be filled again
  bool dirty_ = false;              // written since the last sync
  std::chrono::steady_clock::time_point synced_ = std::chrono::steady_clock::now();
};

}  // namespace checkpoint
