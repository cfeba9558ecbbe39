// Row normalisation: SWIS column names become the document's snake-case keys,
// a few entity-specific columns are copied to the keys their records expect, and
// subnets and alert definitions get their derived values.
//
// A normalised row is a view: keys over the values of the parsed response. It
// is decoded straight into a record; nothing is re-encoded or re-parsed, except
// the small derived values of subnet and alert rows, which are built as JSON
// text and parsed once by a second parser.
#pragma once

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/mapping.hpp"

namespace estate {

// The document key of a SWIS column name: "NodeID" gives "node_id", "IPAddress"
// "ip_address", "VLAN" "vlan"; "CIDR" and "ObjectSubType" are fixed.
std::string snake(std::string_view key);

struct RowMember {
  std::string_view key;
  json::Value value;
};

// One normalised row: each key at most once, in the order first stored.
struct NormalRow {
  std::vector<RowMember> members;

  const json::Value* find(std::string_view key) const;
  // Stores `value` under `key`, replacing an earlier value of the same key.
  void set(std::string_view key, json::Value value);
};

// Normalises the rows of one entity. Holds what every row shares: the entity's
// copy steps, the snake form of the identifier column, a cache of the column
// names' snake forms, and the parser of the derived values. Keys in the rows it
// produces stay valid as long as the normaliser; values built for one row stay
// valid until the next row is normalised.
class Normalizer {
 public:
  Normalizer(std::string_view entity, std::string_view id);
  Normalizer(const Normalizer&) = delete;
  Normalizer& operator=(const Normalizer&) = delete;

  // Fills `out` from one raw row: an object, or null for a row without columns.
  void normalize(json::Value raw, NormalRow& out);

  // The snake form of a column name, cached.
  std::string_view key(std::string_view column);

  enum class Kind { Other, Subnet, Nodes, Volumes, Interfaces, Pollers, Alerts };

 private:
  struct Cached {
    std::string column;
    std::string key;
  };
  void copy(NormalRow& row, std::string_view column, std::string_view target);
  void subnetCIDR(json::Value raw, NormalRow& row);
  void alertLists(json::Value raw, NormalRow& row);

  Kind kind_;
  std::string idKey_;
  std::vector<std::unique_ptr<Cached>> cache_;  // stable addresses: rows point into them
  size_t hint_ = 0;
  std::string derivedText_;
  simdjson::dom::parser derived_;
};

// The normalised form of one raw row as key and value texts, in key order: the
// whole normalisation of one row, for tests and diagnostics.
std::vector<std::pair<std::string, std::string>> normalizeRow(std::string_view entity,
                                                              std::string_view id, json::Value raw);

}  // namespace estate
