/*
 * Cuts a JSON object that arrives through a read callback into raw pieces, without first gathering
 * the whole text. A caller runs open(), then nextMember() until it gives false; after each name it
 * takes the value whole with value(), or element by element with beginList() and nextElement().
 * These share one buffer, where pos_ is the next byte to cut and end_ the end of what was read;
 * when the two meet, fill() reads more. Pieces keep their escapes, and numbers and words are not
 * parsed.
 */
#include "json/piece_scanner.hpp"

#include <cstring>
#include <utility>

namespace json {
namespace {

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that end a number, true, false or null.
bool endsScalar(char c) {
  return c == ',' || c == ']' || c == '}' || isSpace(c);
}

}  // namespace

// A chunk of 0 becomes 1, because a size of 0 would stay 0 when fill() doubles it. size_ leaves
// out the kRoomAfter bytes allocated behind it.
PieceScanner::PieceScanner(ReadFn read, size_t chunk)
    : read_(std::move(read)),
      path_(bestScanPath()),
      buf_(new char[(chunk == 0 ? 1 : chunk) + kRoomAfter]),
      size_(chunk == 0 ? 1 : chunk) {}

// False means the end of the text or a failed read, which readError_ tells apart; after either,
// read_ is not called again. Without a mark the whole buffer is dropped, so pos_ must have reached
// end_. A call may move or replace the bytes, so pointers into buf_ have to be taken anew.
bool PieceScanner::fill() {
  if (eof_ || readError_) return false;
  // What was read before goes; the element being cut, if any, moves to the
  // front, and the buffer doubles when it is all that element.
  const size_t keep = mark_ == kNoMark ? end_ : mark_;
  // With size_ and end_ at 10 and mark_ at 6, 4 bytes move to the front, pos_ goes from 10 to 4,
  // and up to 6 bytes are read behind them.
  const size_t kept = end_ - keep;
  if (kept > 0 && keep > 0) std::memmove(buf_.get(), buf_.get() + keep, kept);
  if (mark_ != kNoMark) mark_ = 0;
  pos_ -= keep;
  end_ = kept;
  if (end_ == size_) {
    std::unique_ptr<char[]> larger(new char[2 * size_ + kRoomAfter]);
    std::memcpy(larger.get(), buf_.get(), end_);
    buf_ = std::move(larger);
    size_ *= 2;
  }
  auto got = read_(buf_.get() + end_, size_ - end_);
  if (!got) {
    readError_ = std::move(got.error());
    return false;
  }
  if (*got == 0) {
    eof_ = true;
    return false;
  }
  end_ += *got;
  // Counts bytes received, including those not yet cut.
  consumed_ += *got;
  // The bytes after those read are spaces, not whatever the memory held.
  std::memset(buf_.get() + end_, ' ', kRoomAfter);
  return true;
}

// A failed read also looks like a text cut short, so the read error goes first.
base::Status PieceScanner::fault(const char* what) {
  if (readError_) return std::unexpected(*readError_);
  return base::fail(what);
}

// Gives -1 at the end of the text; the unsigned cast keeps a byte of 0xFF (255) apart from it.
base::Result<int> PieceScanner::peek() {
  if (pos_ == end_ && !fill()) {
    if (readError_) return std::unexpected(*readError_);
    return -1;
  }
  return int(static_cast<unsigned char>(buf_[pos_]));
}

// Reaching the end is no error here; the peek() that follows reports it as -1.
base::Status PieceScanner::skipSpace() {
  for (;;) {
    const char* b = buf_.get();
    while (pos_ < end_ && isSpace(b[pos_])) ++pos_;
    if (pos_ < end_) return {};
    if (!fill() && readError_) return std::unexpected(*readError_);
    if (eof_) return {};
  }
}

base::Status PieceScanner::open() {
  if (auto st = skipSpace(); !st) return st;
  auto c = peek();
  if (!c) return std::unexpected(c.error());
  if (*c != '{') return fault("the text is not one object");
  ++pos_;
  return {};
}

base::Result<bool> PieceScanner::nextMember(std::string& rawName) {
  if (closed_) return false;
  if (auto st = skipSpace(); !st) return std::unexpected(st.error());
  auto c = peek();
  if (!c) return std::unexpected(c.error());
  // A comma is taken only between members: {,"a":1} and {"a":1,} both fail below for want of a
  // name.
  if (*c == '}' || (!firstMember_ && *c == ',')) {
    ++pos_;
    if (*c == '}') {
      closed_ = true;
      // Nothing but whitespace after the object.
      if (auto st = skipSpace(); !st) return std::unexpected(st.error());
      auto after = peek();
      if (!after) return std::unexpected(after.error());
      if (*after != -1) return std::unexpected(fault("more after the object").error());
      return false;
    }
    if (auto st = skipSpace(); !st) return std::unexpected(st.error());
    c = peek();
    if (!c) return std::unexpected(c.error());
  } else if (!firstMember_) {
    return std::unexpected(fault("no comma between members").error());
  }
  firstMember_ = false;
  if (*c != '"') return std::unexpected(fault("a member without a name").error());
  rawName.clear();
  if (auto st = string(&rawName); !st) return std::unexpected(st.error());
  // string() keeps the quotes, so both come off here; escapes in the name stay as written.
  rawName.erase(0, 1);
  rawName.pop_back();
  if (auto st = skipSpace(); !st) return std::unexpected(st.error());
  auto colon = peek();
  if (!colon) return std::unexpected(colon.error());
  if (*colon != ':') return std::unexpected(fault("no colon after a name").error());
  ++pos_;
  return true;
}

base::Result<int> PieceScanner::peekValue() {
  if (auto st = skipSpace(); !st) return std::unexpected(st.error());
  return peek();
}

base::Status PieceScanner::value(std::string& out) {
  return value(&out);
}

base::Status PieceScanner::value(std::string* out) {
  auto c = peekValue();
  if (!c) return std::unexpected(c.error());
  if (*c == '{' || *c == '[') return compound(out);
  if (*c == '"') return string(out);
  if (*c == -1) return fault("the text is cut short");
  return scalar(out);
}

// On another kind of value the position stays at its first byte, so value() can still take it.
base::Status PieceScanner::beginList() {
  auto c = peekValue();
  if (!c) return std::unexpected(c.error());
  if (*c != '[') return fault("not a list");
  ++pos_;
  firstElement_ = true;
  return {};
}

// The view points into the buffer, so use or copy it before the next call on the scanner. Stop at
// the first false: the closing bracket is then consumed, and no flag remembers it.
base::Result<bool> PieceScanner::nextElement(std::string_view& out) {
  if (auto st = skipSpace(); !st) return std::unexpected(st.error());
  auto c = peek();
  if (!c) return std::unexpected(c.error());
  if (*c == ']') {
    ++pos_;
    return false;
  }
  if (!firstElement_) {
    if (*c != ',') return std::unexpected(fault("no comma between elements").error());
    ++pos_;
  }
  firstElement_ = false;
  // Cut in place: the element stays in the buffer (fill() keeps it whole).
  if (auto st = skipSpace(); !st) return std::unexpected(st.error());
  mark_ = pos_;
  auto st = value(nullptr);
  // Read back from mark_, since fill() resets it to 0 when it moves the element.
  const size_t from = mark_;
  mark_ = kNoMark;
  if (!st) return std::unexpected(st.error());
  out = std::string_view(buf_.get() + from, pos_ - from);
  return true;
}

// A text in quotes, the quotes included; an escaped quote does not end it.
base::Status PieceScanner::string(std::string* out) {
  // Both flags outlive a refill: a backslash may be the last byte of one read and the quote it
  // escapes the first of the next.
  bool opened = false, escaped = false;
  for (;;) {
    if (pos_ == end_ && !fill()) return fault("a text is cut short");
    const char* p = buf_.get() + pos_;
    const char* e = buf_.get() + end_;
    const char* q = p;
    if (!opened) {
      ++q;  // the opening quote
      opened = true;
    }
    bool done = false;
    while (q < e) {
      if (!escaped) {
        q = findQuoteOrBackslash(path_, q, e);
        if (q == e) break;
      }
      const char c = *q++;
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        done = true;
        break;
      }
    }
    // Copied before the next fill(), which drops these bytes unless a mark holds them.
    if (out != nullptr) out->append(p, size_t(q - p));
    pos_ = size_t(q - buf_.get());
    if (done) return {};
  }
}

