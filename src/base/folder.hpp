// Folder contents: the names in a folder, for outputs made of several files
// whose older siblings must not stay beside new ones (removed with
// removeFile, journal_file.hpp).
#pragma once

#include <string>
#include <vector>

#include "base/error.hpp"

namespace base {

// The names of the entries in folder `path` (not "." or ".."), in no
// particular order. Errors carry the platform's wording, naming the folder.
Result<std::vector<std::string>> listFolder(const std::string& path);

}  // namespace base
