#include "zabbix/output.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/folder.hpp"
#include "base/interrupt.hpp"
#include "base/temporary_name.hpp"
#include "zabbix/actions_file.hpp"
#include "zabbix/api_files.hpp"
#include "zabbix/csv.hpp"
#include "zabbix/import_file.hpp"

namespace zabbix {
namespace {

constexpr std::string_view kMapping = "mapping.csv";
// The prefix of an earlier run's file while it waits in the temporary folder.
constexpr std::string_view kEarlier = "old-";

// The files of the alert definitions (actions_file.hpp), written before
// mapping.csv.
constexpr std::string_view kAlertFiles[] = {kActionsFile, kAlertsFile};

// A name of the set: mapping.csv, an alert file or an import file as fileName
// writes it.
bool setName(std::string_view name) {
  if (name == kMapping || name == kProxiesFile || name == kMaintenanceFile) return true;
  for (auto f : kAlertFiles) {
    if (name == f) return true;
  }
  const size_t n = importFileNumber(name);
  return n > 0 && name == fileName(n);
}

// Removes a temporary folder of ours: the names it can hold (the set's, the
// earlier run's, temporary files), then the folder. Anything else keeps the
// folder, and the run goes on: what is in it is no import file.
void removeStaging(const std::string& path, base::FolderClaim& claim) {
  const std::string prefix = path + base::pathSeparator();
  if (auto names = base::listFolder(path)) {
    for (const auto& name : *names) {
      std::string_view n = name;
      if (n.starts_with(kEarlier)) n.remove_prefix(kEarlier.size());
      if (setName(n) || base::isTemporaryName(name)) (void)base::removeFile(prefix + name);
    }
  }
  claim.release();
  (void)base::removeFolder(path);
}

// What a killed run left at `path` (a name of temporary form): its temporary
// folder, when no running process claims it, or a temporary file.
void removeLeftover(const std::string& path) {
  auto kind = base::entryKind(path);
  if (!kind || *kind == base::EntryKind::Missing) return;
  if (*kind != base::EntryKind::Folder) {
    (void)base::removeFile(path);
    return;
  }
  base::FolderClaim claim = base::claimFolder(path);
  if (claim.held()) removeStaging(path, claim);
}

// Writes the new set into the temporary folder `stage` (ending in the
// separator).
base::Status writeSet(const std::string& stage, const estate::Estate& e, const Plan& p) {
  std::string text;
  for (size_t k = 1, files = fileCount(p); k <= files; ++k) {
    writeImportFile(text, e, p, k);
    if (auto st = base::writeFileAtomic(stage + fileName(k), text); !st) return st;
  }
  if (p.monitoring.present) {
    if (auto st = base::writeFileAtomic(stage + std::string(kProxiesFile), proxiesFile(p)); !st)
      return st;
    if (auto st = base::writeFileAtomic(stage + std::string(kMaintenanceFile), maintenanceFile(p));
        !st)
      return st;
  }
  if (auto st = base::writeFileAtomic(stage + std::string(kActionsFile), actionsJson(e, p)); !st)
    return st;
  if (auto st = base::writeFileAtomic(stage + std::string(kAlertsFile), alertsCsv(e, p)); !st)
    return st;
  return base::writeFileAtomic(stage + std::string(kMapping), mappingCsv(e, p));
}

struct Move {
  std::string from, to;
};

// Renames each `from` to its `to` in order; on a failure renames the ones done
// back, the last first, and returns the failure. `undone` is false when one of
// those could not be renamed back either.
base::Status moveAll(const std::vector<Move>& moves, bool& undone) {
  undone = true;
  for (size_t i = 0; i < moves.size(); ++i) {
    auto st = base::renameEntry(moves[i].from, moves[i].to);
    if (st) continue;
    while (i-- > 0) undone = base::renameEntry(moves[i].to, moves[i].from) && undone;
    return st;
  }
  return {};
}

}  // namespace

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
  // One run at a time: the renames of two would mix their files. (Where the
  // system cannot say, the run goes on unclaimed.)
  base::FolderClaim own = base::claimFolder(dir);
  if (own.busy()) {
    return std::unexpected(base::Error::failed(
        dir + " is being written by another run of tarnwick; run analyze again when it has ended"));
  }
  const std::string prefix = dir + base::pathSeparator();
  auto names = base::listFolder(dir);
  if (!names) return std::unexpected(names.error());
  // The earlier run's files, mapping.csv first: without it the set is
  // incomplete from the first rename on.
  std::vector<std::string> earlier, leftovers;
  for (const auto& name : *names) {
    if (base::isTemporaryName(name)) leftovers.push_back(name);
    if (!setName(name)) continue;
    auto kind = base::entryKind(prefix + name);
    if (!kind) return std::unexpected(kind.error());
    // A folder of the set's name is the user's: refused before anything moves.
    if (*kind == base::EntryKind::Folder)
      return std::unexpected(
          base::Error::failed(prefix + name + " is a folder, not an import file"));
    if (*kind == base::EntryKind::Other) earlier.push_back(name);
  }
  std::sort(earlier.begin(), earlier.end(), [](const std::string& a, const std::string& b) {
    if ((a == kMapping) != (b == kMapping)) return a == kMapping;
    return a < b;
  });
  for (const auto& name : leftovers) removeLeftover(prefix + name);

  auto made = base::makeTemporaryFolder(dir);
  if (!made) return std::unexpected(made.error());
  base::FolderClaim claim = base::claimFolder(*made);
  const std::string stage = *made + base::pathSeparator();
  if (auto st = writeSet(stage, e, p); !st) {
    removeStaging(*made, claim);
    return st;
  }

  // The earlier files out, then the new ones in, mapping.csv last.
  std::vector<Move> moves;
  for (const auto& name : earlier)
    moves.push_back({prefix + name, stage + std::string(kEarlier) + name});
  for (size_t k = 1, files = fileCount(p); k <= files; ++k)
    moves.push_back({stage + fileName(k), prefix + fileName(k)});
  if (p.monitoring.present) {
    for (std::string_view f : {kProxiesFile, kMaintenanceFile})
      moves.push_back({stage + std::string(f), prefix + std::string(f)});
  }
  for (auto f : kAlertFiles) moves.push_back({stage + std::string(f), prefix + std::string(f)});
  moves.push_back({stage + std::string(kMapping), prefix + std::string(kMapping)});
  base::Status moved;
  bool undone = true;
  {
    base::InterruptsHeld held;
    moved = moveAll(moves, undone);
  }
  if (moved) (void)base::syncFolder(dir);
  if (!undone) {
    // What could not be put back stays where it is, named in the error.
    moved.error().text += "; the earlier files that could not be put back are in " + *made;
    return moved;
  }
  removeStaging(*made, claim);
  return moved;
}

}  // namespace zabbix
