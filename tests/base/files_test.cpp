// Output files and directories on the platform's own terms: paths joined with
// the system's separator, every byte kept, errors in the platform's words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files.hpp"
#include "support/run.hpp"

namespace {

int filesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
  return n;
}

// As analyze forms its paths: the directory text, the separator, the name.
TEST(Files, PathsJoinedWithTheSystemSeparator) {
  support::TempDir tmp;
  const char sep = base::pathSeparator();
  const std::string dir = tmp.path() + sep + "a" + sep + "b";
  ASSERT_TRUE(base::makeDirs(dir).has_value());
  ASSERT_TRUE(base::makeDirs(dir).has_value());  // an existing directory is fine
  const std::string file = dir + sep + "estate-report.md";
  ASSERT_TRUE(base::writeFileAtomic(file, "first\n").has_value());
  ASSERT_TRUE(base::writeFileAtomic(file, "second\n").has_value());
  EXPECT_EQ(support::readFile(tmp.file("a/b/estate-report.md")), "second\n");
  auto back = base::readFile(file);
  ASSERT_TRUE(back.has_value()) << back.error().text;
  EXPECT_EQ(*back, "second\n");
  EXPECT_EQ(filesIn(dir), 1);  // no temporary file is left behind
}

// No line-end translation and no end-of-file byte in either direction.
TEST(Files, EveryByteSurvivesUnchanged) {
  support::TempDir tmp;
  std::string data = "a\nb\r\nc\rd";
  data += std::string("\x1a\0\xff", 3) + "end\n";
  const std::string file = tmp.file("bytes.json");
  ASSERT_TRUE(base::writeFileAtomic(file, data).has_value());
  EXPECT_EQ(support::readFile(file), data);
  auto back = base::readFile(file);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, data);
  // In pieces, as the estate document is written.
  ASSERT_TRUE(base::writeFileAtomicWith(file, [&](const base::Sink& sink) {
                for (char c : data) sink(std::string_view(&c, 1));
              }).has_value());
  EXPECT_EQ(support::readFile(file), data);
}

TEST(Files, ErrorsNameThePathInThePlatformsWords) {
  support::TempDir tmp;
  const std::string missing = tmp.file("missing") + base::pathSeparator() + "estate.json";
  auto w = base::writeFileAtomic(missing, "x");
  ASSERT_FALSE(w.has_value());
  // The folder is what is missing.
  EXPECT_EQ(w.error().text, "open " + tmp.file("missing") + ": no such file or directory");
  auto r = base::readFile(missing);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text, "open " + missing + ": no such file or directory");
  // A directory is neither a target nor an input.
  auto d = base::writeFileAtomic(tmp.path(), "x");
  ASSERT_FALSE(d.has_value());
  EXPECT_EQ(d.error().text, "open " + tmp.path() + ": is a directory");
  auto rd = base::readFile(tmp.path());
  ASSERT_FALSE(rd.has_value());
  EXPECT_TRUE(rd.error().text.ends_with(tmp.path() + ": is a directory")) << rd.error().text;
  // A file where a directory should be.
  support::writeFile(tmp.file("file"), "x");
  auto m = base::makeDirs(tmp.file("file") + base::pathSeparator() + "sub");
  ASSERT_FALSE(m.has_value());
  EXPECT_EQ(m.error().text, "mkdir " + tmp.file("file") + ": not a directory");
}

}  // namespace
