// The checkpoint's bytes, both ways: what a run appends to the journal and
// how a later run reads it back.
//
// Layout: the line "tarnwick checkpoint 1", then records, each a line
// "<kind> <length> <length> <digest>" followed by its two texts and a line
// feed. The lengths are decimal, the digest (base::digest64 over the two
// texts) 16 lower-case hex digits; nothing else is read as the same line. Kind
// H: the header (a JSON object: who the run is for, what the probe answered,
// when it started) as its second text; kind P: a statement and its response
// body; kind T: the name of the temporary document file of the run that
// appended the records after it, as its second text.
//
// A record cut short, longer than what is left of the file or whose digest
// does not match is torn (power lost during an append): it and anything after
// it is not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace checkpoint {

inline constexpr std::string_view kCheckpointMagic = "tarnwick checkpoint 1\n";

enum class CheckpointKind : char { Header = 'H', Page = 'P', Temporary = 'T' };

// The line before a record's texts, line feed included.
std::string checkpointLine(CheckpointKind kind, std::string_view first, std::string_view second);

// What a record's line says.
struct CheckpointLine {
  CheckpointKind kind = CheckpointKind::Page;
  uint64_t firstSize = 0;
  uint64_t secondSize = 0;
  uint64_t digest = 0;
};

// The longest line a reader looks through for its line feed (the longest a
// writer makes is 61 bytes).
inline constexpr size_t kCheckpointLineMax = 64;

// A record's line without its line feed, in exactly the form checkpointLine
// writes and of a kind above; nullopt for anything else.
std::optional<CheckpointLine> parseCheckpointLine(std::string_view line);

// What stands at the start of a text read from the journal.
struct CheckpointRecord {
  enum class Found {
    Whole,     // a record, checked: kind, first, second and size are set
    NeedMore,  // the record goes on past the text: read up to `size` bytes and ask again
    Torn,      // a torn or damaged record: the journal ends before it
  };
  Found found = Found::Torn;
  CheckpointKind kind = CheckpointKind::Page;
  std::string_view first;  // views into the text
  std::string_view second;
  size_t size = 0;  // Whole: the record's bytes; NeedMore: the bytes it takes to tell
};

// Reads the record at the start of `text`, of which the file holds `left`
// bytes from there on (the text may hold fewer). A length that does not fit in
// `left` makes the record torn at once: nothing is read or allocated for it.
CheckpointRecord parseCheckpointRecord(std::string_view text, uint64_t left);

// The header record's JSON text: who the run is for, what the probe answered,
// when it started.
struct CheckpointHeader {
  std::string host;
  int64_t port = 0;
  std::string user;
  std::string programVersion;
  std::string orionVersion;
  std::optional<std::vector<std::string>> modules;
  std::string extractedAt;  // RFC 3339
  bool redact = false;
};

std::string encodeCheckpointHeader(const CheckpointHeader& h);
base::Result<CheckpointHeader> decodeCheckpointHeader(std::string_view text);

}  // namespace checkpoint
