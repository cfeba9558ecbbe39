/*
 * Defines the push subcommand: CLI11 fills a shared option struct, and the callback turns it into
 * a push::Options, checks it and starts push::run. During the run, the step, host-count, message
 * and retry callbacks go through one progress object, which remembers whether a line stands on the
 * terminal and wipes it before other output. That object must outlive the run, because the
 * callbacks refer to it without owning it. The error, or nothing, ends in the shared outcome.
 */
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/console.hpp"
#include "base/terminal_text.hpp"
#include "cli/cli.hpp"
#include "cli/duration.hpp"
#include "cli/progress_line.hpp"
#include "push/push.hpp"

namespace cli {
namespace {

struct PushOptions {
  push::Options run;
  std::string url;
  std::string caFile, pin;
  std::string retryFor;
};

// The run's steps on standard error: one self-updating line on a terminal
// (the step, the file k of n, hosts, rate, elapsed), else a line per step.
class PushProgress {
 public:
  PushProgress()
      : terminal_(base::stderrIsTerminal()), started_(std::chrono::steady_clock::now()) {}
  ~PushProgress() { clear(); }

  push::Progress progress() {
    push::Progress p;
    p.step = [this](int k, int n, const std::string& name) {
      step_ = stepLine(k, n, name);
      if (terminal_) {
        draw(step_);
      } else {
        std::fprintf(stderr, "%s\n", step_.c_str());
      }
    };
    p.hosts = [this](size_t file, size_t files, size_t hosts) {
      if (!terminal_) return;
      auto elapsed = std::chrono::steady_clock::now() - started_;
      double secs = std::chrono::duration<double>(elapsed).count();
      // The average since construction, not the current speed: 1200 hosts after 40 s give 30
      // hosts/s. The check keeps a zero elapsed time out of the division.
      int64_t rate = secs > 0 ? int64_t(double(hosts) / secs) : 0;
      draw(step_ + ": file " + std::to_string(file) + " of " + std::to_string(files) + ", " +
           counted(int64_t(hosts), "host", "hosts") + ", " + std::to_string(rate) + " hosts/s, " +
           formatDuration(elapsed));
    };
    p.say = [this](const std::string& line) {
      // Both streams may share one screen, so the progress line goes first; otherwise this text
      // would be appended to it.
      clear();
      std::fprintf(stdout, "%s\n", base::terminalSafe(line).c_str());
      std::fflush(stdout);
    };
    return p;
  }

  void waiting(const swis::WaitNotice& w) {
    const std::string line =
        waitLine(w.reason, std::chrono::duration_cast<std::chrono::seconds>(w.pause).count(),
                 w.waited, w.budget);
    if (terminal_) {
      draw(line);
    } else {
      std::fprintf(stderr, "%s\n", base::terminalSafe(line).c_str());
    }
  }

  void clear() {
    // Only draw() sets shown_, and it is called on a terminal only, so redirected output never
    // receives the escape sequence.
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  void draw(const std::string& text) {
    // Goes back to the first column and erases the line, so a shorter text leaves no rest of a
    // longer one. Without a line feed, the next draw lands on the same line.
    std::fprintf(stderr, "\r\033[K%s", base::terminalSafe(text).c_str());
    std::fflush(stderr);
    shown_ = true;
  }

  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point started_;
  std::string step_;
};

std::optional<base::Error> runPush(PushOptions& o) {
  PushProgress line;
  push::Options run = o.run;
  run.api.Url = o.url;
  run.api.CAFile = o.caFile;
  run.api.Pins = o.pin;
  // The token comes from the environment only: never a flag, so never in the
  // process's command line.
  if (const char* t = std::getenv("ZABBIX_API_TOKEN"); t != nullptr) run.api.Token = t;
  if (run.api.Token.empty())
    return base::Error::failed("set ZABBIX_API_TOKEN in the environment (an API token of Zabbix)");
  if (!o.retryFor.empty()) {
    auto budget = parseDuration(o.retryFor);
    // 168h itself is accepted and 169h is refused. Without the flag this block is skipped and the
    // retry settings keep their defaults.
    if (!budget || *budget > kLongestRetryBudget) {
      return base::Error::failed("invalid --retry-for " + o.retryFor +
                                 ": use a duration such as 90s, 30m or 2h, at most 168h (7 days)");
    }
    run.api.Retry.Budget = *budget;
    // Refers to the local progress object, which is declared before run and so is destroyed after
    // it.
    run.api.Retry.Waiting = [&line](const swis::WaitNotice& w) { line.waiting(w); };
  }
  if (run.dryRun && run.verifyOnly)
    return base::Error::failed("--dry-run and --verify: choose one");
  const base::Context ctx;
  auto st = push::run(ctx, run, line.progress());
  // Wiped before the error is returned, so that whatever is printed next starts on an empty line.
  line.clear();
  if (!st) return st.error();
  return std::nullopt;
}

}  // namespace

std::shared_ptr<CLI::App> pushCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>(
      "Create the Zabbix import files in Zabbix through its API, and verify", "push");
  auto opts = std::make_shared<PushOptions>();
  cmd->add_option("--in", opts->run.in,
                  "the output folder of analyze --zabbix (or its zabbix folder)")
      ->capture_default_str();
  cmd->add_option("--zabbix-url", opts->url,
                  "the Zabbix frontend's URL, or its .../api_jsonrpc.php (token: ZABBIX_API_TOKEN)")
      ->required();
  cmd->add_option("--ca-file", opts->caFile,
                  "PEM file of CA certificates to trust instead of the system store");
  cmd->add_option("--pin", opts->pin, "trust the server's public key: sha256//BASE64[;...]");
  cmd->add_option("--retry-for", opts->retryFor,
                  "keep trying through an outage for up to DURATION (90s, 30m, 2h)");
  cmd->add_flag("--dry-run", opts->run.dryRun,
                "read what Zabbix holds and write the plan (zabbix/push-plan.csv); change nothing");
  cmd->add_flag("--verify", opts->run.verifyOnly,
                "only check that every node of mapping.csv is in Zabbix as it says");
  cmd->add_flag("--adopt-existing", opts->run.adoptExisting,
                "give hosts of the same name that tarnwick did not make what the files say");
  // The options write into the struct by reference, so the captured pointer must keep it alive
  // after this function returns.
  cmd->callback([outcome, opts] { *outcome = runPush(*opts); });
  return cmd;
}

}  // namespace cli
