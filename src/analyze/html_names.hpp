// The page's section on node captions as Zabbix host names.
#pragma once

#include <string>
#include <string_view>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace analyze {

// The captions Zabbix would refuse as technical host names, with the names
// they would become, and the names that would clash (host_names.hpp): with
// `plan`, the nodes it renamed for a clash and what they became. `rest` says
// where the nodes the lists leave out are (kRestIn... of html_table.hpp).
void appendNameCheck(std::string& page, const estate::Estate& e, const zabbix::Plan* plan,
                     std::string_view rest);

}  // namespace analyze
