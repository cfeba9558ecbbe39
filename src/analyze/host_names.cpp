#include "analyze/host_names.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "zabbix/naming.hpp"

namespace analyze {

NameCheck checkHostNames(const estate::Records<estate::Node>& nodes) {
  NameCheck check;
  if (!nodes) return check;
  const auto& list = *nodes;
  // The name each node gets: its own caption when Zabbix takes it, else the
  // replacement kept in `refused` (whose texts do not move once all are in).
  std::vector<size_t> renamed(list.size(), SIZE_MAX);
  for (size_t i = 0; i < list.size(); ++i) {
    if (!zabbix::hostNameOk(list[i].Caption)) {
      renamed[i] = check.refused.size();
      check.refused.push_back({i, zabbix::hostName(list[i].Caption)});
    }
  }
  auto nameOf = [&](size_t i) -> std::string_view {
    return renamed[i] == SIZE_MAX ? std::string_view(list[i].Caption)
                                  : std::string_view(check.refused[renamed[i]].name);
  };
  // First node of each name; a second one opens a clash, later ones join it.
  std::unordered_map<std::string_view, size_t> first;
  std::unordered_map<std::string_view, size_t> clashOf;
  first.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    std::string_view name = nameOf(i);
    auto [it, fresh] = first.try_emplace(name, i);
    if (fresh) continue;
    auto [c, opened] = clashOf.try_emplace(name, check.clashes.size());
    if (opened) check.clashes.push_back({std::string(name), {it->second}, true});
    auto& clash = check.clashes[c->second];
    clash.nodes.push_back(i);
    if (list[i].Caption != list[clash.nodes.front()].Caption) clash.sameCaption = false;
  }
  return check;
}

}  // namespace analyze
