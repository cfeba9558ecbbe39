// Cancellation context handed down to every request and pause.
#pragma once

#include <chrono>
#include <stop_token>

#include "base/error.hpp"

namespace base {

struct Context {
  std::stop_token stop;  // default: never cancelled
  bool cancelled() const { return stop.stop_requested(); }
};

// Waits for `d` or until the context is cancelled, whichever comes first.
// Returns false when cancelled.
bool sleepFor(const Context& ctx, std::chrono::nanoseconds d);

}  // namespace base
