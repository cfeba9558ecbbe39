#include "zabbix/host_texts.hpp"

#include <cstdio>

#include "base/text.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/safe_text.hpp"

namespace zabbix {

using estate::Node;

namespace {

// Zabbix's inventory field sizes (host_inventory), in characters.
constexpr size_t kInventoryVendor = 64;
constexpr size_t kInventoryHardware = 255;
constexpr size_t kInventoryLocation = 65535;
constexpr size_t kInventoryModel = 64;
constexpr size_t kInventorySerial = 64;
constexpr size_t kInventoryOS = 128;
// The most of the machine type and of the sysObjectID a description holds.
constexpr size_t kDescriptionPart = 1024;

// A host's description before safeText.
std::string rawDescription(const estate::Node& n) {
  std::string desc = "Imported from Orion by tarnwick.\nOrion node ID: " + std::to_string(n.ID);
  desc += "\nMachine type: ";
  desc += n.MachineType.empty() ? "unknown"
                                : std::string(base::cutChars(n.MachineType, kDescriptionPart));
  desc += "\nsysObjectID: ";
  desc += n.SysObjectID.empty() ? "unknown"
                                : std::string(base::cutChars(n.SysObjectID, kDescriptionPart));
  return desc;
}

// `s` as the JSON writer writes it: `s`, or a copy made valid in `store`.
std::string_view validIn(std::string_view s, std::deque<std::string>& store) {
  if (base::validUTF8(s)) return s;
  return store.emplace_back(base::replaceInvalidUTF8(s));
}

// The prefix of tarnwick's own tags; a custom property named so is renamed.
constexpr std::string_view kOwnPrefix = "orion.";
constexpr std::string_view kRenamedPrefix = "custom.";
constexpr size_t kFewTags = 8;

// The tags of one host, each (name, value) once: a hash table of indices into
// the host's tags, sized once for the tags the host can have (a host of a
// few tags compares them one by one, at most kFewTags times each).
class HostTags {
 public:
  HostTags(HostTexts& t, std::string_view id, std::string_view unmanaged, size_t most)
      : t_(t), id_(id), unmanaged_(unmanaged) {
    // A few tags are compared one by one, more through the table.
    t_.tagSlots.clear();
    if (most <= kFewTags) return;
    size_t slots = 32;
    while (slots < most * 2) slots *= 2;
    t_.tagSlots.assign(slots, 0);
  }

  // One of tarnwick's own tags (other than "orion.node_id", which the
  // writer adds first).
  void own(std::string_view name, std::string_view value) { add(name, value, false); }

  // The tag of the custom property `name`.
  void property(std::string_view name, std::string_view value) { add(name, value, true); }

 private:
  void add(std::string_view name, std::string_view value, bool property) {
    const std::string_view fullName = validIn(name, t_.store);
    const std::string_view fullValue = validIn(value, t_.store);
    std::string_view n = base::cutChars(fullName, kTagMax);
    std::string_view v = base::cutChars(fullValue, kTagMax);
    bool cut = n.size() < fullName.size() || v.size() < fullValue.size();
    auto what = [&] { return "custom property " + noteQuote(safeText(name, Field::Macros)); };
    if (base::trimAsciiSpace(n).empty()) {
      t_.why.push_back(what() + ": no tag (empty name)");
      return;
    }
    unsigned changes = 0;
    n = safeIn(n, Field::Macros, t_.store, changes);
    v = safeIn(v, Field::Macros, t_.store, changes);
    bool renamed = false;
    if (property && n.starts_with(kOwnPrefix)) {
      // Tags named "orion." are tarnwick's own: a property that repeats one
      // adds nothing, any other is renamed, so that no tag of the estate
      // contradicts or doubles one of tarnwick's.
      if ((n == "orion.node_id" && v == id_) || (n == "orion.unmanaged" && v == unmanaged_) ||
          find({n, v})) {
        t_.why.push_back(what() + ": no tag (the same tag and value already set)");
        return;
      }
      const std::string_view longer = t_.store.emplace_back(std::string(kRenamedPrefix) += n);
      n = base::cutChars(longer, kTagMax);
      cut = cut || n.size() < longer.size();
      renamed = true;
    }
    if (renamed)
      t_.why.push_back(what() + ": tag " + noteQuote(n) + " (orion. tags are tarnwick's)");
    if (cut) t_.why.push_back("tag " + noteQuote(n) + " cut to 255 characters");
    if (changes != 0) t_.why.push_back(changeNote("tag " + noteQuote(n), changes));
    if (find({n, v})) {
      t_.why.push_back(what() + ": no tag (the same tag and value already set)");
      return;
    }
    insert({n, v});
  }

