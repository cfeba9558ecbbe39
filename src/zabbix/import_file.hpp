// The import files: `zabbix_export` documents in JSON, as configuration.import
// and the web page's import dialog take them, written by the exact JSON
// writer. Each file holds up to kHostsPerFile hosts and declares everything
// they use that the import creates (host groups, the templates made for
// custom pollers and their group), so that it imports on its own.
#pragma once

#include <cstddef>
#include <string>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace zabbix {

// The number of import files the plan needs.
size_t fileCount(const Plan& p);

// The name of import file `k` (from 1): "hosts-0001.json", ...
std::string fileName(size_t k);

// Import file `k` (from 1) of the plan: the hosts plan.hosts[(k-1)*1000 ...].
// 7.0: "version": "7.0", host groups under "host_groups", the templates'
// group under "template_groups"; 6.0: "version": "6.0", both under "groups".
// No "date": the same plan gives the same bytes.
std::string importFile(const estate::Estate& e, const Plan& p, size_t k);

// The same into `out`, which is cleared first and keeps its capacity, so that
// one buffer serves every file.
void writeImportFile(std::string& out, const estate::Estate& e, const Plan& p, size_t k);

}  // namespace zabbix
