// The page's section on the Zabbix import files (analyze --zabbix --html).
#pragma once

#include <string>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace analyze {

// Hosts per template (a chart), the nodes on a fallback template, those left
// out or renamed, the macros to set, the custom pollers, and how to import.
void appendZabbixSection(std::string& page, const estate::Estate& e, const zabbix::Plan& p);

// At the top of the page of a document with the monitoring facts: what it
// lacks (the account's limitations, the parts not read); nothing when it
// lacks nothing.
void appendPartialNote(std::string& page, const estate::Estate& e);

}  // namespace analyze
