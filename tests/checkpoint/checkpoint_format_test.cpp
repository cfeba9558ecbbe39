// The checkpoint's bytes both ways: the record line written and read, a record
// cut at every byte and with every bit flipped. And the checkpoint over a
// small journal cut at every byte, with every length field changed and every
// bit flipped: what it replays is exactly the whole page records before the
// damage, and reading changes nothing in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/digest.hpp"
#include "base/time.hpp"
#include "checkpoint/checkpoint.hpp"
#include "checkpoint/checkpoint_format.hpp"
#include "support/run.hpp"

namespace {

TEST(CheckpointLine, GivesKindLengthsAndDigest) {
  const std::string line =
      checkpoint::checkpointLine(checkpoint::CheckpointKind::Page, "SELECT 1", "{}");
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(base::digest64("SELECT 1", "{}")));
  EXPECT_EQ(line, std::string("P 8 2 ") + hex + "\n");
}

TEST(CheckpointLine, OnlyTheFormWrittenIsRead) {
  const std::string digest = "0123456789abcdef";
  const struct {
    std::string line;
    bool read;
  } cases[] = {
      {"P 8 2 " + digest, true},
      {"H 0 0 " + digest, true},
      {"T 0 14 " + digest, true},
      {"P 18446744073709551615 0 " + digest, true},  // refused later: longer than any file
      {"X 8 2 " + digest, false},                    // a kind of no record
      {"p 8 2 " + digest, false},
      {"P 8 2 0123456789ABCDEF", false},  // the same digest, but not as written
      {"P 8 2 123456789abcdef", false},
      {"P 8 2 0123456789abcdef0", false},
      {"P 08 2 " + digest, false},
      {"P +8 2 " + digest, false},
      {"P -8 2 " + digest, false},
      {"P 8  2 " + digest, false},
      {"P 8 2 " + digest + " ", false},
      {"P 8 2  " + digest, false},
      {"P  8 2 " + digest, false},
      {"P\t8 2 " + digest, false},
      {"P 8 " + digest, false},
      {"P 18446744073709551616 0 " + digest, false},  // beyond 64 bits
      {"P", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto l = checkpoint::parseCheckpointLine(c.line);
    EXPECT_EQ(l.has_value(), c.read);
    if (l && c.line == "P 8 2 " + digest) {
      EXPECT_EQ(l->kind, checkpoint::CheckpointKind::Page);
      EXPECT_EQ(l->firstSize, 8u);
      EXPECT_EQ(l->secondSize, 2u);
      EXPECT_EQ(l->digest, 0x0123456789abcdefull);
    }
  }
}

std::string recordText(checkpoint::CheckpointKind kind, std::string_view first,
                       std::string_view second) {
  return checkpoint::checkpointLine(kind, first, second) + std::string(first) +
         std::string(second) + "\n";
}

using Found = checkpoint::CheckpointRecord::Found;

TEST(CheckpointRecord, AWholeRecordIsReadAndWhatFollowsLeftAlone) {
  const std::string rec =
      recordText(checkpoint::CheckpointKind::Page, "SELECT 1", R"({"results":[]})");
  const std::string next = recordText(checkpoint::CheckpointKind::Temporary, "", ".tw-abc123.tmp");
  const std::string text = rec + next;
  auto r = checkpoint::parseCheckpointRecord(text, text.size());
  ASSERT_EQ(r.found, Found::Whole);
  EXPECT_EQ(r.kind, checkpoint::CheckpointKind::Page);
  EXPECT_EQ(r.first, "SELECT 1");
  EXPECT_EQ(r.second, R"({"results":[]})");
  EXPECT_EQ(r.size, rec.size());
  // Texts that may hold line feeds and every byte value.
  std::string binary;
  for (int b = 0; b < 256; ++b) binary.push_back(char(b));
  const std::string odd = recordText(checkpoint::CheckpointKind::Page, "\n\n", binary);
  auto o = checkpoint::parseCheckpointRecord(odd, odd.size());
  ASSERT_EQ(o.found, Found::Whole);
  EXPECT_EQ(o.first, "\n\n");
  EXPECT_EQ(o.second, binary);
}

// Every cut of a record: while the file goes on, the reader is asked for more
// (never more than the record); where the file ends, the record is torn.
TEST(CheckpointRecord, ACutRecordAsksForMoreOrIsTorn) {
  const std::string rec =
      recordText(checkpoint::CheckpointKind::Page, "SELECT NodeID FROM Orion.Nodes", R"({"a":1})");
  for (size_t cut = 0; cut < rec.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string_view text = std::string_view(rec).substr(0, cut);
    auto more = checkpoint::parseCheckpointRecord(text, rec.size());
    ASSERT_EQ(more.found, Found::NeedMore);
    EXPECT_GT(more.size, cut);
    EXPECT_LE(more.size, rec.size());
    EXPECT_EQ(checkpoint::parseCheckpointRecord(text, cut).found, Found::Torn);
  }
  // A line with no line feed within the longest line is torn, however long
  // the file.
  const std::string noLine(checkpoint::kCheckpointLineMax + 1, '7');
  EXPECT_EQ(checkpoint::parseCheckpointRecord(noLine, 1u << 30).found, Found::Torn);
}

// Every bit of a record flipped: it is never read as the record it was. The
// kind is outside the digest: a flip there gives a whole record of another
// kind, which no reader takes for the page.
TEST(CheckpointRecord, AFlippedBitIsNeverReadAsTheRecord) {
  const std::string rec =
      recordText(checkpoint::CheckpointKind::Page, "SELECT NodeID FROM Orion.Nodes",
                 R"({"results":[{"NodeID":1}]})");
  for (size_t i = 0; i < rec.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE("byte " + std::to_string(i) + ", bit " + std::to_string(bit));
      std::string text = rec;
      text[i] = char(text[i] ^ (1 << bit));
      auto r = checkpoint::parseCheckpointRecord(text, text.size());
      if (i == 0 && r.found == Found::Whole) {
        EXPECT_NE(r.kind, checkpoint::CheckpointKind::Page);
      } else {
        EXPECT_EQ(r.found, Found::Torn);
      }
    }
  }
}

