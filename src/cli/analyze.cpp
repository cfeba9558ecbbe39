#include <CLI/CLI.hpp>

#include "assess/analyze.hpp"
#include "base/files.hpp"
#include "cli/cli.hpp"
#include "estate/document_json.hpp"

namespace cli {
namespace {

struct AnalyzeOptions {
  std::string in = "estate.json";
  std::string out = "report";
};

std::optional<base::Error> runAnalyze(const AnalyzeOptions& o) {
  auto text = base::readFile(o.in);
  if (!text) return base::wrap("read estate", text.error());
  auto doc = estate::decodeEstate(std::move(*text));
  if (!doc) return base::wrap("invalid estate JSON", doc.error());
  auto result = assess::Analyze(*doc);
  if (!result) return result.error();
  if (auto st = base::makeDirs(o.out); !st) return st.error();
  if (auto st = base::writeFileAtomic(o.out + "/estate-report.md", result->report); !st)
    return st.error();
  if (auto st = base::writeFileAtomic(o.out + "/gaps.json", estate::encodeGaps(result->gaps)); !st)
    return st.error();
  return std::nullopt;
}

}  // namespace

std::shared_ptr<CLI::App> analyzeCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Report an extracted estate and migration gaps", "analyze");
  auto opts = std::make_shared<AnalyzeOptions>();
  cmd->add_option("--in", opts->in, "input estate JSON")->capture_default_str();
  cmd->add_option("--out", opts->out, "report directory")->capture_default_str();
  cmd->callback([outcome, opts] { *outcome = runAnalyze(*opts); });
  return cmd;
}

}  // namespace cli
