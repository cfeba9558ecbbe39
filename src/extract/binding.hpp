// How the columns of a SWIS row reach the keys of the estate document: every
// column name becomes its snake-case key, the ordering column is copied to "id",
// a few entity-specific columns are copied to the keys their records expect, and
// subnets and alert definitions get values derived from their raw columns.
//
// The rows are decoded straight into records (row_decoder.hpp): each column
// goes to the field of the key it lands under.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace extract {

// The document key of a SWIS column name: "NodeID" gives "node_id", "IPAddress"
// "ip_address", "VLAN" "vlan"; "CIDR" and "ObjectSubType" are fixed.
std::string snake(std::string_view key);

// A column whose value is also stored under a second key.
struct Copy {
  std::string_view column;
  std::string_view key;
};

// Values computed from the raw columns of a row.
enum class Derived {
  None,
  // "cidr": the text "%s/%d" of the string column Address and the integer column CIDR.
  SubnetCIDR,
  // "trigger_conditions", "reset_conditions": a one-element list of the text of
  // Trigger and Reset; "notification_actions": one action of medium "settings"
  // carrying the text of NotificationSettings. Each only when its text is not empty.
  AlertLists,
};

// One SWIS entity as the extraction reads it: the parts of its statement, and
// how its columns reach the document's keys.
struct Binding {
  std::string_view entity;
  std::string_view id;       // ORDER BY; a single column's value is copied to "id"
  std::string_view columns;  // the SELECT list, verbatim
  std::optional<std::string_view> where;
  std::span<const Copy> copies;
  Derived derived = Derived::None;
};

// Ranks of the ways a value comes to stand under a key: a higher rank replaces a
// lower one whatever the column order, an equal rank the earlier value.
inline constexpr int kRankColumn = 1;
inline constexpr int kRankID = 2;
inline constexpr int kRankCopy = 3;  // plus the copy's position in the binding
inline constexpr int kRankDerived = 100;

// A key that a column's value is stored under, with its rank.
struct Landing {
  std::string key;
  int rank = 0;
};

// Every key the value of `column` is stored under, in the order of the steps.
std::vector<Landing> landings(const Binding& b, std::string_view column);

// The raw columns that derived values are computed from, by exact name, in the
// order of the inputs of their kind below.
std::span<const std::string_view> derivedInputs(Derived d);

// The inputs of each kind of derived value, by their position among derivedInputs().
enum class SubnetInput : size_t { Address, CIDR };
enum class AlertInput : size_t { Trigger, Reset, NotificationSettings };

}  // namespace extract