// An object or a list, through its matching close, texts and escapes heeded.
base::Status PieceScanner::compound(std::string* out) {
  // Kept across refills, so that brackets opened in one read can close in a later one.
  StructureScan scan;
  for (;;) {
    if (pos_ == end_ && !fill()) return fault("a piece is cut short");
    const char* p = buf_.get() + pos_;
    const ScanStep step = scanStructure(path_, scan, p, end_ - pos_);
    if (step.end == ScanEnd::Mismatch) return fault("brackets do not match");
    if (step.end == ScanEnd::TooDeep) return fault("a piece nests too deep");
    if (out != nullptr) out->append(p, step.at);
    pos_ += step.at;
    if (step.end == ScanEnd::Closed) return {};
  }
}

// A number, true, false or null: up to the byte that ends it.
base::Status PieceScanner::scalar(std::string* out) {
  size_t length = 0;
  for (;;) {
    // The end of the text also ends a scalar; a failed read is sorted out after the loop, so that
    // half a number does not pass as a whole one.
    if (pos_ == end_ && !fill()) break;
    const char* p = buf_.get() + pos_;
    const char* e = buf_.get() + end_;
    const char* q = p;
    while (q < e && !endsScalar(*q)) ++q;
    if (out != nullptr) out->append(p, size_t(q - p));
    length += size_t(q - p);
    pos_ = size_t(q - buf_.get());
    if (q < e) break;
  }
  if (readError_) return std::unexpected(*readError_);
  // Catches [1,] and {"a":}, where a closing byte stands in place of the value.
  if (length == 0) return fault("a value is missing");
  return {};
}

}  // namespace json
