// Pieces of the Windows file sides shared by the output files and the journal.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace base {

// The C library's error number for a Windows error, and for the last one.
int errnoFor(DWORD code);
int lastErrno();

// The UTF-16 form of a path; false for bytes that are no text in the code page.
bool wide(std::string_view path, std::wstring& out);

// `path` opened to be read from its start, with readFile's errors (a folder is
// "read PATH: is a directory", as on POSIX).
Result<HANDLE> openToRead(const std::string& path);

}  // namespace base
