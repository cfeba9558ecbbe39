/*
 * Turns free text from Orion into names Zabbix takes, and tells which names clash with its own.
 * Host names are reduced to a small ASCII set, while other texts keep their characters and only
 * have broken UTF-8 replaced. The functions hold no state and don't make names unique; that is
 * left to the caller, which uses reservedName and the folding of ASCII case for it.
 */
#include "zabbix/naming.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace zabbix {
namespace {

bool allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '.' || c == '-' || c == '_';
}

// The collection methods stock template names end with, after " by ".
constexpr std::string_view kMethods[] = {
    "snmp",           "http",
    "zabbix agent",   "zabbix agent active",
    "zabbix agent 2", "zabbix agent 2 active",
    "ipmi",           "jmx",
    "odbc",           "prom",
    "browser",        "script",
};

// Stock names of either version without a collection method, and the stock host.
constexpr std::string_view kStockNames[] = {
    "aranet cloud",
    "ftp service",
    "generic java jmx",
    "http service",
    "https service",
    "icmp ping",
    "imap service",
    "intel sr1530 ipmi",
    "intel sr1630 ipmi",
    "ldap service",
    "nntp service",
    "ntp service",
    "pop service",
    "remote zabbix proxy health",
    "remote zabbix server health",
    "smtp service",
    "ssh service",
    "solaris",
    "telnet service",
    "vmware",
    "vmware fqdn",
    "vmware guest",
    "vmware hypervisor",
    "zabbix agent",
    "zabbix agent active",
    "zabbix proxy health",
    "zabbix server health",
    "macos",
    "zabbix server",
};

}  // namespace

// The size is counted in bytes, which equals characters here: a caption with any longer sequence
// fails the character test anyway.
bool hostNameOk(std::string_view caption) {
  if (caption.empty() || caption.size() > kHostNameMax) return false;
  if (caption.front() == ' ' || caption.back() == ' ') return false;
  return std::all_of(caption.begin(), caption.end(), allowed);
}

// The output is ASCII, so its size is its number of characters. A whole UTF-8 sequence becomes one
// '_': "Zürich" gives "Z_rich". Spaces are dropped after the cut, so a cut that falls behind a
// space leaves no space at the end.
std::string hostName(std::string_view caption) {
  std::string out;
  out.reserve(std::min(caption.size(), kHostNameMax));
  size_t i = 0;
  while (i < caption.size() && out.size() < kHostNameMax) {
    char c = caption[i];
    if (allowed(c)) {
      out.push_back(c);
      ++i;
      continue;
    }
    out.push_back('_');
    i += base::charLen(caption, i);
  }
  size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = out.find_last_not_of(' ');
  return out.substr(b, e - b + 1);
}

bool validUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = base::decodeUTF8(s, i).len;
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// A bad byte is skipped alone, so decoding starts again at the very next byte. The result can be
// up to three times as long as the input.
std::string validText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out.push_back(s[i++]);
      continue;
    }
    size_t n = base::decodeUTF8(s, i).len;
    if (n == 0) {
      out += "\xef\xbf\xbd";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

// Only ASCII letters are folded, so names that differ in the case of other letters keep different
// keys.
std::string clashKey(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = base::asciiLower(c);
  return k;
}

bool reservedName(std::string_view name) {
  const std::string_view k = trimSpace(name);
  for (auto stock : kStockNames) {
    if (base::asciiEqualFold(k, stock)) return true;
  }
  for (auto m : kMethods) {
    // The 4 is the length of " by ", and the strict comparison asks for at least one character
    // before it. "Linux by SNMP" is reserved; "by SNMP" alone is not.
    if (k.size() > m.size() + 4 && base::asciiEqualFold(k.substr(k.size() - m.size()), m) &&
        base::asciiEqualFold(k.substr(k.size() - m.size() - 4, 4), " by "))
      return true;
  }
  return false;
}

std::string groupSegment(std::string_view name) {
  std::string out(trimSpace(name));
  std::replace(out.begin(), out.end(), '/', '_');
  return out;
}

}  // namespace zabbix
