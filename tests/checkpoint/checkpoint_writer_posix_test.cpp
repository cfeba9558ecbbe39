// The checkpoint's writer when the file cannot take a record (a file size
// limit of the process, the real system's refusal): with a thread of its own
// and without, the first error is given back by every call after it and
// nothing more is written, even once the file could take it again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include "base/journal_file.hpp"
#include "checkpoint/checkpoint_format.hpp"
#include "checkpoint/checkpoint_writer.hpp"
#include "support/run.hpp"

namespace {

using checkpoint::CheckpointKind;
using checkpoint::CheckpointWriter;
using checkpoint::Writing;

// Lowers the process's file size limit while it lives; a write past it fails
// with EFBIG (the signal it would also raise is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() { lift(); }
  void lift() {
    if (lifted_) return;
    lifted_ = true;
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
  bool ok_ = false;
  bool lifted_ = false;
};

std::string recordBytes(CheckpointKind kind, const std::string& statement,
                        const std::string& body) {
  return checkpoint::checkpointLine(kind, statement, body) + statement + body + "\n";
}

class CheckpointWriterError : public ::testing::TestWithParam<Writing> {};

TEST_P(CheckpointWriterError, TheFirstErrorSticksAndNothingMoreIsWritten) {
  support::TempDir dir;
  const std::string path = dir.file("estate.json.checkpoint");
  std::string refused;
  auto file = base::openJournal(path, refused);
  ASSERT_TRUE(file && refused.empty()) << refused;

  const std::string small(100, 's'), large(4000, 'l');
  const std::string first = recordBytes(CheckpointKind::Page, "SELECT 1", small);
  const std::string second = recordBytes(CheckpointKind::Page, "SELECT 2", small);
  const size_t limit = first.size() + second.size() + 50;

  std::optional<base::Error> error;
  {
    CheckpointWriter w(*file, GetParam());
    FileSizeLimit fsize(limit);
    ASSERT_TRUE(fsize.ok());
    for (const char* statement : {"SELECT 1", "SELECT 2"}) {
      std::string body = small;
      ASSERT_TRUE(w.push(CheckpointKind::Page, statement, body));
    }
    ASSERT_TRUE(w.flush());
    // The third record does not fit. Without a thread push() says so itself;
    // with one, the next flush does.
    std::string body = large;
    auto pushed = w.push(CheckpointKind::Page, "SELECT 3", body);
    auto flushed = w.flush();
    ASSERT_FALSE(flushed);
    error = flushed.error();
    if (GetParam() == Writing::Caller) {
      ASSERT_FALSE(pushed);
      EXPECT_EQ(pushed.error().text, error->text);
    }
    // The file could take more now; the writer takes nothing.
    fsize.lift();
    std::string tiny = "{}";
    auto later = w.push(CheckpointKind::Page, "SELECT 4", tiny);
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().text, error->text);
    auto soon = w.syncSoon();
    ASSERT_FALSE(soon);
    EXPECT_EQ(soon.error().text, error->text);
    auto again = w.flush();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text, error->text);
  }
  const std::string text = support::readFile(path);
  // The two records, and at most what of the third fitted under the limit.
  EXPECT_EQ(text.substr(0, first.size() + second.size()), first + second);
  EXPECT_LE(text.size(), limit);
  EXPECT_EQ(text.find("SELECT 4"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Writing, CheckpointWriterError,
                         ::testing::Values(Writing::OwnThread, Writing::Caller),
                         [](const auto& info) {
                           return info.param == Writing::OwnThread ? "OwnThread" : "Caller";
                         });

}  // namespace
