// The mapping table that `analyze --zabbix` writes beside the import files
// (zabbix/mapping.csv), read on its own terms: RFC 4180 with CRLF line ends,
// the header row node_id,caption,host_name,visible_name,templates,groups,
// interface,status,why; list cells joined by a line feed; a cell that starts
// with = + - @ written with one leading apostrophe, which is taken off again.
// The reader is strict: a fault of the form throws std::runtime_error naming the
// line, so a test fails on a malformed table rather than reading it wrongly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct MappingRow {
  int64_t nodeID = 0;
  std::string caption, hostName, visibleName;
  std::vector<std::string> templates, groups;
  std::string interface;  // "snmp ADDRESS:161", "agent ADDRESS:10050", "" when left out
  std::string status;     // "enabled", "disabled", "left out"
  std::string why;
};

// The records of an RFC 4180 text with CRLF line ends, cells as written.
std::vector<std::vector<std::string>> readCsv(const std::string& text);

// A cell as a spreadsheet would show it: one leading apostrophe before = + - @ taken off.
std::string cellText(const std::string& cell);

// The rows of a mapping table, checked against its header.
std::vector<MappingRow> readMapping(const std::string& text);

// The import files of a folder that `analyze --zabbix` wrote (hosts-*.json),
// full paths in name order.
std::vector<std::string> importFiles(const std::string& folder);

// A list cell's items (split at line feeds; none for an empty cell).
std::vector<std::string> listCell(const std::string& cell);

}  // namespace support
