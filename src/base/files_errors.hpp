// The error texts of the output files, shared by both platform sides.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/error.hpp"

namespace base {

// "op path: reason", the reason (strerror's) in lower case as the platform
// words it.
Error sysError(std::string_view op, std::string_view path, int err);

// Why nothing can be written at `path`, which names a folder or a target.
Error createError(std::string_view path, int err);

// "PATH is not a regular file", "PATH is larger than N MiB" (or bytes).
Error notRegular(std::string_view path);
Error tooLarge(std::string_view path, size_t limit);

}  // namespace base
