// Names Zabbix takes: technical host names, visible names, host group paths,
// the stock template names a host must not take, and the table of names given
// that keeps hosts and templates apart (NameTable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zabbix {

// The longest technical host name and visible name Zabbix takes, in characters.
inline constexpr size_t kHostNameMax = 128;
// The longest host group name, tag name or tag value, in characters.
inline constexpr size_t kGroupNameMax = 255;
inline constexpr size_t kTagMax = 255;

// True when Zabbix takes `caption` as a technical host name unchanged: not
// empty, at most 128 characters, only ASCII letters and digits, space, '.',
// '-' and '_', and no space first or last.
bool hostNameOk(std::string_view caption);

// The technical host name `caption` becomes: every other character (a whole
// UTF-8 sequence, or a byte that is not valid UTF-8) replaced by '_', cut to
// 128 characters, then spaces at either end dropped. Empty when nothing is
// left.
std::string hostName(std::string_view caption);

// True when `name` is, or may be, the technical or visible name of a stock
// template of Zabbix 6.0 or 7.0, or the stock host "Zabbix server", compared
// without regard to ASCII letter case: the names that end in " by " and a
// collection method (SNMP, HTTP, Zabbix agent, ...), and the few stock names
// without one. A host named so would be refused or confused with it.
bool reservedName(std::string_view name);

// The host name a node gets when that name is free: hostName(caption), or
// "node-" and the node's ID when nothing of the caption is left.
std::string nodeHostName(std::string_view caption, int64_t id);

// Hash and equality of names as NameTable compares them, for a map keyed by
// a name.
struct FoldHash {
  size_t operator()(std::string_view name) const;
};
struct FoldEqual {
  bool operator()(std::string_view a, std::string_view b) const;
};

// The names given so far, compared as a MySQL database compares them: without
// regard to ASCII letter case; the reserved names (reservedName) count as
// given from the start. One rule for every name that must be unique among
// hosts (technical or visible) and templates. The table keeps views: the
// texts it is given must stay in place while it is used.
class NameTable {
 public:
  // True when `name` is reserved or given.
  bool has(std::string_view name) const;
  // Gives `name` when it is free; false when it is reserved or given.
  bool take(std::string_view name);
  // Counts `name` as given, reserved or not: a name made elsewhere (a
  // template's) that the names taken later must keep apart from.
  void add(std::string_view name);

 private:
  struct Slot {
    size_t hash = 0;
    std::string_view name;
    bool used = false;
  };
  // The slot of `name`, or of the free slot where it would go, and whether it is there.
  std::pair<size_t, bool> find(std::string_view name, size_t hash) const;
  bool insert(std::string_view name, bool checked);
  void grow();

  std::vector<Slot> slots_;  // open addressing, at most half full
  size_t count_ = 0;
};

// The key names are compared by when looking for clashes: ASCII letters in
// lower case, since a MySQL database compares names without regard to case.
std::string clashKey(std::string_view name);

// One segment of a host group path from an Orion group name: '/' (the
// nesting separator) replaced by '_', spaces at either end dropped; empty when
// nothing is left.
std::string groupSegment(std::string_view name);

}  // namespace zabbix
