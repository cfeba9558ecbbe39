/*
 * Writes the numbered import files one after another through a single buffer, then mapping.csv,
 * and only then deletes surplus import files. The first failure ends the run and is returned, so
 * nothing is deleted unless all writing succeeded.
 */
#include "zabbix/output.hpp"

#include "base/files.hpp"
#include "base/folder.hpp"
#include "base/journal_file.hpp"
#include "zabbix/csv.hpp"
#include "zabbix/document.hpp"

namespace zabbix {

size_t importFileNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "hosts-", kSuffix = ".json";
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
  std::string_view digits =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // Nine digits at most keep the value below 2^32, so it can't overflow.
  if (digits.size() < 4 || digits.size() > 9) return 0;
  size_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + size_t(c - '0');
  }
  return v;
}

base::Status writeFolder(const std::string& dir, const estate::Estate& e, const Plan& p) {
  if (auto st = base::makeDirs(dir); !st) return st;
  const std::string prefix = dir + base::pathSeparator();
  const size_t files = fileCount(p);
  std::string text;
  for (size_t k = 1; k <= files; ++k) {
    writeImportFile(text, e, p, k);
    if (auto st = base::writeFileAtomic(prefix + fileName(k), text); !st) return st;
  }
  if (auto st = base::writeFileAtomic(prefix + "mapping.csv", mappingCsv(e, p)); !st) return st;
  auto names = base::listFolder(dir);
  if (!names) return std::unexpected(names.error());
  for (const auto& name : *names) {
    const size_t n = importFileNumber(name);
    // Comparing with the name made from the number spares files such as hosts-00042.json, which
    // parse as 42 but are not named as written here.
    if (n > files && name == fileName(n)) {
      if (auto st = base::removeFile(prefix + name); !st) return st;
    }
  }
  return {};
}

}  // namespace zabbix
