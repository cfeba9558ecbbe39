// The reader of a checkpoint's records, on real journal files: records come
// back whole and in order across the chunks it reads, a cut or damaged record
// ends the journal, and good() stands where a run that appends cuts it.
#include "checkpoint/checkpoint_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/journal_file.hpp"
#include "checkpoint/checkpoint_format.hpp"
#include "json/reader.hpp"
#include "support/run.hpp"

namespace {

using checkpoint::CheckpointKind;
using checkpoint::CheckpointReader;
using checkpoint::CheckpointRecord;

struct Record {
  CheckpointKind kind;
  std::string first;
  std::string second;
};

std::string bytesOf(const Record& r) {
  return checkpoint::checkpointLine(r.kind, r.first, r.second) + r.first + r.second + "\n";
}

// A journal of small records around one of 3 MiB, longer than a chunk the
// reader reads at a time.
std::vector<Record> records() {
  return {
      {CheckpointKind::Header, "", R"({"host":"orion.example.com"})"},
      {CheckpointKind::Page, "SELECT 1", R"({"results":[]})"},
      {CheckpointKind::Temporary, "", ".tw-abc123.tmp"},
      {CheckpointKind::Page, "SELECT 2", std::string(3 << 20, 'x')},
      {CheckpointKind::Page, "SELECT 3", "\n\n{}"},
  };
}

struct Read {
  std::vector<Record> records;
  std::vector<uint64_t> goods;  // good() after each record taken
  uint64_t good = 0;            // at the end
};

// Writes `text` as a journal and reads it with a reader to the end.
Read readAll(const std::string& text) {
  support::TempDir dir;
  const std::string path = dir.file("estate.json.checkpoint");
  support::writeFile(path, text);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string refused;
  auto f = base::openJournal(path, refused);
  EXPECT_TRUE(f.has_value() && refused.empty()) << refused;
  Read out;
  if (!f) return out;
  CheckpointReader reader(*f, text.size());
  if (!reader.fill(checkpoint::kCheckpointMagic.size())) return out;
  EXPECT_TRUE(reader.buffered().starts_with(checkpoint::kCheckpointMagic));
  reader.skip(checkpoint::kCheckpointMagic.size());
  for (;;) {
    // A record peeked is not taken.
    CheckpointRecord peeked;
    const bool whole = reader.peek(peeked);
    const uint64_t before = reader.good();
    EXPECT_EQ(reader.peek(peeked), whole);
    EXPECT_EQ(reader.good(), before);
    Record r{};
    if (!reader.next(r.kind, r.first, r.second)) break;
    EXPECT_TRUE(whole);
    EXPECT_GE(r.second.capacity(), r.second.size() + json::kPadding)
        << "a body is decoded in place, with room after it";
    out.records.push_back(std::move(r));
    out.goods.push_back(reader.good());
  }
  out.good = reader.good();
  EXPECT_EQ(support::readFile(path), text) << "reading changed the file";
  return out;
}

TEST(CheckpointRecordReader, RecordsComeBackWholeInOrderAcrossReadChunks) {
  std::string text(checkpoint::kCheckpointMagic);
  std::vector<uint64_t> ends;
  for (const auto& r : records()) ends.push_back((text += bytesOf(r)).size());
  const Read read = readAll(text);
  ASSERT_EQ(read.records.size(), records().size());
  for (size_t i = 0; i < read.records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.records[i].kind, records()[i].kind);
    EXPECT_EQ(read.records[i].first, records()[i].first);
    EXPECT_EQ(read.records[i].second, records()[i].second);
  }
  EXPECT_EQ(read.goods, ends);
  EXPECT_EQ(read.good, text.size());
}

TEST(CheckpointRecordReader, ACutOrDamagedRecordEndsTheJournalAfterTheLastWholeOne) {
  std::string whole(checkpoint::kCheckpointMagic);
  std::vector<size_t> ends;
  for (const auto& r : records()) ends.push_back((whole += bytesOf(r)).size());
  struct Case {
    const char* name;
    std::string text;
    size_t records;  // read whole
  };
  std::string damaged = whole;
  damaged[ends[2] + 2] = '9';  // the first length of the big record's line
  std::string flipped = whole;
  flipped[ends[3] - 2] = 'y';  // a byte of the big record's body: its digest differs
  const Case cases[] = {
      {"only the magic line", whole.substr(0, ends[0] - bytesOf(records()[0]).size()), 0},
      {"in the header's line", whole.substr(0, 30), 0},
      {"after the first page", whole.substr(0, ends[1]), 2},
      {"in the big record's line", whole.substr(0, ends[2] + 5), 3},
      {"in the big record's body, past a chunk", whole.substr(0, ends[2] + (2 << 20)), 3},
      {"one byte before the big record's end", whole.substr(0, ends[3] - 1), 3},
      {"the big record's length changed", damaged, 3},
      {"the big record's body changed", flipped, 3},
      {"the last line feed missing", whole.substr(0, whole.size() - 1), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = readAll(c.text);
    EXPECT_EQ(read.records.size(), c.records);
    const uint64_t good =
        c.records == 0 ? checkpoint::kCheckpointMagic.size() : ends[c.records - 1];
    EXPECT_EQ(read.good, good);
  }
}

}  // namespace
