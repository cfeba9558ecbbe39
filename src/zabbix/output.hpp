// Writing the import files and mapping.csv into their folder.
#pragma once

#include <string>

#include "base/error.hpp"
#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace zabbix {

// Writes hosts-0001.json ... and mapping.csv into `dir` (and, from a document
// with the monitoring facts, proxies.json and maintenance.json) (made when missing; a
// link to a folder is followed and stays a link), replacing the files of an
// earlier run as a set. The run claims `dir` (base/folder.hpp) while it writes;
// a folder that another run claims is an error before anything is touched.
//
// 1. The new files are written whole into a temporary folder inside `dir`
//    (".tw-" six letters or digits ".tmp", mode 0700, files 0600). A failure
//    here leaves `dir` as it was.
// 2. The earlier run's files (mapping.csv, then hosts- and at least four digits
//    and .json, proxies.json and maintenance.json: nothing else) are renamed into that folder, then
//    the new ones out of it into `dir`, mapping.csv last; the interruptions that can be held back
//    (base/interrupt.hpp) wait until this is done. A failure renames everything back.
// 3. The temporary folder is removed with the earlier files in it.
//
// So `dir` never holds files of two runs, and mapping.csv is there only while
// the whole set of its run is. A process killed in step 2 leaves part of one
// run's files and no mapping.csv; temporary folders that a killed run left
// (no process holds their claim, base/folder.hpp) are removed first, together
// with temporary files of the same name form. Other names in `dir` are never
// touched.
base::Status writeFolder(const std::string& dir, const estate::Estate& e, const Plan& p);

// The number of an import file's name, "hosts-0042.json" -> 42; 0 for any
// other name.
size_t importFileNumber(std::string_view name);

}  // namespace zabbix
