// The text form of a custom property value, as the document stores it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/first_error.hpp"
#include "json/reader.hpp"

namespace extract {

// A float in its shortest round-trip digits: plain when the decimal exponent is
// from -4 to 5 (42, 3.5, 0.0001, 123456), otherwise with an exponent of at least
// two digits (1e+06, 1.234567e+06, 1e-05).
std::string numberText(double v);

// Appends the text of a value: strings as they are, true/false, numbers by
// numberText, lists as "[a b]", objects as "map[k:v ...]" in key order (a later
// duplicate key replacing an earlier one), null as "<nil>". A value that cannot
// be read as such (a number beyond the range of a double) is noted in `refused`
// (the first one only) and the walk goes on.
base::Status appendPropertyText(json::Reader& r, json::Value& v, std::string& out,
                                base::FirstError& refused);

// The text of one JSON value given as text; for tests.
base::Result<std::string> propertyText(std::string_view json);

}  // namespace extract