// A length that does not fit in what is left of the file is torn at once:
// nothing is asked for it, however large.
TEST(CheckpointRecord, ALengthBeyondTheFileIsTornWithoutAskingForIt) {
  const struct {
    const char* first;
    const char* second;
  } lengths[] = {{"30", "8"},
                 {"0", "38"},
                 {"18446744073709551615", "0"},
                 {"1", "18446744073709551615"},
                 {"9223372036854775808", "9223372036854775808"}};
  for (const auto& l : lengths) {
    SCOPED_TRACE(std::string(l.first) + " " + l.second);
    const std::string line = std::string("P ") + l.first + " " + l.second + " 0123456789abcdef\n";
    EXPECT_EQ(checkpoint::parseCheckpointRecord(line, line.size() + 38).found, Found::Torn);
  }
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

std::string record(SmallJournal& j, checkpoint::CheckpointKind kind, const std::string& first,
                   const std::string& second) {
  j.lines.push_back(j.text.size());
  j.text += recordText(kind, first, second);
  return first;
}

const checkpoint::RunIdentity kIdentity{"orion.example.com", 17778, "reader", "pilot"};

SmallJournal smallJournal(const base::Time& at) {
  SmallJournal j;
  j.text = "tarnwick checkpoint 1\n";
  record(j, checkpoint::CheckpointKind::Header, "",
         R"({"host":"orion.example.com","port":17778,"user":"reader","program_version":"pilot",)"
         R"("orion_version":"2024.2","modules":["NPM"],"extracted_at":")" +
             base::formatRFC3339(at) + R"(","redact":false})");
  j.headerEnd = j.text.size();
  for (int i = 1; i <= 3; ++i) {
    std::string statement = "SELECT NodeID FROM Orion.Nodes ORDER BY NodeID WITH ROWS " +
                            std::to_string(i * 500 - 499) + " TO " + std::to_string(i * 500);
    j.statements.push_back(statement);
    record(j, checkpoint::CheckpointKind::Page, statement,
           R"({"results":[{"NodeID":)" + std::to_string(i) + "}]}");
    j.ends.push_back(j.text.size());
    if (i == 1) record(j, checkpoint::CheckpointKind::Temporary, "", ".tw-abc123.tmp");
  }
  return j;
}

