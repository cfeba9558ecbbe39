// Nodes and their custom properties.
#include <unordered_map>

#include "checkpoint/checkpoint.hpp"
#include "extract/bindings.hpp"
#include "extract/extract_steps.hpp"
#include "extract/property_text.hpp"
#include "extract/rows.hpp"

namespace extract {

bool safePropertyName(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name.substr(1)) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

namespace {

// A name the server sent, for a message: in double quotes, printable ASCII as
// it is and every other byte as \xNN, at most 64 bytes of it.
std::string quotedName(std::string_view name) {
  constexpr size_t kShown = 64;
  std::string out = "\"";
  for (size_t i = 0; i < name.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(char(c));
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  out += name.size() > kShown ? "\"..." : "\"";
  return out;
}

// One custom property value as the row holds it.
struct PropertyValue {
  enum State { Missing, Null, Text, Refused } state = Missing;
  std::string text;
  base::FirstError refusal;  // of a value that could not be read (state Refused)
};

// One custom property row: the node ID and the value of each property name.
struct PropertyRow {
  bool hasID = false;
  int64_t nodeID = 0;
  std::optional<base::Error> idError;
  std::vector<PropertyValue> values;
};

// Where a column of a custom property row goes: the node ID, or the names whose
// snake-case key it lands under.
struct PropertyColumn {
  std::string column;
  bool nodeID = false;
  std::vector<size_t> names;
};

struct PropertyPage final : PageRows {
  std::vector<std::string> names;
  std::vector<std::string> keys;  // snake-case keys of the names
  std::vector<PropertyColumn> columns;
  std::vector<PropertyRow> records;
  PropertyRow* row = nullptr;

  // The node ID comes from the NodeID column and each value from the column of
  // its own name, so that a property called Id or NodeId keeps its value and
  // leaves the node ID alone. A column named neither way goes where its
  // snake-case key leads.
  const PropertyColumn& column(std::string_view name) {
    for (const auto& c : columns) {
      if (c.column == name) return c;
    }
    PropertyColumn c{std::string(name), name == bindings::kPropertyID, {}};
    for (size_t i = 0; i < names.size() && !c.nodeID; ++i) {
      if (names[i] == name) c.names.push_back(i);
    }
    if (!c.nodeID && c.names.empty()) {
      std::string key = snake(name);
      c.nodeID = key == "node_id";
      for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) c.names.push_back(i);
      }
    }
    columns.push_back(std::move(c));
    return columns.back();
  }

  // A row as it was decoded, to tell a page from the other pages.
  static std::string decoded(const PropertyRow& row) {
    std::string out = row.hasID ? std::to_string(row.nodeID) : std::string("-");
    for (const auto& v : row.values) {
      out.push_back(char('0' + int(v.state)));
      out.append(std::to_string(v.text.size())).push_back(':');
      out.append(v.text);
    }
    return out;
  }

  base::Status member(json::Reader& r, std::string_view name, json::Value& v) {
    auto& self = *this;
    const PropertyColumn& c = self.column(name);
    PropertyRow& row = *self.row;
    if (c.nodeID) {
      row.hasID = true;
      row.nodeID = 0;
      return json::decodeApart(r, row.idError, [&] { return json::decode(r, v, row.nodeID); });
    }
    if (c.names.empty()) return json::skip(r, v);
    json::Kind kind;
    if (auto st = json::kindOf(r, v, kind); !st) return st;
    PropertyValue value;
    if (kind == json::Kind::Null) {
      value.state = PropertyValue::Null;
      if (auto st = json::skip(r, v); !st) return st;
    } else {
      if (auto st = appendPropertyText(r, v, value.text, value.refusal); !st) return st;
      value.state = value.refusal.failed() ? PropertyValue::Refused : PropertyValue::Text;
    }
    for (size_t i : c.names) row.values[i] = value;
    return {};
  }

  void reset() override { records.clear(); }

