/*
 * Passes records from the run through a bounded queue to one thread, which writes them in order
 * and syncs the file. One mutex guards the queue, the counters and the first error while that
 * thread runs, and it is released around file calls so that the run can go on queueing. A single
 * condition variable serves both sides, so whoever wakes tests its own condition again. Syncs work
 * by ticket: a request gets a number, and flush() waits until that number is served.
 */
#include "checkpoint/checkpoint_writer.hpp"

#include <algorithm>
#include <system_error>

namespace checkpoint {
namespace {

constexpr auto kSyncEvery = std::chrono::seconds(2);
// A few pages wait at most: little to ask again after a kill, little memory.
constexpr size_t kQueueRecords = 8;
constexpr size_t kQueueBytes = size_t(64) << 20;
constexpr size_t kSpares = 4;

}  // namespace

// flush() has to come first: stop() alone lets the thread empty the queue, but does not ask for a
// sync of what it wrote.
CheckpointWriter::~CheckpointWriter() {
  (void)flush();
  stop();
}

base::Status CheckpointWriter::write(CheckpointKind kind, std::string_view statement,
                                     std::string_view body) {
  const std::string line = checkpointLine(kind, statement, body);
  const std::string_view parts[] = {line, statement, body, "\n"};
  dirty_ = true;
  return file_.append(parts);
}

base::Status CheckpointWriter::syncNow() {
  // Both are updated before the outcome is known. If a failed sync left them as they were, run()
  // would find one due again at once and loop without waiting.
  dirty_ = false;
  synced_ = std::chrono::steady_clock::now();
  return file_.sync();
}

base::Status CheckpointWriter::push(CheckpointKind kind, std::string_view statement,
                                    std::string& body) {
  if (!thread_.joinable() && !threadless_) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      threadless_ = true;
    }
  }
  if (threadless_) {
    // Written here and now; the body's buffer stays with the caller, emptied.
    if (firstError_.failed()) return firstError_.status();
    auto st = write(kind, statement, body);
    if (st && std::chrono::steady_clock::now() - synced_ >= kSyncEvery) st = syncNow();
    body.clear();
    firstError_.keep(st);
    return firstError_.status();
  }
  std::unique_lock lock(mu_);
  // The limits are tested before the record is added, and an empty queue takes a record of any
  // size, so a body over kQueueBytes cannot wait forever.
  cv_.wait(lock, [this] {
    return firstError_.failed() || queue_.empty() ||
           (queue_.size() < kQueueRecords && queuedBytes_ < kQueueBytes);
  });
  if (firstError_.failed()) return firstError_.status();
  // Counted before the move below empties the body; run() subtracts the same sum.
  queuedBytes_ += statement.size() + body.size();
  queue_.push_back(Record{kind, std::string(statement), std::move(body)});
  ++pushed_;
  if (spare_.empty()) {
    body = std::string();
  } else {
    body = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  cv_.notify_all();
  return {};
}

// A later request moves the mark for earlier ones too. If ticket 1 is asked after 3 records and
// ticket 2 after 5 before the first is served, one sync after the fifth record serves both.
uint64_t CheckpointWriter::askSync() {
  syncAfter_ = pushed_;
  return ++syncAsked_;
}

base::Status CheckpointWriter::syncSoon() {
  if (!thread_.joinable()) return flush();
  std::lock_guard lock(mu_);
  askSync();
  cv_.notify_all();
  return firstError_.status();
}

base::Status CheckpointWriter::flush() {
  if (!thread_.joinable()) {
    if (!firstError_.failed() && dirty_) firstError_.keep(syncNow());
    return firstError_.status();
  }
  std::unique_lock lock(mu_);
  const uint64_t ticket = askSync();
  cv_.notify_all();
  cv_.wait(lock, [&] { return syncDone_ >= ticket; });
  return firstError_.status();
}

void CheckpointWriter::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

// The thread: the records in the order given, a sync as soon as the records
// it was asked after are written, and one whenever one is due. dirty_ and
// synced_ are its own while it runs.
void CheckpointWriter::run() {
  std::unique_lock lock(mu_);
  auto sync = [&] {
    base::Status st;
    if (dirty_) {
      lock.unlock();
      st = syncNow();
      lock.lock();
    }
    firstError_.keep(st);
  };
  for (;;) {
    if (syncDone_ < syncAsked_ && written_ >= syncAfter_) {
      // Noted before sync() lets go of the lock: a request that arrives during the sync may cover
      // records not yet written, and must get another.
      const uint64_t upTo = syncAsked_;
      sync();
      syncDone_ = std::max(syncDone_, upTo);
      cv_.notify_all();
      continue;
    }
    if (!queue_.empty()) {
      Record r = std::move(queue_.front());
      queue_.pop_front();
      queuedBytes_ -= r.statement.size() + r.body.size();
      const bool ok = !firstError_.failed();
      lock.unlock();
      cv_.notify_all();  // room for the next record
      base::Status st;
      if (ok) st = write(r.kind, r.statement, r.body);
      if (st && std::chrono::steady_clock::now() - synced_ >= kSyncEvery) st = syncNow();
      r.body.clear();
      lock.lock();
      // Counted even when an earlier error kept the record from being written; otherwise written_
      // would never reach syncAfter_ and flush() would hang.
      ++written_;
      firstError_.keep(st);
      if (spare_.size() < kSpares) spare_.push_back(std::move(r.body));
      continue;
    }
    if (dirty_ && std::chrono::steady_clock::now() - synced_ >= kSyncEvery) {
      sync();
      continue;
    }
    // Tested only once the queue is empty, so stopping loses no queued record.
    if (stopping_) return;
    if (dirty_) {
      cv_.wait_until(lock, synced_ + kSyncEvery);
    } else {
      cv_.wait(lock);
    }
  }
}

}  // namespace checkpoint
