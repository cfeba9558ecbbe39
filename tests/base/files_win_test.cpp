// Windows only: backslash paths, and replacing an output file that another
// program holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "base/files.hpp"
#include "support/run.hpp"

namespace {

std::wstring wide(const std::string& s) {
  return std::filesystem::path(s).wstring();
}

TEST(WindowsFiles, SeparatorIsTheBackslash) {
  EXPECT_EQ(base::pathSeparator(), '\\');
  // Both separators, mixed, and a path with its drive letter.
  support::TempDir tmp;
  const std::string absolute = std::filesystem::absolute(tmp.path()).string();
  ASSERT_EQ(absolute.substr(1, 2), ":\\") << absolute;
  const std::string dir = absolute + "\\x/y\\z";
  ASSERT_TRUE(base::makeDirs(dir).has_value());
  ASSERT_TRUE(base::writeFileAtomic(dir + "\\gaps.json", "[]\n").has_value());
  EXPECT_EQ(support::readFile(tmp.file("x/y/z/gaps.json")), "[]\n");
}

// Runs hold_open.exe on `path`; the holder lets go when this object goes away.
class Holder {
 public:
  Holder(const std::string& path, const char* share, const std::string& ready) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    if (!CreatePipe(&readEnd, &write_, &sa, 0)) return;
    SetHandleInformation(write_, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + wide(HOLD_OPEN_EXE) + L"\" \"" + wide(path) + L"\" " + wide(share) +
                        L" \"" + wide(ready) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = readEnd;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &si, &pi_) != 0;
    CloseHandle(readEnd);
    // Until the file is open, or the holder has ended.
    while (started_ && !support::exists(ready) &&
           WaitForSingleObject(pi_.hProcess, 10) == WAIT_TIMEOUT) {
    }
    holding_ = support::exists(ready);
  }
  ~Holder() {
    if (write_ != nullptr) CloseHandle(write_);
    if (started_) {
      WaitForSingleObject(pi_.hProcess, INFINITE);
      CloseHandle(pi_.hThread);
      CloseHandle(pi_.hProcess);
    }
  }
  bool holding() const { return holding_; }

 private:
  HANDLE write_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  bool holding_ = false;
};

// The new content arrives whole or the old one stays whole; the target is
// never truncated and no temporary file is left beside it.
TEST(WindowsFiles, ReplacingAFileAnotherProgramHoldsOpen) {
  for (const char* share : {"r", "rw", "rwd"}) {
    SCOPED_TRACE(share);
    support::TempDir tmp;
    std::filesystem::create_directory(tmp.file("out"));
    const std::string target = tmp.file("out") + "\\estate-report.md";
    const std::string old(200000, 'o');
    const std::string fresh = "fresh report\n";
    support::writeFile(target, old);
    std::string outcome;
    {
      Holder holder(target, share, tmp.file("ready"));
      ASSERT_TRUE(holder.holding());
      auto st = base::writeFileAtomic(target, fresh);
      const std::string now = support::readFile(target);
      if (st) {
        outcome = "replaced";
        EXPECT_EQ(now, fresh);
      } else {
        outcome = "refused: " + st.error().text;
        EXPECT_TRUE(st.error().text.starts_with("rename " + target + ": ")) << st.error().text;
        EXPECT_EQ(now, old);
      }
      int entries = 0;
      for (const auto& e : std::filesystem::directory_iterator(tmp.file("out"))) {
        ++entries;
        EXPECT_EQ(e.path().filename().string(), "estate-report.md");
      }
      EXPECT_EQ(entries, 1);
    }
    std::cout << "shared " << share << ": " << outcome << "\n";
    // Once the other program lets go, the replacement goes through.
    ASSERT_TRUE(base::writeFileAtomic(target, fresh).has_value());
    EXPECT_EQ(support::readFile(target), fresh);
  }
}

}  // namespace
