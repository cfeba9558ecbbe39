// The checkpoint's record digest: any change of a record's bytes, or of where
// its two texts meet, gives another digest. And the checkpoint's record
// reader over a small journal cut at every byte and with every length field
// changed: what it replays is exactly the whole records before the damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/time.hpp"
#include "extract/checkpoint.hpp"
#include "extract/journal_record.hpp"
#include "support/run.hpp"

namespace {

TEST(RecordDigest, EveryBitAndTheBoundaryCount) {
  // Lengths around the eight-byte steps, so that whole words and tails are both covered.
  for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(23)}) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(char('a' + i % 26));
    const uint64_t base = extract::recordDigest("SELECT 1", text);
    std::set<uint64_t> seen{base};
    for (size_t i = 0; i < length; ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string changed = text;
        changed[i] = char(changed[i] ^ (1 << bit));
        EXPECT_TRUE(seen.insert(extract::recordDigest("SELECT 1", changed)).second)
            << "length " << length << ", byte " << i << ", bit " << bit;
      }
    }
    // A zero byte added at the end is a change too.
    EXPECT_NE(extract::recordDigest("SELECT 1", text + '\0'), base) << length;
  }
  const struct {
    const char* first;
    const char* second;
  } splits[] = {{"", "abcdefghij"}, {"abcde", "fghij"}, {"abcdefgh", "ij"}, {"abcdefghij", ""}};
  std::set<uint64_t> digests;
  for (const auto& s : splits) {
    EXPECT_TRUE(digests.insert(extract::recordDigest(s.first, s.second)).second) << s.first;
  }
}

TEST(RecordDigest, TheLineGivesKindLengthsAndDigest) {
  const std::string line = extract::recordLine('P', "SELECT 1", "{}");
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(extract::recordDigest("SELECT 1", "{}")));
  EXPECT_EQ(line, std::string("P 8 2 ") + hex + "\n");
}

// A small journal as a run writes it: the magic line, a header, three pages
// with the temporary file's record after the first.
struct SmallJournal {
  std::string text;
  std::vector<std::string> statements;
  std::vector<size_t> ends;   // where each page record ends
  std::vector<size_t> lines;  // where each record line starts, header first
  size_t headerEnd = 0;
};

std::string record(SmallJournal& j, char kind, const std::string& first,
                   const std::string& second) {
  j.lines.push_back(j.text.size());
  j.text += extract::recordLine(kind, first, second) + first + second + "\n";
  return first;
}

const extract::RunIdentity kIdentity{"orion.example.com", 17778, "reader", "pilot"};

SmallJournal smallJournal(const base::Time& at) {
  SmallJournal j;
  j.text = "tarnwick checkpoint 1\n";
  record(j, 'H', "",
         R"({"host":"orion.example.com","port":17778,"user":"reader","program_version":"pilot",)"
         R"("orion_version":"2024.2","modules":["NPM"],"extracted_at":")" +
             base::formatRFC3339(at) + R"(","redact":false})");
  j.headerEnd = j.text.size();
  for (int i = 1; i <= 3; ++i) {
    std::string statement = "SELECT NodeID FROM Orion.Nodes ORDER BY NodeID WITH ROWS " +
                            std::to_string(i * 500 - 499) + " TO " + std::to_string(i * 500);
    j.statements.push_back(statement);
    record(j, 'P', statement, R"({"results":[{"NodeID":)" + std::to_string(i) + "}]}");
    j.ends.push_back(j.text.size());
    if (i == 1) record(j, 'T', "", ".tw-abc123.tmp");
  }
  return j;
}

struct Replayed {
  bool opened = false;
  bool resumed = false;  // a header was read
  int pages = 0;
};

// Opens `text` as a checkpoint and replays the journal's statements in order.
Replayed replayAll(const std::string& text, const SmallJournal& j, const base::Time& now) {
  support::TempDir dir;
  const std::string path = dir.file("estate.json.checkpoint");
  support::writeFile(path, text);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Replayed r;
  {
    auto cp = extract::Checkpoint::open(path, kIdentity, now);
    if (!cp) return r;
    r.opened = true;
    r.resumed = (*cp)->recorded().has_value();
    std::string body;
    for (const auto& s : j.statements) {
      if (!(*cp)->replay(s, body)) break;
      ++r.pages;
    }
  }
  EXPECT_EQ(support::readFile(path), text) << "reading changed the file";
  return r;
}

TEST(CheckpointReader, ACutJournalReplaysTheWholeRecordsBeforeTheCut) {
  const base::Time now = base::nowUTC();
  const SmallJournal j = smallJournal(now);
  for (size_t cut = 0; cut <= j.text.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    auto r = replayAll(j.text.substr(0, cut), j, now);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.resumed, cut >= j.headerEnd);
    int whole = 0;
    for (size_t end : j.ends) whole += cut >= end ? 1 : 0;
    EXPECT_EQ(r.pages, whole);
  }
}

TEST(CheckpointReader, AChangedLengthEndsTheJournalAtItsRecord) {
  const base::Time now = base::nowUTC();
  const SmallJournal j = smallJournal(now);
  // Record lines: header, page 1, temporary file, page 2, page 3.
  const int pagesBefore[] = {0, 0, 1, 1, 2};
  for (size_t rec = 0; rec < j.lines.size(); ++rec) {
    const size_t at = j.lines[rec];
    const size_t eol = j.text.find('\n', at);
    for (int field = 0; field < 2; ++field) {
      // The field's digits: after the kind, or after the first length.
      size_t from = at + 2;
      if (field == 1) from = j.text.find(' ', from) + 1;
      const size_t to = j.text.find(' ', from);
      ASSERT_LT(to, eol);
      const uint64_t value = std::stoull(j.text.substr(from, to - from));
      for (std::string changed :
           {std::to_string(value + 1), value > 0 ? std::to_string(value - 1) : std::string("1"),
            std::string("2147483647"), std::string("1073741825"),
            std::string("18446744073709551615"), std::string("99999999999999999999"),
            std::string("-1"), std::string("")}) {
        SCOPED_TRACE("record " + std::to_string(rec) + ", field " + std::to_string(field) + " = " +
                     changed);
        std::string text = j.text;
        text.replace(from, to - from, changed);
        auto r = replayAll(text, j, now);
        ASSERT_TRUE(r.opened);
        EXPECT_EQ(r.resumed, rec > 0);
        EXPECT_EQ(r.pages, pagesBefore[rec]);
      }
    }
  }
}

TEST(CheckpointReader, AFutureStartIsRefusedBeyondFiveMinutes) {
  const base::Time now = base::nowUTC();
  const struct {
    int aheadSeconds;
    bool used;
  } cases[] = {{0, true}, {4 * 60, true}, {6 * 60, false}, {100 * 365 * 86400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aheadSeconds);
    std::time_t t = std::time(nullptr) + c.aheadSeconds;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    SmallJournal j = smallJournal(*base::parseRFC3339(stamp));
    auto r = replayAll(j.text, j, now);
    EXPECT_EQ(r.opened, c.used);
    if (c.used) EXPECT_EQ(r.pages, 3);
  }
}

}  // namespace
