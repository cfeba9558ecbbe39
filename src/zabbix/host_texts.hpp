// A host's texts beside its names: its tags, inventory and description, each
// valid UTF-8, cut to its Zabbix field and safe (zabbix/safe_text.hpp). The
// plan makes them to learn what they change; the import file's writer makes
// them again where it writes them.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "estate/document.hpp"

namespace zabbix {

struct Tag {
  std::string_view name, value;
};

struct InventoryField {
  std::string_view field;  // the inventory field's name in the import format
  std::string_view value;
};

// A host's description: the Orion node ID, machine type and sysObjectID, safe
// for a field of macros (zabbix/safe_text.hpp).
std::string hostDescription(const estate::Node& n);

// A host's tags and inventory, each text valid UTF-8, cut to its field and
// safe (zabbix/safe_text.hpp). A custom property named "orion." and more is
// renamed "custom.orion." and more, unless it repeats one of tarnwick's own
// tags. The plan keeps only what they change (`why`);
// the import file's writer makes them again where it writes them, so that no
// copy of them is kept per host.
struct HostTexts {
  std::vector<Tag> tags;  // the tags after "orion.node_id"
  std::vector<InventoryField> inventory;
  std::deque<std::string> store;  // texts made valid UTF-8 or safe, which the views show
  std::vector<std::string> why;   // what was cut, changed or left out
  std::vector<size_t> tagSlots;   // the tags as a hash table (index + 1, 0 free): each once
};

// Fills `t` (emptied first) for node `n` and its NCM record `ncm` (or null).
void hostTexts(const estate::Node& n, const estate::Inventory* ncm, HostTexts& t);

// What safeText changes in the parts of `n` its description holds (0: none).
unsigned descriptionChanges(const estate::Node& n);

}  // namespace zabbix