struct Replayed {
  bool opened = false;
  bool resumed = false;  // a header was read
  int pages = 0;
  std::vector<std::string> temporaries;  // left by the runs that recorded the pages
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
    auto cp = checkpoint::Checkpoint::open(path, kIdentity, now);
    if (!cp) return r;
    r.opened = true;
    r.resumed = (*cp)->recorded().has_value();
    std::string body;
    for (const auto& s : j.statements) {
      if (!(*cp)->replay(s, body)) break;
      ++r.pages;
    }
    r.temporaries = (*cp)->leftTemporaries();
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
    // The temporary file's record, whole, is taken on the way to the second page.
    const bool temporaryWhole = cut >= j.lines[3];
    EXPECT_EQ(r.temporaries, temporaryWhole ? std::vector<std::string>{".tw-abc123.tmp"}
                                            : std::vector<std::string>{});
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

TEST(CheckpointReader, AFlippedBitEndsTheJournalAtItsRecord) {
  const base::Time now = base::nowUTC();
  const SmallJournal j = smallJournal(now);
  // Record lines: header, page 1, temporary file, page 2, page 3.
  const int pagesBefore[] = {0, 0, 1, 1, 2};
  for (size_t i = 0; i < j.text.size(); ++i) {
    // The record the byte belongs to; -1 for the magic line.
    int rec = -1;
    while (rec + 1 < int(j.lines.size()) && j.lines[size_t(rec + 1)] <= i) ++rec;
    for (int bit : {0, 2, 5}) {
      SCOPED_TRACE("byte " + std::to_string(i) + ", bit " + std::to_string(bit));
      std::string text = j.text;
      text[i] = char(text[i] ^ (1 << bit));
      auto r = replayAll(text, j, now);
      // Not a checkpoint at all: refused, and left as it is.
      EXPECT_EQ(r.opened, rec >= 0);
      if (rec < 0) continue;
      // A damaged header: a new checkpoint.
      EXPECT_EQ(r.resumed, rec > 0);
      EXPECT_EQ(r.pages, pagesBefore[rec]);
    }
  }
}

// A checkpoint file of the user's, mode 0600, holding `text`.
std::string journalFile(const support::TempDir& dir, const std::string& text) {
  const std::string path = dir.file("estate.json.checkpoint");
  support::writeFile(path, text);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return path;
}

TEST(CheckpointJournal, ANewOneHoldsTheHeaderThenWhatIsRecordedAfterIt) {
  const base::Time now = base::nowUTC();
  const SmallJournal j = smallJournal(now);
  support::TempDir dir;
  const std::string path = dir.file("estate.json.checkpoint");
  {
    auto cp = checkpoint::Checkpoint::open(path, kIdentity, now);
    ASSERT_TRUE(cp);
    EXPECT_FALSE((*cp)->recorded());
    (*cp)->setTemporary(dir.file(".tw-new000.tmp"));
    // The probe's answer comes before the header: not recorded.
    std::string probe = "{}";
    ASSERT_TRUE((*cp)->record("SELECT probe", probe));
    ASSERT_TRUE((*cp)->begin({"2024.2", {"NPM"}, now}, false));
    // A page asked again to compare it: not recorded.
    ASSERT_TRUE((*cp)->askLive([&] {
      std::string again = "{}";
      return (*cp)->record("SELECT again", again);
    }));
    std::string page = R"({"results":[]})";
    ASSERT_TRUE((*cp)->record("SELECT 1", page));
    ASSERT_TRUE((*cp)->sync());
  }
  EXPECT_EQ(support::readFile(path),
            j.text.substr(0, j.headerEnd) +
                recordText(checkpoint::CheckpointKind::Temporary, "", ".tw-new000.tmp") +
                recordText(checkpoint::CheckpointKind::Page, "SELECT 1", R"({"results":[]})"));
}

// However the query asked live ends, what is recorded after it is written:
// a failed or thrown comparison must not leave the rest of the run unrecorded.
TEST(CheckpointJournal, AskingLiveEndsWithTheQueryHoweverItEnds) {
  enum class End { Returns, Fails, Throws };
  for (End end : {End::Returns, End::Fails, End::Throws}) {
    SCOPED_TRACE(int(end));
    const base::Time now = base::nowUTC();
    const SmallJournal j = smallJournal(now);
    support::TempDir dir;
    const std::string path = dir.file("estate.json.checkpoint");
    {
      auto cp = checkpoint::Checkpoint::open(path, kIdentity, now);
      ASSERT_TRUE(cp);
      (*cp)->setTemporary(dir.file(".tw-new000.tmp"));
      ASSERT_TRUE((*cp)->begin({"2024.2", {"NPM"}, now}, false));
      auto query = [&]() -> base::Status {
        std::string again = "{}";
        if (auto st = (*cp)->record("SELECT again", again); !st) return st;
        if (end == End::Fails) return base::fail("connection refused");
        if (end == End::Throws) throw std::runtime_error("thrown");
        return {};
      };
      try {
        EXPECT_EQ((*cp)->askLive(query).has_value(), end == End::Returns);
      } catch (const std::runtime_error&) {
        EXPECT_EQ(end, End::Throws);
      }
      std::string page = R"({"results":[]})";
      ASSERT_TRUE((*cp)->record("SELECT 1", page));
      ASSERT_TRUE((*cp)->sync());
    }
    EXPECT_EQ(support::readFile(path),
              j.text.substr(0, j.headerEnd) +
                  recordText(checkpoint::CheckpointKind::Temporary, "", ".tw-new000.tmp") +
                  recordText(checkpoint::CheckpointKind::Page, "SELECT 1", R"({"results":[]})"));
  }
}

TEST(CheckpointJournal, AStatementNotRecordedNextEndsReplayAndAppendsAfterTheLastUsed) {
  const base::Time now = base::nowUTC();
  const SmallJournal j = smallJournal(now);
  support::TempDir dir;
  const std::string path = journalFile(dir, j.text);
  {
    auto cp = checkpoint::Checkpoint::open(path, kIdentity, now);
    ASSERT_TRUE(cp);
    ASSERT_TRUE((*cp)->recorded());
    (*cp)->setTemporary(dir.file(".tw-new000.tmp"));
    std::string body;
    EXPECT_TRUE((*cp)->holds(j.statements[0]));
    ASSERT_TRUE((*cp)->replay(j.statements[0], body));
    EXPECT_TRUE((*cp)->replayedLast());
    EXPECT_FALSE((*cp)->replay("SELECT other", body));
    EXPECT_FALSE((*cp)->replayedLast());
    // Replay is over: not even the next record answers.
    EXPECT_FALSE((*cp)->holds(j.statements[1]));
    EXPECT_FALSE((*cp)->replay(j.statements[1], body));
    std::string page = R"({"results":[]})";
    ASSERT_TRUE((*cp)->record("SELECT other", page));
    ASSERT_TRUE((*cp)->sync());
    EXPECT_EQ((*cp)->replayed(), 1);
  }
  // The first page and the temporary file's record after it stay; the pages
  // after them are dropped.
  EXPECT_EQ(support::readFile(path),
            j.text.substr(0, j.lines[3]) +
                recordText(checkpoint::CheckpointKind::Temporary, "", ".tw-new000.tmp") +
                recordText(checkpoint::CheckpointKind::Page, "SELECT other", R"({"results":[]})"));
}

TEST(CheckpointReader, AFutureStartIsRefusedBeyondFiveMinutes) {
  const base::Time now = base::nowUTC();
  const struct {
    std::time_t aheadSeconds;
    bool used;
  } cases[] = {{0, true}, {4 * 60, true}, {6 * 60, false}, {std::time_t(100) * 365 * 86400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aheadSeconds);
    std::time_t t = std::time(nullptr) + c.aheadSeconds;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    SmallJournal j = smallJournal(*base::parseRFC3339(stamp));
    auto r = replayAll(j.text, j, now);
    EXPECT_EQ(r.opened, c.used);
    if (c.used) {
      EXPECT_EQ(r.pages, 3);
    }
  }
}

}  // namespace
