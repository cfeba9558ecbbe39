// The checkpoint's writer on a real journal file, with a thread of its own and
// without: the records land in the order given, whole; flush() returns only
// once everything pushed before it is in the file; the destructor writes what
// waits; a body handed over leaves an empty buffer behind.
#include "checkpoint/checkpoint_writer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/journal_file.hpp"
#include "checkpoint/checkpoint_format.hpp"
#include "support/run.hpp"

namespace {

using checkpoint::CheckpointKind;
using checkpoint::CheckpointWriter;
using checkpoint::Writing;

struct Journal {
  support::TempDir dir;
  std::string path = dir.file("estate.json.checkpoint");
  base::JournalFile file;

  Journal() {
    std::string refused;
    auto f = base::openJournal(path, refused);
    EXPECT_TRUE(f.has_value() && refused.empty()) << refused;
    if (f) file = std::move(*f);
  }
  std::string text() const { return support::readFile(path); }
};

struct Record {
  CheckpointKind kind;
  std::string statement;
  std::string body;
};

std::string bytesOf(const Record& r) {
  return checkpoint::checkpointLine(r.kind, r.statement, r.body) + r.statement + r.body + "\n";
}

// Records of many sizes, more than the writer queues at a time (so that push
// waits for room), one larger than a write of the system usually takes whole.
std::vector<Record> manyRecords(int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) {
    const CheckpointKind kind = i % 7 == 3 ? CheckpointKind::Temporary : CheckpointKind::Page;
    std::string body;
    const size_t size = i % 5 == 0 ? 0 : i == 11 ? size_t(3) << 20 : size_t(i * 97);
    for (size_t k = 0; k < size; ++k) body.push_back(char('a' + (i + k) % 26));
    records.push_back(
        {kind, kind == CheckpointKind::Page ? "SELECT " + std::to_string(i) : "", std::move(body)});
  }
  return records;
}

class CheckpointWriterContract : public ::testing::TestWithParam<Writing> {};

TEST_P(CheckpointWriterContract, WritesTheRecordsInTheOrderGiven) {
  Journal j;
  CheckpointWriter w(j.file, GetParam());
  std::string expected;
  for (const Record& r : manyRecords(30)) {
    std::string body = r.body;
    ASSERT_TRUE(w.push(r.kind, r.statement, body));
    EXPECT_TRUE(body.empty());
    expected += bytesOf(r);
  }
  ASSERT_TRUE(w.flush());
  EXPECT_EQ(j.text(), expected);
}

TEST_P(CheckpointWriterContract, FlushReturnsOnceEverythingPushedIsInTheFile) {
  Journal j;
  CheckpointWriter w(j.file, GetParam());
  // Nothing pushed yet: flush has nothing to wait for.
  ASSERT_TRUE(w.flush());
  EXPECT_EQ(j.text(), "");
  const std::vector<Record> records = manyRecords(24);
  std::string expected;
  // Rounds of a few pushes each, the last round empty.
  size_t next = 0;
  for (size_t round : {size_t(1), size_t(9), size_t(14), size_t(0)}) {
    for (size_t i = 0; i < round; ++i, ++next) {
      std::string body = records[next].body;
      ASSERT_TRUE(w.push(records[next].kind, records[next].statement, body));
      expected += bytesOf(records[next]);
    }
    ASSERT_TRUE(w.flush());
    EXPECT_EQ(j.text(), expected) << "after " << next << " records";
  }
}

TEST_P(CheckpointWriterContract, SyncSoonAndTheEndWriteWhatWaits) {
  Journal j;
  std::string expected;
  {
    auto w = std::make_unique<CheckpointWriter>(j.file, GetParam());
    for (const Record& r : manyRecords(12)) {
      std::string body = r.body;
      ASSERT_TRUE(w->push(r.kind, r.statement, body));
      ASSERT_TRUE(w->syncSoon());
      expected += bytesOf(r);
    }
  }
  EXPECT_EQ(j.text(), expected);
}

INSTANTIATE_TEST_SUITE_P(Writing, CheckpointWriterContract,
                         ::testing::Values(Writing::OwnThread, Writing::Caller),
                         [](const auto& info) {
                           return info.param == Writing::OwnThread ? "OwnThread" : "Caller";
                         });

}  // namespace
