#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "analyze/analyze.hpp"
#include "analyze/html_page.hpp"
#include "base/files.hpp"
#include "base/pages.hpp"
#include "cli/cli.hpp"
#include "cli/memory.hpp"
#include "estate/document_json.hpp"
#include "estate/document_read.hpp"
#include "zabbix/output.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/rule_file.hpp"
#include "zabbix/version.hpp"

namespace cli {
namespace {

struct AnalyzeOptions {
  std::string in = "estate.json";
  std::string out = "report";
  bool html = false;    // also write the HTML page
  bool zabbix = false;  // also write the Zabbix import files into <out>/zabbix
  std::string zabbixVersion = "7.0";
  std::string zabbixTemplates;        // the site's template rules; empty: none
  bool zabbixAgents = false;          // WMI and agent nodes get their agent template
  bool zabbixProxies = false;         // hosts name the proxy of their Orion polling engine
  bool zabbixActionsEnabled = false;  // the actions of the alert definitions are enabled
};

// The most bytes of the estate read whole: estate::kLongestWholeText, or a
// lower figure from TARNWICK_TEST_WHOLE_TEXT_BYTES, so that the tests reach it
// without gigabytes. The variable can only lower it.
size_t longestWholeText() {
  const char* text = std::getenv("TARNWICK_TEST_WHOLE_TEXT_BYTES");
  size_t v = 0;
  if (text == nullptr) return estate::kLongestWholeText;
  auto r = std::from_chars(text, text + std::strlen(text), v);
  if (r.ec != std::errc() || *r.ptr != '\0' || v < 1) return estate::kLongestWholeText;
  return std::min(v, estate::kLongestWholeText);
}

std::optional<base::Error> runAnalyze(const AnalyzeOptions& o) {
  // The site's rules are read first: a bad rule file ends the run before the
  // estate is read.
  zabbix::PlanOptions zo;
  // The option's check took only a version of the table.
  zo.version = zabbix::versionOf(o.zabbixVersion).value_or(zabbix::Version::V70);
  zo.agents = o.zabbixAgents;
  zo.proxies = o.zabbixProxies;
  zo.actionsEnabled = o.zabbixActionsEnabled;
  if (o.zabbix && !o.zabbixTemplates.empty()) {
    auto rules = zabbix::readRules(o.zabbixTemplates);
    if (!rules) return rules.error();
    zo.rules = std::move(*rules);
  }
  // Read in chunks and decoded a record at a time: memory follows the records,
  // not the file's text.
  auto doc = guardMemory("decoding the estate", [&]() -> base::Result<estate::Estate> {
    auto d = estate::readEstateFile(o.in, longestWholeText());
    if (!d) {
      return std::unexpected(
          base::wrap(d.error().reading ? "read estate" : "invalid estate JSON", d.error().error));
    }
    return std::move(*d);
  });
  if (!doc) return doc.error();
  // Both texts are complete before a file is touched: running out of memory
  // never leaves one file new and the other old.
  struct Texts {
    std::string report, gaps, page;
    std::optional<zabbix::Plan> plan;
  };
  auto texts = guardMemory("analyzing the estate", [&]() -> base::Result<Texts> {
    auto result = analyze::Analyze(*doc);
    if (!result) return std::unexpected(result.error());
    std::optional<zabbix::Plan> plan;
    if (o.zabbix) {
      auto p = zabbix::makePlan(*doc, zo);
      if (!p) return std::unexpected(p.error());
      plan = std::move(*p);
      // The gaps file and the page say which pollers the import files emit.
      analyze::tellImportFiles(*result, *doc, *plan);
    }
    std::string page =
        o.html ? analyze::htmlPage(*doc, *result, plan ? &*plan : nullptr) : std::string();
    return Texts{std::move(result->report), estate::encodeGaps(result->gaps), std::move(page),
                 std::move(plan)};
  });
  if (!texts) return texts.error();
  if (auto st = base::makeDirs(o.out); !st) return st.error();
  // Each file is written whole beside its target and renamed into place (or,
  // for a device or a FIFO, written into directly).
  // The paths: the directory text as given, the system's separator, the name.
  const char sep = base::pathSeparator();
  // The Zabbix files go before the page, which describes them.
  if (texts->plan) {
    auto st = guardMemory("writing the Zabbix files", [&]() -> base::Result<bool> {
      if (auto w = zabbix::writeFolder(o.out + sep + "zabbix", *doc, *texts->plan); !w)
        return std::unexpected(w.error());
      return true;
    });
    if (!st) return st.error();
  }
  // The page goes first: when it cannot be written, the report and the gaps
  // file it was made with are not written either, and all three stay as they
  // were. After it, the report and the gaps file as without the page.
  if (o.html) {
    if (auto st = base::writeFileAtomic(o.out + sep + "estate-report.html", texts->page); !st)
      return st.error();
  }
  if (auto st = base::writeFileAtomic(o.out + sep + "estate-report.md", texts->report); !st)
    return st.error();
  if (auto st = base::writeFileAtomic(o.out + sep + "gaps.json", texts->gaps); !st)
    return st.error();
  // The command ends here, and the program with it.
  base::keepToTheEnd(std::move(*doc));
  return std::nullopt;
}

}  // namespace

std::shared_ptr<CLI::App> analyzeCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Report an extracted estate and migration gaps", "analyze");
  auto opts = std::make_shared<AnalyzeOptions>();
  cmd->add_option("--in", opts->in, "input estate JSON")->capture_default_str();
  cmd->add_option("--out", opts->out, "report directory")->capture_default_str();
  cmd->add_flag("--html", opts->html,
                "also write estate-report.html, a self-contained page with charts");
  auto zabbixFlag = cmd->add_flag(
      "--zabbix", opts->zabbix,
      "also write Zabbix import files (zabbix/hosts-NNNN.json) and zabbix/mapping.csv");
  cmd->add_option("--zabbix-version", opts->zabbixVersion,
                  "Zabbix version of the import files: 7.0 or 6.0")
      ->capture_default_str()
      ->check(CLI::IsMember(zabbix::versionTexts()))
      ->needs(zabbixFlag);
  cmd->add_option("--zabbix-templates", opts->zabbixTemplates,
                  "a file of the site's template rules, tried before the built-in table")
      ->needs(zabbixFlag);
  cmd->add_flag("--zabbix-agents", opts->zabbixAgents,
                "link WMI and agent nodes to Windows/Linux by Zabbix agent (the agent is "
                "deployed); without it they get ICMP Ping only")
      ->needs(zabbixFlag);
  cmd->add_flag("--zabbix-proxies", opts->zabbixProxies,
                "hosts name the proxy (7.0: or proxy group) of their Orion polling engine, from "
                "zabbix/proxies.json; create those first: an import naming a missing proxy fails "
                "whole")
      ->needs(zabbixFlag);
  cmd->add_flag("--zabbix-actions-enabled", opts->zabbixActionsEnabled,
                "write the actions made from alert definitions (zabbix/actions.json) enabled; "
                "without it they are disabled, so that Orion and Zabbix do not both notify")
      ->needs(zabbixFlag);
  cmd->callback([outcome, opts] { *outcome = runAnalyze(*opts); });
  return cmd;
}

}  // namespace cli
