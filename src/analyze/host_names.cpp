#include "analyze/host_names.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "base/text.hpp"
#include "zabbix/naming.hpp"

namespace analyze {

namespace {

using estate::Node;

// The names one node is given, and whether each was taken already.
struct Given {
  std::string host, visible;                 // as the node would have them when free
  std::string_view hostGiven, visibleGiven;  // as it has them
  bool hostClash = false, visibleClash = false;
};

// The visible name a node would have when free: its caption in the form the
// import file writes it, without spaces at the ends and cut to 128
// characters; its host name when nothing of the caption is left.
std::string visibleName(const Node& n, std::string_view host) {
  std::string valid;
  if (!base::validUTF8(n.Caption)) valid = base::replaceInvalidUTF8(n.Caption);
  const std::string_view caption = base::trimAsciiSpace(valid.empty() ? n.Caption : valid);
  return std::string(caption.empty() ? host : base::cutChars(caption, zabbix::kHostNameMax));
}

// True when `given` is `name` with the suffix the plan gives a visible name
// that is taken: " (ID)" or " (ID, K)".
bool visibleSuffix(std::string_view given, int64_t id) {
  const std::string open = " (" + std::to_string(id);
  if (!given.ends_with(')')) return false;
  given.remove_suffix(1);
  if (given.ends_with(open)) return true;
  const size_t comma = given.rfind(", ");
  if (comma == std::string_view::npos || comma + 2 == given.size()) return false;
  const std::string_view k = given.substr(comma + 2);
  return std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         given.substr(0, comma).ends_with(open);
}

// The names the plan gave: a name differs from the node's own only when the
// plan found it taken.
void fromPlan(const base::BlockList<Node>& list, const zabbix::Plan& plan,
              std::vector<Given>& given) {
  for (const zabbix::HostPlan& h : plan.nodes) {
    if (h.status == zabbix::HostStatus::LeftOut || h.node >= list.size()) continue;
    const Node& n = list[h.node];
    Given& g = given[h.node];
    g.host = zabbix::nodeHostName(n.Caption, n.ID);
    g.hostGiven = h.host;
    g.hostClash = h.host != g.host;
    g.visible = visibleName(n, h.host);
    g.visibleGiven = h.visible;
    g.visibleClash = h.visible != g.visible && visibleSuffix(h.visible, n.ID);
  }
}

// The names every node would take in document order, by the plan's rule: a
// node whose name is taken keeps none.
void byTable(const base::BlockList<Node>& list, std::vector<Given>& given) {
  zabbix::NameTable hosts, visibles;
  for (size_t i = 0; i < list.size(); ++i) {
    Given& g = given[i];
    g.host = zabbix::nodeHostName(list[i].Caption, list[i].ID);
    g.visible = visibleName(list[i], g.host);
  }
  // The table keeps views: `given` does not move from here on.
  for (Given& g : given) {
    g.hostClash = !hosts.take(g.host);
    if (!g.hostClash) g.hostGiven = g.host;
    g.visibleClash = !visibles.take(g.visible);
    if (!g.visibleClash) g.visibleGiven = g.visible;
  }
}

}  // namespace

NameCheck checkHostNames(const estate::Records<Node>& nodes, const zabbix::Plan* plan) {
  NameCheck check;
  if (!nodes) return check;
  const auto& list = *nodes;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!zabbix::hostNameOk(list[i].Caption))
      check.refused.push_back({i, zabbix::nodeHostName(list[i].Caption, list[i].ID)});
  }
  std::vector<Given> given(list.size());
  if (plan != nullptr) {
    fromPlan(list, *plan, given);
  } else {
    byTable(list, given);
  }
  // The node that has each name, as the table compares names (the views are
  // into `given` and the plan): host names, visible names.
  using ByName = std::unordered_map<std::string_view, size_t, zabbix::FoldHash, zabbix::FoldEqual>;
  ByName hostOf, visibleOf;
  hostOf.reserve(list.size());
  visibleOf.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (!given[i].hostGiven.empty()) hostOf.try_emplace(given[i].hostGiven, i);
    if (!given[i].visibleGiven.empty()) visibleOf.try_emplace(given[i].visibleGiven, i);
  }
  // A clash per name taken: nodes whose host name was taken, then those whose
  // visible name alone was.
  ByName hostClash, visibleClash;
  auto join = [&](size_t i, bool visible) {
    const std::string& name = visible ? given[i].visible : given[i].host;
    auto [at, fresh] = (visible ? visibleClash : hostClash).try_emplace(name, check.clashes.size());
    if (fresh) {
      NameCheck::Clash c;
      c.visible = visible;
      c.name = name;
      const auto& holders = visible ? visibleOf : hostOf;
      if (auto h = holders.find(name); h != holders.end() && h->second < i) {
        c.nodes.push_back(h->second);
        c.name = std::string(visible ? given[h->second].visibleGiven : given[h->second].hostGiven);
      } else {
        c.takenBy = zabbix::reservedName(name) ? NameCheck::TakenBy::StockName
                                               : NameCheck::TakenBy::Template;
      }
      check.clashes.push_back(std::move(c));
    }
    NameCheck::Clash& c = check.clashes[at->second];
    c.nodes.push_back(i);
    if (c.name != name) c.letterCase = true;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    if (given[i].hostClash) {
      join(i, false);
    } else if (given[i].visibleClash) {
      join(i, true);
    }
  }
  for (NameCheck::Clash& c : check.clashes) {
    const std::string& caption = list[c.nodes.front()].Caption;
    c.sameCaption = c.takenBy == NameCheck::TakenBy::Node &&
                    std::all_of(c.nodes.begin(), c.nodes.end(),
                                [&](size_t i) { return list[i].Caption == caption; });
  }
  std::stable_sort(check.clashes.begin(), check.clashes.end(),
                   [](const auto& a, const auto& b) { return a.nodes.front() < b.nodes.front(); });
  return check;
}

}  // namespace analyze
