/*
 * Decides by plain character scans, without a resolver or socket call, whether a text is an IPv4
 * address, an IPv6 address or a DNS name, and writes an address in its bracketed form where
 * needed. The IPv6 check hands a dotted tail to the IPv4 check, so both follow the same rules for
 * decimal parts.
 */
#include "zabbix/address.hpp"

namespace zabbix {
namespace {

bool hexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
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

bool dnsName(std::string_view s) {
  if (s.empty() || s.size() > 255) return false;
  // Digits and dots only is an IPv4 address gone wrong, not a name.
  if (s.find_first_not_of("0123456789.") == std::string_view::npos) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '-' || c == '_'))
      return false;
  }
  return true;
}

std::string addressForm(std::string_view address) {
  if (address.find(':') != std::string_view::npos) return "[" + std::string(address) + "]";
  return std::string(address);
}

}  // namespace zabbix
