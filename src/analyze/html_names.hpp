// Node captions as Zabbix 7.0 host names: which ones Zabbix would refuse as a
// technical host name, what they would become, and which names would clash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "estate/document.hpp"

namespace analyze {

// The longest technical host name Zabbix takes, in characters.
inline constexpr size_t kZabbixNameMax = 128;

// True when Zabbix takes `caption` as a technical host name unchanged: not
// empty, at most 128 characters, only ASCII letters and digits, space, '.',
// '-' and '_', no space first or last (zabbix::hostNameOk).
bool zabbixHostNameOk(std::string_view caption);

// The technical host name `caption` becomes: every other character (a whole
// UTF-8 sequence, or a byte that is not valid UTF-8) replaced by '_', then cut
// to 128 characters, spaces at either end dropped (zabbix::hostName).
std::string zabbixHostName(std::string_view caption);

struct NameCheck {
  // A node whose caption Zabbix would refuse, with the name it would become.
  struct Refused {
    size_t node;  // index into the document's nodes
    std::string name;
  };
  // Nodes that would share one host name: all with the same caption
  // (`sameCaption`: Zabbix also needs distinct visible names), or different
  // captions that become the same name.
  struct Clash {
    std::string name;
    std::vector<size_t> nodes;  // indices, in document order
    bool sameCaption = false;
  };
  std::vector<Refused> refused;  // in document order
  std::vector<Clash> clashes;    // in the order of their first node
};

// Checks every node's caption.
NameCheck checkHostNames(const estate::Records<estate::Node>& nodes);

}  // namespace analyze
