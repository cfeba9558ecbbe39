/*
 * Makes Zabbix host and group names out of free text and keeps track of which names are taken.
 * hostName replaces what Zabbix does not accept, and nodeHostName adds a fallback for captions
 * that leave nothing. NameTable is an open-addressing hash set that ignores ASCII case through
 * FoldHash and FoldEqual; has and take also treat the stock names known to reservedName as taken.
 */
#include "zabbix/naming.hpp"

#include <algorithm>
#include <utility>

#include "base/text.hpp"

namespace zabbix {
namespace {

// Plain ASCII ranges, independent of the locale; each byte of a multi-byte UTF-8 character falls
// outside them.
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

// Tells whether a caption can serve as it stands. Counting bytes is enough for the length, since a
// name that passes is pure ASCII.
bool hostNameOk(std::string_view caption) {
  if (caption.empty() || caption.size() > kHostNameMax) return false;
  if (caption.front() == ' ' || caption.back() == ' ') return false;
  return std::all_of(caption.begin(), caption.end(), allowed);
}

// One underscore stands for one whole character, not one byte: "Zürich/1" becomes "Z_rich_1".
// Spaces are trimmed after the cut to kHostNameMax, so a cut that ends on a space leaves none
// behind. The result is empty only for an empty caption or one of spaces alone; "///" gives "___".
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

std::string clashKey(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = base::asciiLower(c);
  return k;
}

// Matches a full stock name, or any name that ends in " by " and a collection method, whatever the
// ASCII case. "Cisco IOS by SNMP" is reserved through its ending.
bool reservedName(std::string_view name) {
  const std::string_view k = base::trimAsciiSpace(name);
  for (auto stock : kStockNames) {
    if (base::asciiEqualFold(k, stock)) return true;
  }
  for (auto m : kMethods) {
    // The length test comes first because it keeps the unsigned subtractions from wrapping; it
    // also asks for at least one character before " by ".
    if (k.size() > m.size() + 4 && base::asciiEqualFold(k.substr(k.size() - m.size()), m) &&
        base::asciiEqualFold(k.substr(k.size() - m.size() - 4, 4), " by "))
      return true;
  }
  return false;
}

std::string nodeHostName(std::string_view caption, int64_t id) {
  std::string name = hostName(caption);
  return name.empty() ? "node-" + std::to_string(id) : name;
}

// FNV-1a over the lower-cased bytes, so names that FoldEqual calls equal hash alike. The two must
// fold in the same way, or find would miss names.
size_t FoldHash::operator()(std::string_view name) const {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : name) h = (h ^ uint8_t(base::asciiLower(c))) * 0x100000001b3ull;
  return size_t(h);
}

bool FoldEqual::operator()(std::string_view a, std::string_view b) const {
  return base::asciiEqualFold(a, b);
}

bool NameTable::has(std::string_view name) const {
  return reservedName(name) || find(name, FoldHash{}(name)).second;
}

// Claims a name: true if it was free and is now stored, false if it is reserved or already there.
bool NameTable::take(std::string_view name) {
  return !reservedName(name) && insert(name, true);
}

// Records a name that exists already, so neither a reserved name nor a repeat counts as a failure.
void NameTable::add(std::string_view name) {
  insert(name, false);
}

// Linear probing. Returns the name's slot and true, or the free slot where it would go and false;
// on an empty table the index is of no use. The loop ends because insert keeps at least half the
// slots free.
std::pair<size_t, bool> NameTable::find(std::string_view name, size_t hash) const {
  if (slots_.empty()) return {0, false};
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.used) return {i, false};
    if (s.hash == hash && FoldEqual{}(s.name, name)) return {i, true};
  }
}

// Grows before it looks up the slot, since growing moves the entries and would make the index
// stale. For a name already present, `checked` decides the answer: false to a caller that claims
// it, true to one that only records it.
bool NameTable::insert(std::string_view name, bool checked) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const size_t hash = FoldHash{}(name);
  auto [at, found] = find(name, hash);
  if (found) return !checked;
  slots_[at] = {hash, name, true};
  ++count_;
  return true;
}

void NameTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  // Starting at 1024 and doubling keeps the size a power of two, which the mask needs. 512 names
  // fit in 1024 slots; the 513th brings 2048.
  slots_.assign(std::max<size_t>(1024, old.size() * 2), Slot{});
  const size_t mask = slots_.size() - 1;
  // The old entries are known to differ, so each goes to the first free slot by its stored hash,
  // with no comparison of names.
  for (const Slot& s : old) {
    if (!s.used) continue;
    size_t i = s.hash & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

// A slash separates the levels of nested groups in Zabbix, so one inside a name would split it:
// "Rack 1/2" becomes "Rack 1_2". A blank name comes back empty.
std::string groupSegment(std::string_view name) {
  std::string out(base::trimAsciiSpace(name));
  std::replace(out.begin(), out.end(), '/', '_');
  return out;
}

}  // namespace zabbix
