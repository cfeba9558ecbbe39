// Output files: written whole beside their target and renamed into place.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace base {

// Writes `data` to a temporary file in the directory of `path` (mode 0600) and
// renames it over `path`, so a failure never leaves a truncated file where a good
// one stood. Errors carry the platform's wording, naming the target path.
Status writeFileAtomic(const std::string& path, std::string_view data);

// Receives the content of a file piece by piece.
using Sink = std::function<void(std::string_view)>;

// The same, for content produced in pieces: `produce` writes through the sink;
// the first write error is kept and returned, and the target is left untouched.
Status writeFileAtomicWith(const std::string& path,
                           const std::function<void(const Sink&)>& produce);

// True when `e` says the temporary file beside the target could not be created
// (a missing folder, a folder as target, no permission): nothing was written.
bool isCreateError(const Error& e);

// Reads a whole file. Errors carry the platform's wording.
Result<std::string> readFile(const std::string& path);

// Creates `path` and any missing parents with mode 0700; an existing directory is fine.
Status makeDirs(const std::string& path);

}  // namespace base
