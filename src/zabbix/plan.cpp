#include "zabbix/plan.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/sha256.hpp"
#include "base/text.hpp"
#include "estate/redacted_token.hpp"
#include "zabbix/address.hpp"
#include "zabbix/host_macros.hpp"
#include "zabbix/host_texts.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/poll_method.hpp"
#include "zabbix/poller_thresholds.hpp"
#include "zabbix/poller_values.hpp"
#include "zabbix/polling_planner.hpp"
#include "zabbix/safe_text.hpp"
#include "zabbix/uuid.hpp"

namespace zabbix {

using estate::Estate;
using estate::Node;

namespace {

constexpr size_t kItemNameMax = 255;
constexpr size_t kUnitsMax = 255;
// The longest SNMP OID an item takes (items.snmp_oid), in characters.
constexpr size_t kSnmpOidMax = 512;

std::string hex8(std::string_view s) {
  auto d = base::sha256(s);
  std::string out;
  base::appendHex(out, uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3], 8);
  return out;
}

// The host group paths of the Orion groups: "Orion/" and the names from the
// root down, one segment each.
class GroupPaths {
 public:
  // When two groups have the same ID, the first one is used. paths_ gets its full size here and is
  // not resized later, so the references path returns stay valid.
  explicit GroupPaths(const Estate& e) : e_(e) {
    if (!e.Groups) return;
    for (size_t i = 0; i < e.Groups->size(); ++i) index_.try_emplace((*e.Groups)[i].ID, i);
    paths_.resize(e.Groups->size());
  }

  // The path of the group with `id`; empty for an unknown group.
  const std::string& path(int64_t id) {
    // A path is built when first asked for and then kept. build never returns an empty string, so
    // an empty entry means not built yet.
    static const std::string kNone;
    auto it = index_.find(id);
    if (it == index_.end()) return kNone;
    std::string& p = paths_[it->second];
    if (p.empty()) p = build(it->second);
    return p;
  }

 private:
  std::string build(size_t i) {
    // From the group up to the root; a loop of parents ends the walk.
    std::vector<size_t> chain{i};
    std::unordered_set<size_t> seen{i};
    while (chain.size() < 64) {
      const auto& g = (*e_.Groups)[chain.back()];
      if (g.ParentID == 0 || g.ParentID == g.ID) break;
      auto it = index_.find(g.ParentID);
      if (it == index_.end() || !seen.insert(it->second).second) break;
      chain.push_back(it->second);
    }
    std::string p = "Orion";
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
      const auto& g = (*e_.Groups)[*c];
      std::string seg = groupSegment(base::replaceInvalidUTF8(g.Name));
      if (seg.empty()) seg = "group-" + std::to_string(g.ID);
      p += '/';
      p += seg;
    }
    if (base::charCount(p) > kGroupNameMax) {
      const std::string suffix = " (" + std::to_string((*e_.Groups)[i].ID) + ")";
      std::string_view cut = base::cutChars(p, kGroupNameMax - suffix.size());
      while (!cut.empty() && (cut.back() == '/' || cut.back() == ' ')) cut.remove_suffix(1);
      p = std::string(cut) + suffix;
    }
    return p;
  }

  const Estate& e_;
  std::unordered_map<int64_t, size_t> index_;
  std::vector<std::string> paths_;
};

struct Planner {
  Planner(const Estate& estate, const PlanOptions& options) : e(estate), o(options) {}

  // --- Data: what is read, what is made, and what is known on the way.

  // The input.
  const Estate& e;
  const PlanOptions& o;

  // The output, and the names given so far (views into the estate, the kept
  // texts, the templates).
  Plan plan;
  NameTable hostNames, visibleNames;

  // Indexes of the estate, made before the nodes are planned (index()).
  std::vector<int64_t> nodesWithInterfaces;                             // sorted, each once
  std::vector<std::pair<int64_t, const estate::Inventory*>> inventory;  // by node ID, first kept
  // The first vCenter of the estate (a node index), or SIZE_MAX when it holds
  // none.
  size_t vcenter = SIZE_MAX;
  GroupPaths paths{e};  // the host group path of each Orion group
  // The nodes the translated custom pollers are assigned to: node ID to the
  // first node of that ID, SIZE_MAX until it is planned (assignments()).
  std::unordered_map<int64_t, size_t> hostOf;

  // The host groups made so far.
  std::unordered_map<std::string, size_t> groupIndex;  // by clashKey of the name
  std::unordered_map<int64_t, size_t> groupOfID;       // Orion group ID to plan group, or SIZE_MAX
  // Set when the first host without a group turns up, so that the group isn't created when no host
  // needs it.
  size_t ungrouped = SIZE_MAX;

  // Hosts counted for the notes.
  size_t snmpHosts = 0, vmwareHosts = 0, wmiHosts = 0, agentUnknown = 0, awaitingAgent = 0;
  size_t esxiLeftOut = 0, esxiTagged = 0;

  HostTexts scratch;  // one host's tags and inventory, made to learn what they change

  // The document's monitoring facts (zabbix/polling_planner.hpp).
  PollingPlanner polling{e, o, plan};

  // --- Helpers of the steps.

  // A text for the plan's views to show.
  std::string_view keep(std::string s) { return *plan.texts.insert(std::move(s)).first; }
  void why(HostPlan& h, std::string s) { h.why.push_back(keep(std::move(s))); }
  // `s` as the JSON writer writes it: the estate's text, or a kept copy when
  // it is not valid UTF-8.
  std::string_view valid(std::string_view s) {
    return base::validUTF8(s) ? s : keep(base::replaceInvalidUTF8(s));
  }

