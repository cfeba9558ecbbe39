// The names of the temporary files and folders the output code makes beside
// its targets: ".tw-", six lower-case letters or digits, ".tmp" (14 bytes, the
// shortest name length every POSIX file system must allow).
#pragma once

#include <string>
#include <string_view>

namespace base {

// A new name of that form, from the system's random source (files_posix.cpp,
// files_win.cpp).
std::string temporaryName();

// True when `name` has that form.
bool isTemporaryName(std::string_view name);

}  // namespace base
