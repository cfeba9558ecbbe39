// Reads a checkpoint's journal from its start, a record at a time: a buffer
// filled a chunk at a time (no more than the file holds), the position in it,
// and the end of the last whole record taken, which is where a run that
// appends cuts the journal. Its records are those of checkpoint_format.hpp; a
// torn one ends the journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/journal_file.hpp"
#include "checkpoint/checkpoint_format.hpp"

namespace checkpoint {

class CheckpointReader {
 public:
  // Reads `file`, which must outlive the reader, from where its reads stand;
  // `size` is the file's size when it was opened.
  CheckpointReader(base::JournalFile& file, uint64_t size) : file_(file), size_(size) {}
  CheckpointReader(const CheckpointReader&) = delete;
  CheckpointReader& operator=(const CheckpointReader&) = delete;

  // True when at least `need` bytes stand in the buffer from the position on
  // (read from the file as needed); false when the file ends before.
  bool fill(size_t need);

  // The bytes read ahead from the position on.
  std::string_view buffered() const { return std::string_view(buf_).substr(pos_); }

  // Takes `n` bytes at the position as whole (the magic line).
  void skip(size_t n) {
    pos_ += n;
    good_ += n;
  }

  // The record at the position, whole and checked, as views into the buffer
  // (valid until the next read). Nothing is taken; false at the end or at a
  // torn record.
  bool peek(CheckpointRecord& r);

  // Takes the record `r` that peek() gave.
  void take(const CheckpointRecord& r) { skip(r.size); }

  // Takes the record `r` that peek() gave, its second text copied into
  // `second`, with room after it for the JSON parser that decodes it in place
  // and reads a little past its end.
  void take(const CheckpointRecord& r, std::string& second);

  // Takes the next record, its texts copied: false at the end or at a torn
  // record.
  bool next(CheckpointKind& kind, std::string& first, std::string& second);

  // The end of the last whole record taken: what precedes it is the journal
  // a run goes on from.
  uint64_t good() const { return good_; }

  // Forgets that anything was taken: the journal is started again.
  void restart() { good_ = 0; }

  // Lets the buffer go: nothing more is read.
  void release();

 private:
  base::JournalFile& file_;
  uint64_t size_;      // of the file when it was opened
  uint64_t good_ = 0;  // the end of the last whole record taken
  uint64_t read_ = 0;  // bytes of the file read into buf_ so far
  std::string buf_;    // read ahead of the records
  size_t pos_ = 0;
  bool eof_ = false;
};

}  // namespace checkpoint
