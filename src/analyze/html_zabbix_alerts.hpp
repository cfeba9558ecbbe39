// The page's section on the alert definitions in Zabbix (analyze --zabbix
// --html): the share translated, a chart by signal, the definitions not
// translated and those carried in part with the reasons, the macro conflicts,
// and how to create the user groups and actions.
#pragma once

#include <string>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace analyze {

void appendZabbixAlertsSection(std::string& page, const estate::Estate& e, const zabbix::Plan& p);

}  // namespace analyze
