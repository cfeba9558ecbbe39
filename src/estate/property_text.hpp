// The text form of a custom property value, as the document stores it.
#pragma once

#include <string>

#include "json/mapping.hpp"

namespace estate {

// A float in its shortest round-trip digits: plain when the decimal exponent is
// from -4 to 5 (42, 3.5, 0.0001, 123456), otherwise with an exponent of at least
// two digits (1e+06, 1.234567e+06, 1e-05).
std::string numberText(double v);

// Strings as they are, true/false, numbers by numberText, lists as "[a b]",
// objects as "map[k:v ...]" in key order, null inside them as "<nil>".
// A null at the top gives "<nil>" too; callers leave such properties out.
std::string propertyText(json::Value v);

}  // namespace estate
