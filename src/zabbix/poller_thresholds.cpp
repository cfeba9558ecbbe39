#include "zabbix/poller_thresholds.hpp"

#include <array>

#include "base/text.hpp"

namespace zabbix {
namespace {

struct Operator {
  std::string_view orion;   // as Orion's text may write it
  std::string_view zabbix;  // as a trigger expression writes it
};

// Two-character operators first: ">=" is not ">" and "=5".
constexpr std::array kOperators{
    Operator{">=", ">="}, Operator{"<=", "<="}, Operator{"<>", "<>"}, Operator{"!=", "<>"},
    Operator{"==", "="},  Operator{">", ">"},   Operator{"<", "<"},   Operator{"=", "="},
};

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number: an optional sign, digits, an optional '.' and digits.
// (At most 24 characters: a number Zabbix holds.)
bool decimal(std::string_view s) {
  if (s.size() > 24) return false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const size_t whole = i;
  while (i < s.size() && digit(s[i])) ++i;
  if (i == whole) return false;
  if (i < s.size() && s[i] == '.') {
    const size_t fraction = ++i;
    while (i < s.size() && digit(s[i])) ++i;
    if (i == fraction) return false;
  }
  return i == s.size();
}

}  // namespace

std::optional<PollerComparison> pollerComparison(std::string_view text) {
  text = base::trimAsciiSpace(text);
  for (const Operator& o : kOperators) {
    if (!text.starts_with(o.orion)) continue;
    std::string_view n = base::trimAsciiSpace(text.substr(o.orion.size()));
    if (!decimal(n)) return std::nullopt;
    if (n.front() == '+') n.remove_prefix(1);
    return PollerComparison{o.zabbix, std::string(n)};
  }
  return std::nullopt;
}

std::string scaledNumber(std::string_view number, std::string_view multiplier) {
  // The places the point moves left: "0.01" is two.
  size_t places = 0;
  if (multiplier.starts_with("0.")) {
    places = multiplier.size() - 2;
    if (multiplier.back() != '1' ||
        multiplier.substr(2, places - 1).find_first_not_of('0') != std::string_view::npos)
      return std::string(number);  // not a power of ten: not moved (no such step is made)
  } else {
    return std::string(number);
  }
  std::string sign;
  if (number.starts_with('-')) {
    sign = "-";
    number.remove_prefix(1);
  }
  const size_t point = number.find('.');
  std::string whole(number.substr(0, point));
  std::string fraction(point == std::string_view::npos ? std::string_view()
                                                       : number.substr(point + 1));
  while (whole.size() <= places) whole.insert(whole.begin(), '0');
  fraction = whole.substr(whole.size() - places) + fraction;
  whole.resize(whole.size() - places);
  while (whole.size() > 1 && whole.front() == '0') whole.erase(whole.begin());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string out = whole + (fraction.empty() ? "" : "." + fraction);
  return out == "0" ? out : sign + out;
}

}  // namespace zabbix