  PollMethod pollOf(HostPlan& h, const Node& n) {
    std::string_view pm = base::trimAsciiSpace(n.ObjectSubType);
    if (std::optional<PollMethod> known = pollMethodOf(pm)) return *known;
    if (!base::trimAsciiSpace(n.SysObjectID).empty()) {
      why(h, "poll method " + noteQuote(pm) + " unknown: SNMP, since it has a sysObjectID");
      return PollMethod::Snmp;
    }
    why(h, "poll method " + noteQuote(pm) + " unknown: pinged only");
    return PollMethod::Icmp;
  }

  size_t group(const std::string& name) {
    // Names that differ only in letter case are one group: a MySQL database
    // would take them for one.
    auto [it, fresh] = groupIndex.try_emplace(clashKey(name), plan.groups.size());
    // The first spelling met gives the group its name and its UUID; later spellings only find it.
    if (fresh) plan.groups.push_back({name, stableUuid(UuidKind::HostGroup, name)});
    return it->second;
  }

  // The document's monitoring facts of the custom poller `id` (its first row),
  // or null.
  std::unordered_map<std::string_view, const estate::PollerDetails*> detailsByID;
  std::unordered_map<std::string_view, const estate::PollerThreshold*> limitsByID;
  const estate::PollerDetails* detailsOf(const std::string& id) const {
    auto it = detailsByID.find(id);
    return it == detailsByID.end() ? nullptr : it->second;
  }
  const estate::PollerThreshold* thresholdsOf(const std::string& id) const {
    auto it = limitsByID.find(id);
    return it == limitsByID.end() ? nullptr : it->second;
  }
  // How the item's delay was told, after it.
  static std::string intervalTold(const estate::PollerDetails* details) {
    if (details == nullptr) return " (the document holds no poll interval)";
    if (details->PollInterval <= 0) return " (Orion's poll interval is not set: the default)";
    if (details->PollInterval > kPollerDelayMaxMinutes)
      return " (Orion's poll interval of " + std::to_string(details->PollInterval) +
             " minutes, cut to a day, the longest Zabbix takes)";
    return " (Orion's poll interval)";
  }

  // Why the monitoring facts do not tell a poller's form and interval.
  std::string_view noDetails() const {
    if (!e.Monitoring->Pollers)
      return "the document's monitoring facts hold no poller columns (not read)";
    return "the document's monitoring facts hold no row of this poller";
  }

  // --- The steps, in the order makePlan runs them.

