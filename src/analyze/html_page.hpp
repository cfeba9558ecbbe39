// The HTML assessment page: one self-contained file built from an analysed
// estate document, beside the Markdown report and the gap list.
#pragma once

#include <string>

#include "analyze/analyze.hpp"
#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace analyze {

// The page for `e`, whose analysis is `a`. Every text from the document is
// escaped; the page loads nothing from anywhere and reads the same without
// script. Long lists are cut (see html_table.hpp) and say where the rest is.
// With `zabbix`, the page also describes the Zabbix import files of that plan.
std::string htmlPage(const estate::Estate& e, const Analysis& a,
                     const zabbix::Plan* zabbix = nullptr);

}  // namespace analyze
