// Running out of memory inside a command step: one error line that says so and
// names the step, instead of an abort. What the step built is released as the
// exception unwinds, so the few bytes of the message are there again.
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"

namespace cli {

// "out of memory while <doing>".
inline base::Error outOfMemory(std::string_view doing) {
  return base::Error::failed("out of memory while " + std::string(doing));
}

// Runs `step`, which returns a base::Result; a std::bad_alloc becomes the error
// outOfMemory(doing).
template <class Step>
auto guardMemory(std::string_view doing, Step&& step) -> decltype(step()) {
  try {
    return std::forward<Step>(step)();
  } catch (const std::bad_alloc&) {
    return std::unexpected(outOfMemory(doing));
  }
}

}  // namespace cli
