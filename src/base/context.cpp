#include "base/context.hpp"

#include <condition_variable>
#include <mutex>

namespace base {

bool sleepFor(const Context& ctx, std::chrono::nanoseconds d) {
  if (ctx.cancelled()) return false;
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // wait_for with a stop token returns early when a stop is requested.
  cv.wait_for(lock, ctx.stop, d, [] { return false; });
  return !ctx.cancelled();
}

}  // namespace base