  // Step 1: the indexes of the estate, and the site's templates as names no
  // host may take.
  void index() {
    if (e.Interfaces) {
      auto& ids = nodesWithInterfaces;
      ids.reserve(e.Interfaces->size());
      for (const auto& i : *e.Interfaces) {
        if (ids.empty() || ids.back() != i.NodeID) ids.push_back(i.NodeID);
      }
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    if (e.DeviceInventory) {
      for (const auto& inv : *e.DeviceInventory) inventory.emplace_back(inv.NodeID, &inv);
      // The first record of a node is the one used, as the document lists them.
      std::stable_sort(inventory.begin(), inventory.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The site's templates are names no host may take either.
    for (const Rule& r : o.rules) {
      for (const auto& t : r.templates) {
        const std::string_view name = keep(t);
        hostNames.add(name);
        visibleNames.add(name);
      }
    }
    if (e.Nodes) {
      for (size_t i = 0; i < e.Nodes->size() && vcenter == SIZE_MAX; ++i) {
        const Node& n = (*e.Nodes)[i];
        if (vmwareRole({base::trimAsciiSpace(n.SysObjectID), n.Vendor, n.MachineType,
                        base::trimAsciiSpace(n.ObjectSubType)}) == VMwareRole::VCenter)
          vcenter = i;
      }
    }
  }

  // Step 2: each custom poller a template, or a note of why not.
  void pollers() {
    if (!e.CustomPollers) return;
    plan.pollers.reserve(e.CustomPollers->size());  // the names' views stay in place
    if (e.Monitoring && e.Monitoring->Pollers) {
      for (const auto& d : *e.Monitoring->Pollers) detailsByID.try_emplace(d.CustomPollerID, &d);
    }
    if (e.Monitoring && e.Monitoring->PollerThresholds) {
      for (const auto& d : *e.Monitoring->PollerThresholds)
        limitsByID.try_emplace(d.CustomPollerID, &d);
    }
    // Generated names are kept apart from each other, from the stock names
    // and from the templates the site's rules link.
    NameTable names;
    for (const Rule& r : o.rules) {
      for (const auto& name : r.templates) names.add(name);
    }
    for (size_t i = 0; i < e.CustomPollers->size(); ++i) {
      const auto& p = (*e.CustomPollers)[i];
      const std::string subject = "poller:" + p.ID;
      const auto target = pollerTargetOf(p.TargetKind);
      if (target != PollerTarget::Node) {
        const bool iface = target == PollerTarget::Interface;
        plan.pollersListed.push_back(
            {subject,
             noteQuote(p.Name) + ": " +
                 (iface ? std::string("an interface poller")
                        : "a poller of kind " + noteQuote(p.TargetKind)) +
                 ", not translated: build it as an item prototype of the interface discovery "
                 "(or items per interface) by hand",
             0});
        continue;
      }
      if (!oidText(base::trimAsciiSpace(p.OID))) {
        plan.pollersListed.push_back(
            {subject,
             noteQuote(p.Name) + ": OID " + noteQuote(p.OID) + " is not numeric; not translated",
             0});
        continue;
      }
      if (!p.AssignedNodeIDs || p.AssignedNodeIDs->empty()) {
        plan.pollersListed.push_back(
            {subject, noteQuote(p.Name) + ": assigned to no node; no template made", 0});
        continue;
      }
      std::string_view oid = base::trimAsciiSpace(p.OID);
      if (oid.starts_with('.')) oid.remove_prefix(1);
      if (oid.size() > kSnmpOidMax) {
        plan.pollersListed.push_back({subject,
                                      noteQuote(p.Name) + ": OID of " + std::to_string(oid.size()) +
                                          " characters, longer than the " +
                                          std::to_string(kSnmpOidMax) +
                                          " an item takes; not translated",
                                      0});
        continue;
      }
      // What the document's monitoring facts hold of the poller: its get
      // type, interval, state and description, and its thresholds.
      const estate::PollerDetails* details = detailsOf(p.ID);
      PollerFormTold form;
      if (details != nullptr) {
        form = pollerForm(details->SNMPGetType, oid);
        if (form.form == PollerForm::Listed) {
          plan.pollersListed.push_back(
              {subject, noteQuote(p.Name) + ": " + form.told + "; not translated", 0});
          continue;
        }
      } else {
        const bool column = columnOid(oid);
        form.form = column ? PollerForm::Table : PollerForm::Scalar;
        // (The told text, written in the template, is the one of a document
        // without the facts: the files stay the same; the page's note says
        // why the facts did not tell.)
        form.told = std::string(column ? "a table column, its rows discovered"
                                       : "an instance, polled as it is") +
                    " (told from the OID: the document does not hold the poller's get type)";
      }
      // Orion's thresholds: each a comparison with a number, or listed.
      const estate::PollerThreshold* limits = thresholdsOf(p.ID);
      struct Level {
        std::string_view orion;  // the text as Orion holds it, spaces at the ends dropped
        std::optional<PollerComparison> comparison;
        std::string_view name, priority;
      };
      std::array<Level, 2> levels{Level{{}, {}, "warning", "WARNING"},
                                  Level{{}, {}, "critical", "HIGH"}};
      if (limits != nullptr) {
        levels[0].orion = base::trimAsciiSpace(limits->Warning);
        levels[1].orion = base::trimAsciiSpace(limits->Critical);
      }
      bool compared = false;
      for (Level& l : levels) {
        if (l.orion.empty()) continue;
        l.comparison = pollerComparison(l.orion);
        compared = compared || l.comparison.has_value();
      }
      const PollerValue* value = pollerValue(p.ValueType, p.Unit, compared);
      if (value == nullptr) {
        plan.pollersListed.push_back({subject,
                                      noteQuote(p.Name) + ": value type " + noteQuote(p.ValueType) +
                                          " is not one tarnwick knows (" +
                                          std::string(knownPollerValueTypes()) +
                                          "); not translated",
                                      0});
        continue;
      }
      if (details == nullptr && e.Monitoring)
        plan.pollerNotes.push_back({subject,
                                    noteQuote(p.Name) + ": told from the OID and polled every " +
                                        std::string(kPollerDelay) + ": " + std::string(noDetails()),
                                    0});
      PollerPlan t;
      t.poller = i;
      t.oid = std::string(oid);
      t.valueType = value->valueType;
      t.perSecond = value->perSecond;
      t.multiplier = value->multiplier;
      t.table = form.form == PollerForm::Table;
      // Units only on numbers: Zabbix keeps none on text.
      if (value->keepUnit)
        t.units = safeText(
            base::cutChars(base::trimAsciiSpace(base::replaceInvalidUTF8(p.Unit)), kUnitsMax),
            Field::Macros);
      else
        t.units = std::string(value->units);
      t.delay = details != nullptr ? pollerDelay(details->PollInterval) : std::string(kPollerDelay);
      t.enabled = details == nullptr || details->Enabled;
      if (details != nullptr)
        t.description = safeText(
            base::trimAsciiSpace(base::replaceInvalidUTF8(details->Description)), Field::Macros);
      t.told = form.told + "; " + std::string(value->told) + "; every " + t.delay +
               intervalTold(details);
      if (!t.enabled) t.told += "; disabled, as the poller is in Orion";
      // The comparisons the triggers make, in the item's units (a multiplied
      // value's threshold multiplied too), and the ones listed.
      const bool numeric = t.valueType == "FLOAT" || t.valueType == "UNSIGNED";
      std::string more;
      if (t.delay != kPollerDelay) more += "\ndelay " + t.delay;
      if (!t.enabled) more += "\ndisabled";
      std::vector<std::pair<const Level*, std::string>> comparisons;  // a level and its number
      for (const Level& l : levels) {
        if (l.orion.empty()) continue;
        const std::string said =
            noteQuote(p.Name) + ": " + std::string(l.name) + " threshold " + noteQuote(l.orion);
        if (!l.comparison) {
          plan.pollerNotes.push_back(
              {subject,
               said + " is not a comparison with a number (such as \"> 80\", \">= 5\", "
                      "\"< 10\", \"= 3\"); no trigger made",
               0});
          continue;
        }
        if (!numeric) {
          plan.pollerNotes.push_back({subject,
                                      said + " on an item of text (" + std::string(value->told) +
                                          "): Zabbix compares numbers only; no trigger made",
                                      0});
          continue;
        }
        comparisons.emplace_back(&l, scaledNumber(l.comparison->number, t.multiplier));
        more += "\n" + std::string(l.name) + " " + std::string(l.comparison->op) +
                comparisons.back().second;
      }
      if (!comparisons.empty()) {
        t.told += "; trigger";
        t.told += comparisons.size() == 1 ? " " : "s ";
        for (size_t k = 0; k < comparisons.size(); ++k) {
          if (k > 0) t.told += ", ";
          t.told += std::string(comparisons[k].first->priority == "HIGH" ? "high" : "warning") +
                    " when " + std::string(comparisons[k].first->comparison->op) + " " +
                    comparisons[k].second;
        }
        if (!t.multiplier.empty())
          t.told += " (Orion's thresholds multiplied by " + std::string(t.multiplier) +
                    ", as the value is)";
      }
      // The template is named and identified by what its item polls: two
      // pollers of one name that differ in OID, value type, unit or rate (or
      // in the interval, state or thresholds the facts give) get two
      // templates, in this estate and in any other imported beside it.
      const std::string polled =
          pollerDigest(t.oid, t.valueType, t.units, t.perSecond, t.table, t.multiplier, more);
      const std::string plain = hostName("Orion poller " + p.Name);
      std::string tail = polled;
      // A name taken by an earlier template (made or the site's) gets the
      // poller's digest, and a number after it if that is taken too.
      auto named = [&](const std::string& suffix) {
        return std::string(base::cutChars(plain, kHostNameMax - suffix.size() - 1)) + "_" + suffix;
      };
      t.templateName = named(tail);
      if (names.has(t.templateName)) {
        tail = polled + "_" + hex8(p.ID);
        t.templateName = named(tail);
        for (int k = 2; names.has(t.templateName); ++k) {
          tail = polled + "_" + hex8(p.ID) + "_" + std::to_string(k);
          t.templateName = named(tail);
        }
      }
      // The visible name: the poller's name as written, and the same tail.
      const std::string_view name = base::trimAsciiSpace(valid(p.Name));
      const std::string shown = "Orion poller " + std::string(name);
      // (A template's texts are written as those of a field of macros: only
      // a host's visible name keeps the estate's '{'.)
      t.visibleName =
          safeText(base::trimAsciiSpace(base::cutChars(shown, kHostNameMax - tail.size() - 3)),
                   Field::Macros) +
          " (" + tail + ")";
      t.templateUuid = stableUuid(UuidKind::Template, t.templateName);
      // A table's prototype adds the row's index to the name.
      t.itemName = safeText(base::cutChars(name.empty() ? std::string_view(t.templateName) : name,
                                           kItemNameMax - (t.table ? kRowIndex.size() : 0)),
                            Field::Macros);

      const std::string quotedTail =
          "\"" + t.templateName.substr(std::string_view("Orion poller ").size()) + "\"";
      if (t.table) {
        t.key = "orion.poller[" + quotedTail + ",{#SNMPINDEX}]";
        t.discoveryKey = "orion.poller.discovery[" + quotedTail + "]";
        t.discoveryUuid = stableUuid(UuidKind::Item, t.templateName + "\n" + t.discoveryKey);
        if (versionRow(o.version).snmpWalk) {
          t.walkKey = "orion.poller.walk[" + quotedTail + "]";
          t.walkUuid = stableUuid(UuidKind::Item, t.templateName + "\n" + t.walkKey);
        }
      } else {
        t.key = "orion.poller[" + quotedTail + "]";
      }
      t.itemUuid = stableUuid(UuidKind::Item, t.templateName + "\n" + t.key);
      // The triggers, over the item (a table's item prototype).
      const std::string shownItem = t.itemName + std::string(t.table ? kRowIndex : "");
      for (const auto& [l, number] : comparisons) {
        PollerTrigger g;
        g.expression =
            "last(/" + t.templateName + "/" + t.key + ")" + std::string(l->comparison->op) + number;
        const std::string suffix = " " + std::string(l->comparison->op) + " " + number +
                                   " (Orion " + std::string(l->name) + ")";
        g.name =
            std::string(base::cutChars(shownItem, kItemNameMax - base::charCount(suffix))) + suffix;
        g.uuid = stableUuid(UuidKind::Trigger, t.templateName + "\n" + g.expression);
        g.description =
            safeText("Orion's " + std::string(l->name) + " threshold of the custom poller \"" +
                         std::string(name) + "\": " + std::string(l->orion) +
                         (t.multiplier.empty() ? std::string()
                                               : " (multiplied by " + std::string(t.multiplier) +
                                                     ", as the item's value is)"),
                     Field::Macros);
        g.priority = l->priority;
        t.triggers.push_back(std::move(g));
      }
      plan.pollers.push_back(std::move(t));
      const PollerPlan& made = plan.pollers.back();
      names.add(made.templateName);
      hostNames.add(made.templateName);
      visibleNames.add(made.templateName);
      visibleNames.add(made.visibleName);
    }
  }

  // Step 3: the node IDs the translated pollers are assigned to.
  void assignments() {
    if (!e.CustomPollers) return;
    for (const auto& t : plan.pollers) {
      for (int64_t id : *(*e.CustomPollers)[t.poller].AssignedNodeIDs)
        hostOf.try_emplace(id, SIZE_MAX);
    }
  }

  // Step 4: every node in document order (node()), each assigned ID noted
  // with its first node.
  void nodes() {
    if (!e.Nodes) return;
    plan.nodes.reserve(e.Nodes->size());
    plan.hosts.reserve(e.Nodes->size());
    for (size_t i = 0; i < e.Nodes->size(); ++i) {
      node(i);
      polling.host(plan.nodes.back(), (*e.Nodes)[i]);
      if (!hostOf.empty()) {
        auto it = hostOf.find((*e.Nodes)[i].ID);
        if (it != hostOf.end() && it->second == SIZE_MAX) it->second = i;
      }
    }
  }

  // --- The parts of one node (node(), step 4).

  void names(HostPlan& h, const Node& n) {
    const std::string id = std::to_string(n.ID);
    std::string made = hostName(n.Caption);
    std::string_view name;
    if (made.empty()) {
      why(h, std::string(base::trimAsciiSpace(n.Caption).empty() ? "empty caption"
                                                                 : "no usable caption") +
                 ": host name node-" + id);
      name = keep("node-" + id);
    } else if (made == n.Caption) {
      name = n.Caption;
    } else {
      if (base::charCount(n.Caption) > kHostNameMax)
        h.why.push_back("caption longer than 128 characters: host name cut");
      if (made != base::trimAsciiSpace(base::cutChars(n.Caption, kHostNameMax)))
        h.why.push_back("caption has characters a host name cannot hold: replaced with '_'");
      else if (base::charCount(n.Caption) <= kHostNameMax)
        h.why.push_back("spaces at the ends of the caption dropped from the host name");
      name = keep(std::move(made));
    }
    if (!hostNames.take(name)) {
      const bool reserved = reservedName(name);
      const std::string suffix = "_" + id;
      std::string candidate =
          std::string(base::cutChars(name, kHostNameMax - suffix.size())) + suffix;
      for (int k = 2; hostNames.has(candidate); ++k) {
        const std::string more = suffix + "_" + std::to_string(k);
        candidate = std::string(base::cutChars(name, kHostNameMax - more.size())) + more;
      }
      why(h,
          "host name " + noteQuote(name) +
              (reserved ? " is a stock template's or host's name" : " taken by an earlier node") +
              ": " + noteQuote(candidate));
      name = keep(std::move(candidate));
      hostNames.add(name);
    }
    h.host = name;

    std::string_view caption = base::trimAsciiSpace(valid(n.Caption));
    if (const unsigned changes = unsafeParts(caption, Field::Plain); changes != 0) {
      caption = keep(safeText(caption, Field::Plain));
      why(h, changeNote("visible name", changes));
    }
    std::string_view visible = caption.empty() ? h.host : base::cutChars(caption, kHostNameMax);
    if (visible.size() < caption.size()) h.why.push_back("visible name cut to 128 characters");
    if (!visibleNames.take(visible)) {
      std::string suffix = " (" + id + ")";
      std::string candidate =
          std::string(base::cutChars(visible, kHostNameMax - suffix.size())) + suffix;
      for (int k = 2; visibleNames.has(candidate); ++k) {
        suffix = " (" + id + ", " + std::to_string(k) + ")";
        candidate = std::string(base::cutChars(visible, kHostNameMax - suffix.size())) + suffix;
      }
      why(h, "visible name taken: " + noteQuote(candidate));
      visible = keep(std::move(candidate));
      visibleNames.add(visible);
    }
    h.visible = visible;
    h.renamed = h.host != n.Caption || h.visible != n.Caption;
  }

  // The interface's address; false when the node has none Zabbix takes. A
  // DNS name the version refuses is dropped (the IP address still serves);
  // an IPv6 address Zabbix refuses in its short form is written in full.
  bool address(HostPlan& h, const Node& n) {
    std::string_view ip = base::trimAsciiSpace(n.IPAddress);
    std::string_view dns = base::trimAsciiSpace(n.DNS);
    auto version = [&] { return "Zabbix " + std::string(versionText(o.version)); };
    const std::string_view dnsFault =
        dns.empty() ? std::string_view() : dnsNameFault(dns, o.version);
    const bool dnsOk = !dns.empty() && dnsFault.empty();
    if (ipv4(ip) || ipv6(ip)) {
      h.ip = ip;
      h.useIp = true;
      if (ipv6(ip) && !zabbixIpv6(ip)) {
        h.ip = keep(fullIpv6(ip));
        why(h, "IPv6 address " + noteQuote(ip) + " written as " + noteQuote(h.ip) + ": " +
                   version() + " refuses \"::\" for a single group at an end");
      }
      if (dnsOk) {
        h.dns = dns;
      } else if (!dns.empty()) {
        why(h, "DNS name " + noteQuote(dns) + " not taken by " + version() + " (" +
                   std::string(dnsFault) + "): left empty, the IP address serves");
      }
      return true;
    }
    if (dnsOk || (!ip.empty() && dnsName(ip, o.version))) {
      h.dns = dnsOk ? dns : ip;
      h.useIp = false;
      if (!ip.empty() && dnsOk) why(h, "address " + noteQuote(ip) + " is no IP address: by DNS");
      if (!dnsOk && !dns.empty())
        why(h, "DNS name " + noteQuote(dns) + " not taken by " + version() + " (" +
                   std::string(dnsFault) + "): by the address field's name");
      return true;
    }
    if (ip.empty() && dns.empty()) {
      h.why.push_back("no IP address or DNS name: left out");
    } else if (ip.empty()) {
      why(h, "DNS name " + noteQuote(dns) + " not taken by " + version() + " (" +
                 std::string(dnsFault) + ") and no IP address: left out");
    } else {
      why(h, "neither the address " + noteQuote(ip) + " nor the DNS name " + noteQuote(dns) +
                 " is one " + version() + " takes" +
                 (dns.empty() ? std::string() : " (" + std::string(dnsFault) + ")") + ": left out");
    }
    return false;
  }

  // "ICMP Ping" beside a stock template that polls icmpping itself: a
  // version that refuses two templates with one item key gets it once.
  void dropDoublePing(HostPlan& h, const Rule& r) {
    if (!versionRow(o.version).uniqueInheritedKeys) return;
    auto ping = std::find_if(h.templates.begin(), h.templates.end(), [](std::string_view t) {
      return base::asciiEqualFold(t, kPingTemplate);
    });
    if (ping == h.templates.end()) return;
    auto own = std::find_if(h.templates.begin(), h.templates.end(),
                            [&](std::string_view t) { return pingsItself(t, o.version); });
    if (own == h.templates.end()) return;
    why(h, std::string(kPingTemplate) + " of the rule file's line " + std::to_string(r.line) +
               " not linked: " + std::string(*own) + " pings itself, and Zabbix " +
               std::string(versionText(o.version)) + " refuses two templates with one item key");
    h.templates.erase(ping);
  }

  void templates(HostPlan& h, const Node& n, PollMethod poll) {
    const NodeSignals s{base::trimAsciiSpace(n.SysObjectID), n.Vendor, n.MachineType,
                        base::trimAsciiSpace(n.ObjectSubType)};
    for (const Rule& r : o.rules) {
      if (r.iface == h.iface && matches(r, s)) {
        // Each template once: Zabbix refuses a host that lists one twice.
        for (const auto& t : r.templates) {
          if (std::none_of(h.templates.begin(), h.templates.end(),
                           [&](std::string_view x) { return base::asciiEqualFold(x, t); }))
            h.templates.push_back(keep(t));
        }
        why(h, "templates from the rule file's line " + std::to_string(r.line));
        dropDoublePing(h, r);
        return;
      }
    }
    if (poll == PollMethod::Icmp) {
      h.templates = {kPingTemplate};
      return;
    }
    if (h.iface == InterfaceKind::Agent && !o.agents) {
      // Orion polled it without a Zabbix agent: an agent template would
      // report it unavailable from the first minute.
      const Family* f = findFamily(s, h.iface);
      h.agentTemplate = f != nullptr ? templateOf(*f, o.version) : std::string_view();
      h.awaitsAgent = true;
      h.fallback = h.agentTemplate.empty();  // no family matched: on the ping fallback
      h.templates = {kPingTemplate};
      ++awaitingAgent;
      why(h, std::string(poll == PollMethod::Wmi ? "polled by WMI" : "polled by the Orion agent") +
                 " in Orion: ICMP Ping only until a Zabbix agent is deployed on it; then link " +
                 (h.agentTemplate.empty() ? std::string("Windows by Zabbix agent or Linux by "
                                                        "Zabbix agent")
                                          : std::string(h.agentTemplate)) +
                 " (or run analyze with --zabbix-agents)");
      return;
    }
    const Family* f = findFamily(s, h.iface);
    if (f != nullptr && f->name == std::string_view("VMware")) ++vmwareHosts;
    if (f != nullptr && !templateOf(*f, o.version).empty()) {
      h.templates = {templateOf(*f, o.version)};
      if (addsPing(*f, o.version)) h.templates.push_back(kPingTemplate);
      return;
    }
    h.fallback = true;
    if (h.iface == InterfaceKind::Agent) {
      // An agent node of a system the document does not tell.
      ++agentUnknown;
      h.templates = {kPingTemplate};
      h.why.push_back(
          "agent node of an unknown system: pinged only; link Windows by Zabbix agent or Linux by "
          "Zabbix agent");
      return;
    }
    h.templates = {std::binary_search(nodesWithInterfaces.begin(), nodesWithInterfaces.end(), n.ID)
                       ? kNetworkFallback
                       : kGenericFallback};
    if (f != nullptr) {
      why(h, std::string(f->name) + ": no stock template in Zabbix " +
                 std::string(versionText(o.version)) + ", on " + std::string(h.templates.front()) +
                 "; instead: " + std::string(f->instead));
    } else if (std::string_view en = enterpriseOf(s.sysObjectID); !en.empty()) {
      why(h, "SNMP enterprise " + std::string(en) + " (sysObjectID " + std::string(s.sysObjectID) +
                 ") has no template family: on " + std::string(h.templates.front()));
    } else {
      why(h, "no template family matched: on " + std::string(h.templates.front()));
    }
  }

  // An ESXi host is discovered by the VMware template of its vCenter, under
  // the names vCenter gives it: left out when the estate holds a vCenter
  // (true), else made a host and tagged for the choice.
  bool esxi(HostPlan& h, const Node& n) {
    const NodeSignals s{base::trimAsciiSpace(n.SysObjectID), n.Vendor, n.MachineType,
                        base::trimAsciiSpace(n.ObjectSubType)};
    if (vmwareRole(s) != VMwareRole::Esxi) return false;
    h.esxi = true;
    if (vcenter == SIZE_MAX) {
      ++esxiTagged;
      h.why.push_back(
          "ESXi host, and the estate holds no vCenter: a host of its own, tagged "
          "orion.vmware=esxi; delete it once its vCenter's VMware template discovers it");
      return false;
    }
    ++esxiLeftOut;
    const Node& vc = (*e.Nodes)[vcenter];
    why(h, "ESXi host: left out, the VMware template on the estate's vCenter (" +
               noteQuote(vc.Caption) + ", node " + std::to_string(vc.ID) + ") discovers it");
    h.status = HostStatus::LeftOut;
    return true;
  }

  // One node: poll method, the ESXi rule, address, names, templates, host
  // groups, NCM record, and what its texts change.
  void node(size_t i) {
    const Node& n = (*e.Nodes)[i];
    HostPlan& h = plan.nodes.emplace_back();
    h.node = i;
    const PollMethod poll = pollOf(h, n);
    h.iface = poll == PollMethod::Snmp ? InterfaceKind::Snmp : InterfaceKind::Agent;
    if (esxi(h, n)) return;
    if (!address(h, n)) {
      h.status = HostStatus::LeftOut;
      return;
    }
    names(h, n);
    plan.hosts.push_back(plan.nodes.size() - 1);
    if (poll == PollMethod::Wmi) {
      ++wmiHosts;
      if (o.agents) h.why.push_back("polled by WMI in Orion: needs a Zabbix agent on the host");
    } else if (poll == PollMethod::Icmp) {
      h.why.push_back("polled by ICMP only: the agent interface only holds the address");
    }
    if (n.Status == estate::kNodeStatusUnmanaged || n.InMaintenance) {
      h.status = HostStatus::Disabled;
      h.why.push_back(n.Status == estate::kNodeStatusUnmanaged
                          ? "unmanaged in Orion: disabled"
                          : "in maintenance in Orion: disabled");
    }
    if (h.iface == InterfaceKind::Snmp) ++snmpHosts;

    templates(h, n, poll);

    if (n.GroupIDs) {
      for (int64_t g : *n.GroupIDs) {
        auto [at, fresh] = groupOfID.try_emplace(g, SIZE_MAX);
        if (fresh) {
          const std::string& p = paths.path(g);
          if (!p.empty()) at->second = group(p);
        }
        const size_t gi = at->second;
        if (gi == SIZE_MAX) continue;
        if (std::find(h.groups.begin(), h.groups.end(), gi) == h.groups.end())
          h.groups.push_back(gi);
      }
    }
    if (h.groups.empty()) {
      if (ungrouped == SIZE_MAX) ungrouped = group(std::string(kUngrouped));
      h.groups.push_back(ungrouped);
    }

    auto inv = std::lower_bound(inventory.begin(), inventory.end(), n.ID,
                                [](const auto& a, int64_t id) { return a.first < id; });
    const estate::Inventory* ncm =
        inv == inventory.end() || inv->first != n.ID ? nullptr : inv->second;
    h.ncm = ncm;
    if (const unsigned changes = descriptionChanges(n); changes != 0)
      why(h, changeNote("description", changes));
    hostTexts(n, ncm, scratch);
    for (auto& w : scratch.why) why(h, std::move(w));
  }

  // Step 5: each generated template linked to the hosts of its nodes that
  // have an SNMP interface.
  void linkPollers() {
    for (size_t t = 0; t < plan.pollers.size(); ++t) {
      const auto& p = (*e.CustomPollers)[plan.pollers[t].poller];
      // What safeText changed in the template's texts, said on every host
      // it is linked to.
      const unsigned changes =
          unsafeParts(p.Name, Field::Macros) | unsafeParts(p.ID, Field::Macros) |
          unsafeParts(base::cutChars(base::trimAsciiSpace(p.Unit), kUnitsMax), Field::Macros);
      const std::string_view note =
          changes == 0 ? std::string_view()
                       : keep(changeNote("custom poller " + noteQuote(plan.pollers[t].itemName) +
                                             " (item name, units, template description)",
                                         changes));
      for (int64_t id : *p.AssignedNodeIDs) {
        auto it = hostOf.find(id);
        if (it == hostOf.end() || it->second == SIZE_MAX) continue;
        HostPlan& h = plan.nodes[it->second];
        if (h.status == HostStatus::LeftOut) continue;
        if (std::find(h.pollers.begin(), h.pollers.end(), t) != h.pollers.end()) continue;
        if (h.iface != InterfaceKind::Snmp) {
          why(h,
              "custom poller " + noteQuote(p.Name) + " not linked: the host has no SNMP interface");
          continue;
        }
        h.pollers.push_back(t);
        ++plan.pollers[t].hosts;
        if (!note.empty()) h.why.push_back(note);
      }
    }
  }

  // Step 6: with the document's monitoring facts, each host's macros: the
  // node's threshold overrides and its interface and file system discoveries
  // limited to what Orion monitored (zabbix/host_macros.hpp).
  void monitoring() {
    if (!e.Monitoring) return;
    plan.macroCounts.facts = true;
    auto byNode = [](const auto* a, const auto* b) { return a->NodeID < b->NodeID; };
    std::vector<const estate::Interface*> interfaces;
    if (e.Interfaces) {
      interfaces.reserve(e.Interfaces->size());
      for (const auto& i : *e.Interfaces) interfaces.push_back(&i);
      // A document lists them by node, as Orion does: then nothing to sort.
      if (!std::is_sorted(interfaces.begin(), interfaces.end(), byNode))
        std::stable_sort(interfaces.begin(), interfaces.end(), byNode);
    }
    std::vector<const estate::Volume*> volumes;
    std::unordered_map<int64_t, const estate::Volume*> volumeOf;
    if (e.Volumes) {
      volumes.reserve(e.Volumes->size());
      for (const auto& v : *e.Volumes) {
        volumes.push_back(&v);
        volumeOf.try_emplace(v.ID, &v);
      }
      if (!std::is_sorted(volumes.begin(), volumes.end(), byNode))
        std::stable_sort(volumes.begin(), volumes.end(), byNode);
    }
    // The per-object overrides, by the node they concern.
    using Owned = std::pair<int64_t, const estate::Threshold*>;
    std::vector<Owned> nodeThresholds, volumeThresholds;
    std::unordered_map<int64_t, int64_t> interfaceNode;  // interface ID to node ID
    if (e.Monitoring->Thresholds) {
      for (const auto& t : *e.Monitoring->Thresholds) {
        if (t.ThresholdType != 1) continue;
        if (t.EntityType == "Orion.Volumes") {
          auto v = volumeOf.find(t.InstanceID);
          if (v != volumeOf.end()) volumeThresholds.emplace_back(v->second->NodeID, &t);
        } else if (t.EntityType == "Orion.Nodes") {
          nodeThresholds.emplace_back(t.InstanceID, &t);
        } else if (t.EntityType == "Orion.NPM.Interfaces") {
          // No stock template has a macro for an interface's own threshold:
          // listed on its node.
          if (interfaceNode.empty())
            for (const auto* i : interfaces) interfaceNode.try_emplace(i->ID, i->NodeID);
          auto i = interfaceNode.find(t.InstanceID);
          if (i != interfaceNode.end()) nodeThresholds.emplace_back(i->second, &t);
        }
      }
    }
    auto byFirst = [](const Owned& a, const Owned& b) { return a.first < b.first; };
    std::stable_sort(nodeThresholds.begin(), nodeThresholds.end(), byFirst);
    std::stable_sort(volumeThresholds.begin(), volumeThresholds.end(), byFirst);

    auto range = [](const auto& list, int64_t id, auto key) {
      return std::equal_range(list.begin(), list.end(), id,
                              [&](const auto& a, const auto& b) { return key(a) < key(b); });
    };
    NodeFacts facts;
    for (size_t k : plan.hosts) {
      HostPlan& h = plan.nodes[k];
      const int64_t id = (*e.Nodes)[h.node].ID;
      facts = {};
      struct ById {
        int64_t operator()(int64_t x) const { return x; }
        int64_t operator()(const estate::Interface* i) const { return i->NodeID; }
        int64_t operator()(const estate::Volume* v) const { return v->NodeID; }
        int64_t operator()(const Owned& o) const { return o.first; }
      };
      auto [t0, t1] = range(nodeThresholds, id, ById{});
      for (auto t = t0; t != t1; ++t) facts.thresholds.push_back(t->second);
      auto [v0, v1] = range(volumeThresholds, id, ById{});
      for (auto t = v0; t != v1; ++t)
        facts.volumeThresholds.emplace_back(volumeOf.at(t->second->InstanceID), t->second);
      auto [i0, i1] = range(interfaces, id, ById{});
      facts.interfaces.assign(i0, i1);
      auto [w0, w1] = range(volumes, id, ById{});
      facts.volumes.assign(w0, w1);
      HostMacrosMade made = hostMacros(facts, h.templates, o.version);
      // Added to what an earlier step may have put there.
      for (HostMacro& m : made.macros) h.macros.push_back(std::move(m));
      if (!made.set.empty()) why(h, std::move(made.set));
      for (auto& note : made.notCarried) {
        why(h, std::move(note));
        h.notCarried.push_back(h.why.back());
      }
      if (made.thresholds) ++plan.macroCounts.thresholdHosts;
      if (made.interfaceFilter) ++plan.macroCounts.interfaceFilterHosts;
      if (made.fsFilter) ++plan.macroCounts.fsFilterHosts;
      if (!h.notCarried.empty()) ++plan.macroCounts.notCarriedHosts;
    }
  }

  // After the alerts are placed: an alert's macro that the host's own list
  // sets (the node's own Orion threshold) is left out, and the host's row says
  // so; a host holds each macro once, or Zabbix refuses the file.
  void alertMacrosOnce() {
    std::erase_if(plan.alerts.macros, [&](const AlertMacro& m) {
      HostPlan& h = plan.nodes[m.node];
      auto own = std::find_if(h.macros.begin(), h.macros.end(),
                              [&](const HostMacro& x) { return x.macro == m.macro; });
      if (own == h.macros.end()) return false;
      const estate::Alert& a = (*e.AlertDefinitions)[plan.alerts.alerts[m.alert].definition];
      why(h, "alert " + std::to_string(a.ID) + " would set " + m.macro + " to " + m.value +
                 ": the node's own Orion threshold " + own->value + " is kept");
      return true;
    });
  }

  // Step 7: the macros to set and the work left, with the hosts each concerns.
  void notes() {
    if (snmpHosts > 0 && !polling.notes(plan.macros))
      plan.macros.push_back(
          {std::string(kCommunityMacro),
           "the community of every SNMP interface (Orion's are not in the document): set it "
           "globally (Administration, Macros) or per host; nodes Orion polled with SNMPv3 need "
           "their interface set to version 3 ({$SNMPV3_SECURITYNAME}, {$SNMPV3_AUTHPASSPHRASE}, "
           "{$SNMPV3_PRIVPASSPHRASE})",
           snmpHosts});
    if (vmwareHosts > 0)
      plan.macros.push_back({"{$VMWARE.URL}, {$VMWARE.USERNAME}, {$VMWARE.PASSWORD}",
                             "on the host for the vCenter that carries the VMware template "
                             "(VMware nodes are on a fallback template)",
                             vmwareHosts});
    if (wmiHosts > 0)
      plan.macros.push_back({"(no macro)",
                             "nodes Orion polled by WMI: install a Zabbix agent; Zabbix needs no "
                             "WMI credentials",
                             wmiHosts});
    if (awaitingAgent > 0)
      plan.macros.push_back({"(no macro)",
                             "WMI and agent nodes on ICMP Ping only: deploy a Zabbix agent on "
                             "each, then link the template its mapping.csv row names (or draft "
                             "them with analyze --zabbix-agents)",
                             awaitingAgent});
    if (agentUnknown > 0)
      plan.macros.push_back({"(no macro)",
                             "agent nodes of an unknown system: link Windows by Zabbix agent or "
                             "Linux by Zabbix agent by hand",
                             agentUnknown});
  }
};

}  // namespace

std::string pollerDigest(std::string_view oid, std::string_view valueType, std::string_view units,
                         bool perSecond, bool table, std::string_view multiplier,
                         std::string_view more) {
  // A scalar without multiplier hashes the text it always did: its template
  // keeps its name and uuid.
  std::string polled = "oid " + std::string(oid) + "\nvalue type " + std::string(valueType) +
                       "\nunits " + std::string(units) + "\nper second " +
                       (perSecond ? "yes" : "no");
  if (table) polled += "\nform table";
  if (!multiplier.empty()) polled += "\nmultiplier " + std::string(multiplier);
  polled += more;
  return hex8(polled);
}

std::string_view statusText(HostStatus s) {
  switch (s) {
    case HostStatus::Enabled:
      return "enabled";
    case HostStatus::Disabled:
      return "disabled";
    case HostStatus::LeftOut:
      return "left out";
  }
  // Reached only for a value outside the enum.
  return "";
}

base::Result<Plan> makePlan(const Estate& e, const PlanOptions& o) {
  bool tokens = false;
  if (e.Nodes) {
    for (const Node& n : *e.Nodes) {
      if (estate::isRedactedToken(n.Caption) || estate::isRedactedToken(n.IPAddress) ||
          estate::isRedactedToken(n.DNS)) {
        tokens = true;
        break;
      }
    }
  }
  if (e.Source.Redacted || tokens)
    return base::fail(
        "the estate is redacted: its keyed tokens are neither host names nor addresses; run "
        "analyze --zabbix on the unredacted document");
  Planner p(e, o);
  p.plan.version = o.version;
  p.index();
  p.pollers();
  p.assignments();
  p.nodes();
  p.linkPollers();
  p.monitoring();
  p.notes();
  p.polling.finish();
  p.plan.alerts = placeAlerts(e, p.plan, o.actionsEnabled);
  p.alertMacrosOnce();
  return std::move(p.plan);
}

}  // namespace zabbix
