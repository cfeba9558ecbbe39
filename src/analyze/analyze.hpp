// The migration assessment of an estate document: the Markdown report and the gap list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "estate/document.hpp"

namespace zabbix {
struct Plan;
}

namespace analyze {

// The figures the report states, for writers other than the Markdown one.
struct Tally {
  int64_t covered = 0;     // nodes with a vendor, machine type or sysObjectID
  std::string coverage;    // the signal coverage in percent, as the report writes it
  int64_t unmanaged = 0;   // nodes found unmanaged
  int64_t down = 0;        // nodes found down
  int64_t unassigned = 0;  // custom pollers assigned to no node
  // Nodes per device-type key (vendor / machine type / sysObjectID), in byte order.
  std::map<std::string, int64_t> deviceTypes;
};

struct Analysis {
  std::string report;
  std::vector<estate::Gap> gaps;  // always set; the document's gaps first
  Tally tally;
};

// Fails only when the schema version is not "1.0". Reads no clock.
base::Result<Analysis> Analyze(const estate::Estate& e);

// With the Zabbix import files of `plan` (made from `e`), the detail of each
// custom poller's "poller_not_emitted" gap among `a.gaps` says the template it
// became there, when it became one; the other gaps, and the report, stay as
// they are.
void tellImportFiles(Analysis& a, const estate::Estate& e, const zabbix::Plan& plan);

// `s` unchanged when not empty, else "unknown".
std::string available(const std::string& s);

}  // namespace analyze