  static size_t hash(Tag tag) {
    const std::hash<std::string_view> h;
    return h(tag.name) * 0x9e3779b97f4a7c15ull ^ h(tag.value);
  }

  // The slot of `tag`, or of the empty slot where it would go.
  size_t slot(Tag tag) const {
    const size_t mask = t_.tagSlots.size() - 1;
    size_t i = hash(tag) & mask;
    for (; t_.tagSlots[i] != 0; i = (i + 1) & mask) {
      const Tag& x = t_.tags[t_.tagSlots[i] - 1];
      if (x.name == tag.name && x.value == tag.value) break;
    }
    return i;
  }

  bool find(Tag tag) const {
    if (t_.tagSlots.empty()) {
      for (const Tag& x : t_.tags) {
        if (x.name == tag.name && x.value == tag.value) return true;
      }
      return false;
    }
    return t_.tagSlots[slot(tag)] != 0;
  }

  void insert(Tag tag) {
    if (!t_.tagSlots.empty()) t_.tagSlots[slot(tag)] = t_.tags.size() + 1;
    t_.tags.push_back(tag);
  }

  HostTexts& t_;
  std::string_view id_, unmanaged_;
};

void addInventory(HostTexts& t, std::string_view field, std::string_view raw, size_t max) {
  std::string_view value = base::trimAsciiSpace(validIn(raw, t.store));
  if (value.empty()) return;
  std::string_view cut = base::cutChars(value, max);
  if (cut.size() < value.size())
    t.why.push_back("inventory " + std::string(field) + " cut to " + std::to_string(max) +
                    " characters");
  unsigned changes = 0;
  cut = safeIn(cut, Field::Macros, t.store, changes);
  if (changes != 0) t.why.push_back(changeNote("inventory " + std::string(field), changes));
  t.inventory.push_back({field, cut});
}

}  // namespace

void hostTexts(const Node& n, const estate::Inventory* ncm, HostTexts& t) {
  t.tags.clear();
  t.inventory.clear();
  t.store.clear();
  t.why.clear();
  char buf[24];
  const std::string_view id(buf, size_t(std::snprintf(buf, sizeof buf, "%lld", (long long)n.ID)));
  // "orion.unmanaged" only on an unmanaged node: "false" on every other host
  // would be a tag of no use (a property that says "false" there still
  // repeats what tarnwick knows, and adds nothing).
  const bool isUnmanaged = n.Status == estate::kNodeStatusUnmanaged;
  const std::string_view unmanaged = isUnmanaged ? "true" : "false";
  HostTags tags(t, id, unmanaged, 3 + (n.CustomProperties ? n.CustomProperties->size() : 0));
  tags.own("orion.poll_method", n.ObjectSubType);
  tags.own("orion.vendor", n.Vendor);
  if (n.CustomProperties) {
    // An empty property is no fact about the host: no tag (an estate of 20
    // mostly empty properties would give every host 20 empty tags).
    for (const auto& [k, v] : *n.CustomProperties) {
      if (!base::trimAsciiSpace(v).empty()) tags.property(k, v);
    }
  }
  if (isUnmanaged) tags.own("orion.unmanaged", unmanaged);
  addInventory(t, "vendor",
               !base::trimAsciiSpace(n.Vendor).empty() || ncm == nullptr ? n.Vendor : ncm->Vendor,
               kInventoryVendor);
  addInventory(t, "hardware", n.MachineType, kInventoryHardware);
  addInventory(t, "location", n.Location, kInventoryLocation);
  if (ncm != nullptr) {
    addInventory(t, "model", ncm->Model, kInventoryModel);
    addInventory(t, "serialno_a", ncm->Serial, kInventorySerial);
    addInventory(t, "os", ncm->OSVersion, kInventoryOS);
  }
}

std::string hostDescription(const estate::Node& n) {
  std::string desc = rawDescription(n);
  if (unsafeParts(desc, Field::Macros) != 0) desc = safeText(desc, Field::Macros);
  return desc;
}

unsigned descriptionChanges(const Node& n) {
  return unsafeParts(base::cutChars(n.MachineType, kDescriptionPart), Field::Macros) |
         unsafeParts(base::cutChars(n.SysObjectID, kDescriptionPart), Field::Macros);
}

}  // namespace zabbix
