// Node captions as Zabbix host names: which ones Zabbix would refuse as a
// technical host name, what they would become (zabbix::hostName), and which
// names would clash.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "estate/document.hpp"

namespace analyze {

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
