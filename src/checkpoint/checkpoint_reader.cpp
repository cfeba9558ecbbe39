#include "checkpoint/checkpoint_reader.hpp"

#include <algorithm>

#include "json/reader.hpp"

namespace checkpoint {
namespace {

constexpr size_t kReadChunk = size_t(1) << 20;

}  // namespace

bool CheckpointReader::fill(size_t need) {
  while (buf_.size() - pos_ < need && !eof_) {
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    // A chunk at a time, but no more than the file holds: a small journal
    // gets a small buffer.
    const size_t have = buf_.size();
    const uint64_t unread = size_ > read_ ? size_ - read_ : 0;
    const size_t want = std::max(need - have, size_t(std::min<uint64_t>(kReadChunk, unread)));
    buf_.resize(have + want);
    auto got = file_.read(buf_.data() + have, want);
    if (!got || *got == 0) {
      buf_.resize(have);
      eof_ = true;
      break;
    }
    read_ += *got;
    buf_.resize(have + *got);
  }
  return buf_.size() - pos_ >= need;
}

bool CheckpointReader::peek(CheckpointRecord& r) {
  for (;;) {
    // What the file holds from pos_ on.
    const uint64_t left = size_ > good_ ? size_ - good_ : 0;
    r = parseCheckpointRecord(std::string_view(buf_).substr(pos_), left);
    if (r.found != CheckpointRecord::Found::NeedMore) break;
    if (!fill(r.size)) return false;
  }
  return r.found == CheckpointRecord::Found::Whole;
}

void CheckpointReader::take(const CheckpointRecord& r, std::string& second) {
  // The body is decoded in place, by a parser that reads a little past its end.
  second.reserve(r.second.size() + json::kPadding);
  second.assign(r.second);
  take(r);
}

bool CheckpointReader::next(CheckpointKind& kind, std::string& first, std::string& second) {
  CheckpointRecord r;
  if (!peek(r)) return false;
  kind = r.kind;
  first.assign(r.first);
  take(r, second);
  return true;
}

void CheckpointReader::release() {
  buf_.clear();
  buf_.shrink_to_fit();
  pos_ = 0;
}

}  // namespace checkpoint
