// `tarnwick push`: the draft of analyze --zabbix created in a Zabbix server
// through its API. A plan first (read-only calls: what is there, what each
// host is), then the changes in order, then a check that every node arrived.
// No state is kept between runs: a run reads again what the server holds, so
// a run after an interruption goes on where the last one stopped.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "base/context.hpp"
#include "base/error.hpp"
#include "push/api.hpp"

namespace push {

// What a run tells its user: a step begun, and the hosts of the import step.
struct Progress {
  std::function<void(int step, int steps, const std::string& name)> step;
  // The file being imported (k of n) and the hosts created so far.
  std::function<void(size_t file, size_t files, size_t hosts)> hosts;
  // A line that stays: the plan's counts, the verify's counts.
  std::function<void(const std::string& line)> say;
};

struct Options {
  std::string in = "report";  // analyze's --out, or its zabbix folder
  ApiConfig api;
  bool dryRun = false;  // the plan only
  bool verifyOnly = false;
  bool adoptExisting =
      false;  // hosts of the same name tarnwick did not make take the files' values
};

// The whole run; an error (one line) when anything failed or the check found
// a difference.
base::Status run(const base::Context& ctx, const Options& o, const Progress& p);

}  // namespace push
