// Writing the import files and mapping.csv into their folder.
#pragma once

#include <string>

#include "base/error.hpp"
#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace zabbix {

// Writes hosts-0001.json ... and mapping.csv into `dir` (made when missing),
// each file whole beside its target and renamed into place. Then removes the
// import files of an earlier run beyond the new count (hosts- and at least
// four digits and .json, nothing else), so old and new files are never mixed
// once this returns. A failure leaves every file not yet written as it was.
base::Status writeFolder(const std::string& dir, const estate::Estate& e, const Plan& p);

// The number of an import file's name, "hosts-0042.json" -> 42; 0 for any
// other name.
size_t importFileNumber(std::string_view name);

}  // namespace zabbix
