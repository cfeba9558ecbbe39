#include "zabbix/address.hpp"

#include <algorithm>

namespace zabbix {
namespace {

bool hexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool nameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// The groups `s` (one side of a "::") writes: an IPv4 tail counts two.
size_t groupCount(std::string_view s) {
  if (s.empty()) return 0;
  size_t n = size_t(std::count(s.begin(), s.end(), ':')) + 1;
  return s.find('.') == std::string_view::npos ? n : n + 1;
}

}  // namespace

bool ipv4(std::string_view s) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t start = i;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3) v = v * 10 + (s[i++] - '0');
    size_t len = i - start;
    // At most three digits are read, so v stays below 1000. In "1234" the fourth digit then fails
    // the test for a dot, and after a final dot len is 0.
    if (len == 0 || v > 255 || (len > 1 && s[start] == '0')) return false;
    ++parts;
    if (i == s.size()) return parts == 4;
    if (s[i] != '.' || parts == 4) return false;
    ++i;
  }
}

bool ipv6(std::string_view s) {
  // 45 is the longest form: six groups of four digits, six colons and a 15-character IPv4 tail.
  if (s.size() < 2 || s.size() > 45) return false;
  int groups = 0;
  bool gap = false;
  size_t i = 0;
  if (s.starts_with("::")) {
    gap = true;
    i = 2;
    if (i == s.size()) return true;
  } else if (s[0] == ':') {
    return false;
  }
  while (i < s.size()) {
    size_t start = i;
    while (i < s.size() && hexDigit(s[i]) && i - start < 5) ++i;
    if (i < s.size() && s[i] == '.') {
      // The IPv4 tail takes the place of two groups and ends the address.
      if (!ipv4(s.substr(start))) return false;
      groups += 2;
      i = s.size();
      break;
    }
    size_t len = i - start;
    // The scan takes up to five digits so that a fifth is noticed here.
    if (len == 0 || len > 4) return false;
    ++groups;
    if (i == s.size()) break;
    if (s[i] != ':') return false;
    ++i;
    if (i < s.size() && s[i] == ':') {
      if (gap) return false;
      gap = true;
      ++i;
      if (i == s.size()) break;
    } else if (i == s.size()) {
      return false;  // a single ':' at the end
    }
  }
  return gap ? groups <= 7 : groups == 8;
}

bool zabbixIpv6(std::string_view s) {
  if (!ipv6(s)) return false;
  const size_t gap = s.find("::");
  if (gap == std::string_view::npos) return true;
  // Zabbix counts the single colons: with a "::", at most five (four before
  // an IPv4 tail), which a gap at either end for one group exceeds.
  const size_t singles = size_t(std::count(s.begin(), s.end(), ':')) - 2;
  return singles <= (s.find('.') == std::string_view::npos ? 5u : 4u);
}

std::string fullIpv6(std::string_view s) {
  const size_t gap = s.find("::");
  if (gap == std::string_view::npos) return std::string(s);
  const std::string_view left = s.substr(0, gap), right = s.substr(gap + 2);
  const size_t written = groupCount(left) + groupCount(right);
  std::string out(left);
  for (size_t i = written; i < 8; ++i) out += out.empty() ? "0" : ":0";
  if (!right.empty()) (out += ':') += right;
  return out;
}

std::string_view dnsNameFault(std::string_view s, Version v) {
  if (s.empty()) return "empty";
  if (s.size() > 255) return "longer than 255 characters";
  if (!std::all_of(s.begin(), s.end(), nameChar))
    return "a character other than ASCII letters, digits, '.', '-' and '_'";
  // Digits and dots only is an IPv4 address gone wrong, not a name.
  if (s.find_first_not_of("0123456789.") == std::string_view::npos) return "digits and dots only";
  if (versionRow(v).dnsLabels) {
    if (s.front() == '.' || s.find("..") != std::string_view::npos) return "an empty label";
    if (s.front() == '-' || s.front() == '_') return "it starts with '-' or '_'";
  }
  return {};
}

bool dnsName(std::string_view s, Version v) {
  return dnsNameFault(s, v).empty();
}

std::string addressForm(std::string_view address) {
  if (address.find(':') != std::string_view::npos) return "[" + std::string(address) + "]";
  return std::string(address);
}

}  // namespace zabbix
