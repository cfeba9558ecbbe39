// Nodes and their custom properties.
#include <unordered_map>

#include "estate/extract_steps.hpp"
#include "estate/property_text.hpp"
#include "estate/rows.hpp"

namespace estate {

// A name must start with an ASCII letter or underscore and go on with letters, digits or
// underscores, because it is pasted unquoted into a SELECT list. "Site_2" passes; "2nd", "Site
// Name" and the empty name do not.
bool safePropertyName(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name.substr(1)) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Fills r.e.Nodes, which readCustomProperties dereferences, so this step has to succeed first. On
// failure the list is left as it was.
base::Status readNodes(Run& r) {
  auto nodes = r.read<Node>(
      "Orion.Nodes", "NodeID",
      "NodeID, Caption, IPAddress, DNS, Vendor, MachineType, SysObjectID, ObjectSubType, "
      "Status, Location, UnManaged, UnManageFrom");
  if (!nodes) return base::failWrap("nodes", nodes.error());
  r.e.Nodes = std::move(*nodes);
  return {};
}

base::Status readCustomProperties(Run& r) {
  // Step 3: the names, each checked before any of them reaches a statement.
  std::vector<PropertyNameRow> rows;
  auto st = r.c.Query(
      r.ctx,
      "SELECT Name FROM Metadata.Property WHERE EntityName = 'Orion.NodesCustomProperties' AND "
      "IsNavigable = false AND IsInherited = false AND Name != 'NodeID'",
      nullptr, rows);
  if (!st) return base::failWrap("custom property metadata", st.error());
  std::vector<std::string> names;
  for (const auto& row : rows) {
    if (!safePropertyName(row.Name))
      return base::fail("unsafe custom property name returned by SWIS");
    names.push_back(row.Name);
  }
  // Without custom properties there is nothing to select, so no second query is sent.
  if (names.empty()) return {};

  // Step 4: the values, as text, per node.
  std::string columns = "NodeID";
  // keys[i] is the snake form of names[i]: a value is looked up in the row as "site_code" but
  // stored on the node under its original name, "SiteCode".
  std::vector<std::string> keys;
  for (const auto& n : names) {
    columns.append(", ").append(n);
    keys.push_back(snake(n));
  }
  std::unordered_map<int64_t, std::map<std::string, std::string>> byNode;
  // The rows are folded as they arrive, but a row error counts only once every
  // page has been read: a failed read is reported before a bad row.
  std::optional<base::Error> rowError;
  PageQuery q{"Orion.NodesCustomProperties", "NodeID", columns, std::nullopt};
  st = readPages(r.ctx, r.c, q, r.progress, nullptr, [&](const NormalRow& row) -> base::Status {
    // Returning success here keeps readPages going to the last page; only the first bad row is
    // remembered.
    if (rowError) return {};
    const json::Value* id = row.find("node_id");
    int64_t nodeID = 0;
    if (id == nullptr) {
      rowError = base::wrap("custom property node ID",
                            base::Error{"unexpected end of JSON input", nullptr, nullptr});
      return {};
    }
    if (auto d = json::decode(*id, nodeID); !d) {
      rowError = base::wrap("custom property node ID", d.error());
      return {};
    }
    std::map<std::string, std::string> props;
    for (size_t i = 0; i < names.size(); ++i) {
      const json::Value* v = row.find(keys[i]);
      // A requested column that is absent is an error, while one that is present but null is
      // merely left out of the node's map.
      if (v == nullptr) {
        rowError = base::Error{"unexpected end of JSON input", nullptr, nullptr};
        return {};
      }
      if (v->is_null()) continue;
      props[names[i]] = propertyText(*v);
    }
    byNode[nodeID] = std::move(props);
    return {};
  });
  if (!st) return base::failWrap("custom properties", st.error());
  if (rowError) return std::unexpected(*rowError);
  // Joins by node ID: a node without a row keeps its CustomProperties unchanged, and values for an
  // ID not in the list are dropped.
  for (auto& node : *r.e.Nodes) {
    auto it = byNode.find(node.ID);
    if (it != byNode.end()) node.CustomProperties = it->second;
  }
  return {};
}

}  // namespace estate
