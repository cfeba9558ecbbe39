// Node captions as Zabbix host names: which ones Zabbix would refuse as a
// technical host name, what they would become (zabbix::nodeHostName), and
// which names would clash under the import files' rule (zabbix::NameTable:
// letter case does not tell names apart, stock names are taken).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace analyze {

struct NameCheck {
  // A node whose caption Zabbix would refuse, with the name it would become.
  struct Refused {
    size_t node;  // index into the document's nodes
    std::string name;
  };
  // What a clashing name is taken by.
  enum class TakenBy {
    Node,       // the first node of the name, which keeps it
    StockName,  // a stock template or the stock host "Zabbix server"
    Template,   // a template of the import files (made for a custom poller, or the site's)
  };
  // Nodes renamed because their name was taken: by the first node that has
  // the name (the first of `nodes`), by a stock name or by a template.
  struct Clash {
    std::string name;  // as the node that keeps it has it, else as the first renamed node would
    std::vector<size_t> nodes;  // indices, in document order
    TakenBy takenBy = TakenBy::Node;
    bool visible = false;      // the visible names clash, the technical names do not
    bool sameCaption = false;  // all captions equal (Zabbix also needs distinct visible names)
    bool letterCase = false;   // some of the names differ in letter case only
  };
  std::vector<Refused> refused;  // in document order
  std::vector<Clash> clashes;    // in the order of their first node
};

// Checks every node's caption. With `plan` (made from the same nodes), the
// clashes are the nodes the plan renamed for a clash among the hosts it makes
// (what they became is the plan's); without one, every node's name is checked
// against the names of the nodes before it and the stock names.
NameCheck checkHostNames(const estate::Records<estate::Node>& nodes,
                         const zabbix::Plan* plan = nullptr);

}  // namespace analyze
