/*
 * Builds the text of a JSON value by walking it recursively and appending to one string that is
 * passed down by reference. propertyText starts the walk with an empty string, and appendValue
 * calls itself for the elements of arrays and the members of objects. Numbers go through a double
 * to numberText, which places the point, the padding zeros and the exponent around the shortest
 * decimal digits itself.
 */
#include "estate/property_text.hpp"

#include "json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace estate {
namespace {

void appendValue(std::string& out, json::Value v);

// Integers take the same path as floats, so the integer 1000000 has exponent 6 and comes out as
// 1e+06.
void appendNumber(std::string& out, json::Value v) {
  double d = 0;
  (void)json::decode(v, d);
  out += numberText(d);
}

void appendValue(std::string& out, json::Value v) {
  using T = simdjson::dom::element_type;
  switch (v.type()) {
    case T::NULL_VALUE:
      out += "<nil>";
      return;
    case T::BOOL: {
      bool b = false;
      if (v.get_bool().get(b) != simdjson::SUCCESS) return;
      out += b ? "true" : "false";
      return;
    }
    case T::STRING: {
      std::string_view s;
      if (v.get_string().get(s) != simdjson::SUCCESS) return;
      out += s;
      return;
    }
    case T::INT64:
    case T::UINT64:
    case T::DOUBLE:
      appendNumber(out, v);
      return;
    case T::ARRAY: {
      out.push_back('[');
      bool first = true;
      simdjson::dom::array arr;
      if (v.get_array().get(arr) != simdjson::SUCCESS) return;
      for (json::Value el : arr) {
        if (!first) out.push_back(' ');
        first = false;
        appendValue(out, el);
      }
      out.push_back(']');
      return;
    }
    case T::OBJECT: {
      // Later duplicates replace earlier ones, then keys in byte order.
      std::vector<std::pair<std::string_view, json::Value>> members;
      simdjson::dom::object obj;
      if (v.get_object().get(obj) != simdjson::SUCCESS) return;
      for (auto m : obj) {
        auto it = std::find_if(members.begin(), members.end(),
                               [&](const auto& p) { return p.first == m.key; });
        // Overwriting in place leaves each key once, so the sort below never meets equal keys and
        // needs no stable order.
        if (it != members.end()) {
          it->second = m.value;
        } else {
          members.emplace_back(m.key, m.value);
        }
      }
      std::sort(members.begin(), members.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      out += "map[";
      bool first = true;
      for (const auto& [k, val] : members) {
        if (!first) out.push_back(' ');
        first = false;
        out += k;
        out.push_back(':');
        appendValue(out, val);
      }
      out.push_back(']');
      return;
    }
  }
}

}  // namespace

std::string numberText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  std::string out;
  // Zero is handled before any digits are asked for, and its sign is read with signbit because
  // -0.0 < 0 is false.
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  json::Decimal d = json::shortestDecimal(v);
  if (d.negative) out.push_back('-');
  const std::string& digits = d.digits;
  int exp = d.exp10;
  if (exp < -4 || exp >= 6) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(exp < 0 ? '-' : '+');
    int a = exp < 0 ? -exp : exp;
    if (a < 10) out.push_back('0');
    out += std::to_string(a);
    return out;
  }
  // With digits 12 and exponent -4 this writes "0.", three zeros and then the digits: 0.00012.
  if (exp < 0) {
    out += "0.";
    out.append(size_t(-exp - 1), '0');
    out += digits;
    return out;
  }
  // intLen counts the digits before the point: 35 with exponent 0 gives 3.5, while 12 with
  // exponent 3 needs two padding zeros and gives 1200.
  size_t intLen = size_t(exp) + 1;
  if (digits.size() <= intLen) {
    out += digits;
    out.append(intLen - digits.size(), '0');
  } else {
    out.append(digits, 0, intLen);
    out.push_back('.');
    out.append(digits, intLen);
  }
  return out;
}

std::string propertyText(json::Value v) {
  std::string out;
  appendValue(out, v);
  return out;
}

}  // namespace estate
