// mapping.csv: one row per node of the document, in its order, saying what
// became of it in the import files. RFC 4180 (CRLF after every row, a cell
// with a comma, a quote, CR or LF in quotes with quotes doubled); a list cell
// holds its items joined by a line feed.
#pragma once

#include <string>
#include <string_view>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace zabbix {

// The header row's cells.
inline constexpr std::string_view kMappingHeader =
    "node_id,caption,host_name,visible_name,templates,groups,interface,status,why";

// Appends `s` as one cell. A cell a spreadsheet would take for a formula (its
// first character '=', '+', '-', '@', a tab or a CR) gets a leading "'" so it
// stays text. Bytes that are not valid UTF-8 become U+FFFD, and control
// characters other than tab, LF and CR their symbols (safeText's rule for a
// visible name), so that a caption's NUL or escape sequence reaches no
// spreadsheet or terminal.
void appendCell(std::string& out, std::string_view s);

// The interface cell: "snmp ADDRESS:161" or "agent ADDRESS:10050", ADDRESS
// the IP address (IPv6 in brackets) or the DNS name the interface uses; empty
// for a node left out.
std::string interfaceCell(const HostPlan& h);

// The whole file.
std::string mappingCsv(const estate::Estate& e, const Plan& p);

}  // namespace zabbix
