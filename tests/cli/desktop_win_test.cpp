// Windows only: started from the desktop (the Explorer is its parent), the
// program runs no command, shows its notice, waits and ends with status 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "cli/cli.hpp"
#include "support/run.hpp"

namespace {

// The default status is 0, so a start that fails has to store a value of its own. The field took
// runs from just before the process is created until after its exit.
struct Ended {
  DWORD status = 0;
  std::string out, err;
  std::chrono::steady_clock::duration took{};
};

std::wstring wide(const std::string& s) {
  return std::filesystem::path(s).wstring();
}

HANDLE inheritableFile(const std::string& path) {
  // TRUE marks the handle inheritable; without it the child could not write to the file, even
  // though runLine asks for inheritance.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs `line` with standard output and error going to files.
Ended runLine(const std::wstring& line) {
  support::TempDir tmp;
  Ended e;
  HANDLE out = inheritableFile(tmp.file("out"));
  HANDLE err = inheritableFile(tmp.file("err"));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // The flag makes Windows use all three handles below, so standard input has to be filled in too.
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line buffer, hence the copy of the const argument.
  std::wstring cmd = line;
  auto start = std::chrono::steady_clock::now();
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &e.status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    // Neither test expects this value, so a program that never started shows up as a wrong status.
    e.status = 0xdead;
  }
  e.took = std::chrono::steady_clock::now() - start;
  CloseHandle(out);
  CloseHandle(err);
  e.out = support::readFile(tmp.file("out"));
  e.err = support::readFile(tmp.file("err"));
  return e;
}

std::wstring quoted(const std::string& s) {
  return L"\"" + wide(s) + L"\"";
}

TEST(DesktopStart, FromTheExplorerNoCommandRunsAndTheNoticeShows) {
  // The helper lets its child inherit its handles and returns the child's status, so both files
  // and the 1 come from the program. The helper's own early failures are 64 and 127.
  Ended e = runLine(quoted(DESKTOP_EXPLORER_EXE) + L" " + quoted(TARNWICK_EXE) + L" --version");
  EXPECT_EQ(e.status, 1u);
  EXPECT_EQ(e.out, "");
  EXPECT_EQ(e.err, cli::kDesktopNotice);
  // The literal pins the wording; comparing with the constant alone would accept any change to it.
  EXPECT_EQ(e.err,
            "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n");
  EXPECT_GE(e.took, std::chrono::seconds(5));
}

TEST(DesktopStart, FromAnyOtherProgramTheCommandRuns) {
  // Same arguments as above, but the parent is this test binary, so the version line must appear.
  Ended e = runLine(quoted(TARNWICK_EXE) + L" --version");
  EXPECT_EQ(e.status, 0u);
  EXPECT_EQ(e.out, "tarnwick version pilot\n");
  EXPECT_EQ(e.err, "");
}

}  // namespace
