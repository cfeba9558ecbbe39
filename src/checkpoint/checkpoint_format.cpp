/*
 * Turns a record's kind and two texts into the line that precedes them, and turns bytes read back
 * into checked records. Reading goes from cheap to costly: the line feed is found, the line is
 * parsed field by field, the lengths are held against what the file has left, and the digest is
 * computed last. No state is kept between calls, so a caller whose bytes fall short reads more and
 * parses the same record again from its start. The header's JSON is written and read through one
 * field table.
 */
#include "checkpoint/checkpoint_format.hpp"

#include <charconv>

#include "base/digest.hpp"
#include "json/mapping.hpp"
#include "json/writer.hpp"

// The quoted names are the keys stored in the journal, used for both encoding and decoding, so
// renaming one changes the format on disk.
JSON_LOCAL_FIELD_TABLE(checkpoint::CheckpointHeader,
                       field<&checkpoint::CheckpointHeader::host>("host"),
                       field<&checkpoint::CheckpointHeader::port>("port"),
                       field<&checkpoint::CheckpointHeader::user>("user"),
                       field<&checkpoint::CheckpointHeader::programVersion>("program_version"),
                       field<&checkpoint::CheckpointHeader::orionVersion>("orion_version"),
                       field<&checkpoint::CheckpointHeader::modules>("modules"),
                       field<&checkpoint::CheckpointHeader::extractedAt>("extracted_at"),
                       field<&checkpoint::CheckpointHeader::redact>("redact"))

namespace checkpoint {
namespace {

// A length as checkpointLine writes it: decimal digits, no leading zero.
bool takeLength(std::string_view& text, uint64_t& v) {
  const char* end = text.data() + text.size();
  // For an unsigned value from_chars takes no sign and skips no blanks, and a number past 64 bits
  // comes back as an error instead of wrapping.
  auto r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr == text.data()) return false;
  if (text[0] == '0' && r.ptr - text.data() > 1) return false;
  text.remove_prefix(size_t(r.ptr - text.data()));
  return true;
}

bool takeSpace(std::string_view& text) {
  if (text.empty() || text.front() != ' ') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string checkpointLine(CheckpointKind kind, std::string_view first, std::string_view second) {
  std::string line;
  line.reserve(kCheckpointLineMax);
  line.push_back(char(kind));
  for (size_t length : {first.size(), second.size()}) {
    // The largest 64-bit length has 20 digits, so to_chars cannot run out of room and its error
    // needs no check.
    char text[24];
    line.push_back(' ');
    line.append(text, std::to_chars(text, text + sizeof text, length).ptr);
  }
  line.push_back(' ');
  base::appendHex64(line, base::digest64(first, second));
  line.push_back('\n');
  return line;
}

std::optional<CheckpointLine> parseCheckpointLine(std::string_view line) {
  CheckpointLine l;
  if (line.size() < 2) return std::nullopt;
  l.kind = CheckpointKind(line[0]);
  if (l.kind != CheckpointKind::Header && l.kind != CheckpointKind::Page &&
      l.kind != CheckpointKind::Temporary)
    return std::nullopt;
  line.remove_prefix(1);
  // Exactly 16 characters must remain, which also refuses anything trailing after the digest and
  // makes the shifts below fill 64 bits without losing one.
  if (!takeSpace(line) || !takeLength(line, l.firstSize) || !takeSpace(line) ||
      !takeLength(line, l.secondSize) || !takeSpace(line) || line.size() != 16)
    return std::nullopt;
  for (char c : line) {
    const bool digit = c >= '0' && c <= '9', letter = c >= 'a' && c <= 'f';
    if (!digit && !letter) return std::nullopt;
    l.digest = (l.digest << 4) | uint64_t(digit ? c - '0' : c - 'a' + 10);
  }
  return l;
}

CheckpointRecord parseCheckpointRecord(std::string_view text, uint64_t left) {
  CheckpointRecord r;
  const size_t nl = text.find('\n');
  if (nl == std::string_view::npos) {
    // Past the longest line, or at the end of the file, without a line feed.
    if (text.size() > kCheckpointLineMax || text.size() >= left) return r;
    r.found = CheckpointRecord::Found::NeedMore;
    // One byte more than is here is enough to ask for, as the reader fetches a whole chunk where
    // the file has it.
    r.size = text.size() + 1;
    return r;
  }
  auto line = parseCheckpointLine(text.substr(0, nl));
  if (!line) return r;
  // The texts and their line feed must fit in what is left of the file.
  const size_t head = nl + 1;
  const uint64_t rest = left > head ? left - head : 0;
  // Subtracting, not adding, keeps two huge lengths from overflowing, and >= leaves a byte for the
  // closing line feed. With left 100 and head 25, rest is 75: lengths 5 and 69 fit with a total of
  // 100, while 5 and 70 are torn.
  if (line->firstSize >= rest || line->secondSize >= rest - line->firstSize) return r;
  const size_t total = head + size_t(line->firstSize) + size_t(line->secondSize) + 1;
  if (text.size() < total) {
    r.found = CheckpointRecord::Found::NeedMore;
    r.size = total;
    return r;
  }
  if (text[total - 1] != '\n') return r;
  const std::string_view first = text.substr(head, size_t(line->firstSize));
  const std::string_view second = text.substr(head + first.size(), size_t(line->secondSize));
  if (base::digest64(first, second) != line->digest) return r;
  r.found = CheckpointRecord::Found::Whole;
  r.kind = line->kind;
  r.first = first;
  r.second = second;
  r.size = total;
  return r;
}

std::string encodeCheckpointHeader(const CheckpointHeader& h) {
  json::Writer w(false);
  json::encode(w, h);
  return w.take();
}

base::Result<CheckpointHeader> decodeCheckpointHeader(std::string_view text) {
  // The parser reads a few bytes past the end of its text.
  std::string padded;
  // Reserved before the copy, so that the bytes past the text's end belong to the string's own
  // buffer.
  padded.reserve(text.size() + json::kPadding);
  padded.assign(text);
  json::Parser parser;
  return json::decodeText<CheckpointHeader>(parser, padded, json::Strictness::Document);
}

}  // namespace checkpoint
