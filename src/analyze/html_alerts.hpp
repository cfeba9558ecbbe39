// The page's alert inventory.
#pragma once

#include <string>

#include "estate/document.hpp"

namespace analyze {

// One row per definition, conditions as expressions with the raw text folded
// under them.
void appendAlertInventory(std::string& page, const estate::Estate& e);

}  // namespace analyze
