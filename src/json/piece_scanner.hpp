// Reading a JSON text whose top level is one object, a piece at a time: the
// text comes in chunks of a fixed size, and the scanner cuts out each member of
// the object, or, for a member that is a list, each element of the list, so
// that the parser only ever indexes one piece and memory follows the largest
// piece, not the text.
//
// The scanner checks the layout of the two top levels (the object, its
// members, the lists of elements, the whitespace between) and finds where each
// piece ends, inside texts and escapes; it does not check the pieces
// themselves: each is parsed on its own, which checks it in full. Any fault
// it meets (malformed layout, a cut text, nesting deeper than kMaxPieceDepth)
// is reported as a plain error: the caller that needs the exact wording reads
// the text whole instead.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "json/structure_scan.hpp"

namespace json {

// Nesting a piece may have (a list element counts one, its members two, ...).
inline constexpr size_t kMaxPieceDepth = kMaxScanDepth;

class PieceScanner {
 public:
  // Up to `n` bytes of the text into `to`; 0 at its end.
  using ReadFn = std::function<base::Result<size_t>(char* to, size_t n)>;

  explicit PieceScanner(ReadFn read, size_t chunk = size_t(1) << 20);

  // Whitespace, then the opening brace of the top-level object.
  base::Status open();

  // The next member of the top-level object: its name as written between the
  // quotes (escapes kept), the colon read; false after the closing brace,
  // which only whitespace may follow.
  base::Result<bool> nextMember(std::string& rawName);

  // The first byte of the member's value, whitespace skipped; -1 at the end.
  base::Result<int> peekValue();

  // The member's whole value as written, appended to `out`.
  base::Status value(std::string& out);

  // For a value that is a list: the opening bracket, then each element as
  // written; false after the closing bracket. The element is seen where it was
  // read, not copied: `out` lasts until the scanner is next called, and at
  // least kRoomAfter bytes may be read after its end (what the parser needs).
  base::Status beginList();
  base::Result<bool> nextElement(std::string_view& out);

  static constexpr size_t kRoomAfter = 64;

  // Bytes read from the text so far.
  size_t consumed() const { return consumed_; }

 private:
  bool fill();  // more bytes into the buffer; false at the end or on an error
  base::Result<int> peek();
  base::Status skipSpace();
  // Each appends what it reads to `out`, unless null.
  base::Status value(std::string* out);
  base::Status string(std::string* out);
  base::Status compound(std::string* out);
  base::Status scalar(std::string* out);
  base::Status fault(const char* what);

  ReadFn read_;
  ScanPath path_;
  // size_ bytes for the text, and kRoomAfter after them; not cleared: only
  // the bytes read are looked at.
  std::unique_ptr<char[]> buf_;
  size_t size_;
  size_t pos_ = 0, end_ = 0;
  // Where the element being cut starts: fill() keeps it in the buffer.
  static constexpr size_t kNoMark = size_t(-1);
  size_t mark_ = kNoMark;
  size_t consumed_ = 0;
  bool eof_ = false;
  std::optional<base::Error> readError_;
  bool firstElement_ = false;  // the list just opened has no element yet
  bool firstMember_ = true;
  bool closed_ = false;  // the top-level object has ended
};

}  // namespace json