  base::Status decode(json::Reader& r, json::Value& v) override {
    bool none = false;
    auto element = [this](json::Reader& r, json::Value& el) -> base::Status {
      records.emplace_back();
      row = &records.back();
      row->values.resize(keys.size());
      bool none = false;
      return json::walkObject(r, el, "map", base::bound<&PropertyPage::member>(*this), none);
    };
    return json::walkList(r, v, "list", nullptr, element, none);
  }

  size_t rows() const override { return records.size(); }

  uint64_t digest() const override {
    if (records.empty()) return pageDigest({}, {}, 0);
    return pageDigest(decoded(records.front()), decoded(records.back()), records.size());
  }

  std::optional<base::Error> rowError() const override { return std::nullopt; }
};

}  // namespace

base::Status readNodes(Run& r) {
  auto nodes = pages<estate::Node>(r.ctx, r.c, bindings::kNodes, r.progress);
  if (!nodes) return base::failWrap("nodes", nodes.error());
  r.e.Nodes = std::move(*nodes);
  return {};
}

base::Status readCustomProperties(Run& r) {
  // The names, each checked before any of them reaches a statement.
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
      return base::fail("unsafe custom property name returned by SWIS: " + quotedName(row.Name));
    names.push_back(row.Name);
  }
  if (names.empty()) return {};

  // The values, as text, per node.
  std::string columns(bindings::kPropertyID);
  PropertyPage page;
  for (const auto& n : names) {
    columns.append(", ").append(n);
    page.keys.push_back(snake(n));
  }
  page.names = names;
  Binding b{bindings::kPropertyEntity, bindings::kPropertyID, columns, std::nullopt, {}};
  std::unordered_map<int64_t, std::map<std::string, std::string>> byNode;
  // The rows are folded as they arrive, but a row error counts only once every
  // page has been read: a failed read is reported before a bad row.
  std::optional<base::Error> rowError;
  st = readPages(r.ctx, r.c, b, r.progress, page, [&]() -> base::Status {
    const bool clean = !rowError;
    for (auto& row : page.records) {
      if (rowError) break;
      if (!row.hasID) {
        rowError = base::wrap("custom property node ID",
                              base::Error::failed("unexpected end of JSON input"));
        break;
      }
      if (row.idError) {
        rowError = base::wrap("custom property node ID", *row.idError);
        break;
      }
      std::map<std::string, std::string> props;
      for (size_t i = 0; i < names.size() && !rowError; ++i) {
        auto& v = row.values[i];
        switch (v.state) {
          case PropertyValue::Missing:
            rowError = base::Error::failed("unexpected end of JSON input");
            break;
          case PropertyValue::Refused:
            rowError = v.refusal.error();
            break;
          case PropertyValue::Null:
            break;
          case PropertyValue::Text:
            props[names[i]] = std::move(v.text);
            break;
        }
      }
      if (rowError) break;
      byNode[row.nodeID] = std::move(props);
    }
    page.records.clear();
    // The page of the first row that cannot be used is not kept in the
    // checkpoint: once the server is mended, a run resuming it asks again.
    if (clean && rowError && r.progress.checkpoint) r.progress.checkpoint->drop();
    return {};
  });
  if (!st) return base::failWrap("custom properties", st.error());
  if (rowError) return std::unexpected(*rowError);
  // Each node gets its own copy; the last node of an ID takes the values over.
  std::unordered_map<int64_t, size_t> lastOfID;
  auto& nodes = *r.e.Nodes;
  for (size_t i = 0; i < nodes.size(); ++i) lastOfID[nodes[i].ID] = i;
  for (size_t i = 0; i < nodes.size(); ++i) {
    auto it = byNode.find(nodes[i].ID);
    if (it == byNode.end()) continue;
    if (lastOfID[nodes[i].ID] == i) {
      nodes[i].CustomProperties = std::move(it->second);
    } else {
      nodes[i].CustomProperties = it->second;
    }
  }
  return {};
}

}  // namespace extract
