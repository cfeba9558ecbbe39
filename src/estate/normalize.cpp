/*
 * Turns a raw SWIS row into a NormalRow whose keys fit the field tables. Normalizer::normalize
 * stores every column under its snake key, copies the identifier to "id", and then runs the copy
 * steps and derived values of the entity's kind. That order matters, because the copies look up
 * keys stored by the first step. Nothing is duplicated as text: keys point into the normaliser's
 * cache or at literals, and values into the parsed response or the derived document, so a row must
 * not outlive either.
 */
#include "estate/normalize.hpp"

#include <algorithm>

namespace estate {
namespace {

bool lowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool upper(char c) {
  return c >= 'A' && c <= 'Z';
}

// Replaces every non-overlapping occurrence of `from`, scanning left to right.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Resumes after the inserted text, so a replacement is never searched again.
    pos += to.size();
  }
}

// The match is exact. Any other entity, Orion.NodesCustomProperties for one, gets Other: snake
// keys and "id", but no copies or derived values.
Normalizer::Kind kindOf(std::string_view entity) {
  using K = Normalizer::Kind;
  if (entity == "IPAM.Subnet") return K::Subnet;
  if (entity == "Orion.Nodes") return K::Nodes;
  if (entity == "Orion.Volumes") return K::Volumes;
  if (entity == "Orion.NPM.Interfaces") return K::Interfaces;
  if (entity == "Orion.NPM.CustomPollers") return K::Pollers;
  if (entity == "Orion.AlertConfigurations") return K::Alerts;
  return K::Other;
}

// The raw row's value of a column by its exact name (the last one, should the
// row name a column twice), or nullopt.
std::optional<json::Value> rawColumn(json::Value raw, std::string_view column) {
  simdjson::dom::object obj;
  // A null row is no object and so has no columns.
  if (raw.get_object().get(obj) != simdjson::SUCCESS) return std::nullopt;
  std::optional<json::Value> found;
  for (auto member : obj) {
    if (member.key == column) found = member.value;
  }
  return found;
}

// A column decoded as text: absent when missing or not a string; null is "".
std::optional<std::string_view> textColumn(json::Value raw, std::string_view column) {
  auto v = rawColumn(raw, column);
  if (!v) return std::nullopt;
  if (v->is_null()) return std::string_view();
  std::string_view s;
  if (v->get_string().get(s) != simdjson::SUCCESS) return std::nullopt;
  return s;
}

// A column decoded as a 64-bit integer literal: absent when missing, not a
// number, or not an integer in range; null is 0.
std::optional<int64_t> intColumn(json::Value raw, std::string_view column) {
  auto v = rawColumn(raw, column);
  if (!v) return std::nullopt;
  int64_t n = 0;
  if (!json::decode(*v, n)) return std::nullopt;
  return n;
}

}  // namespace

std::string snake(std::string_view key) {
  // The general steps would turn "CIDR" into "CIdR" and then "cid_r".
  if (key == "CIDR") return "cidr";
  // Would otherwise come out as "object_sub_type", which the Node table does not have.
  if (key == "ObjectSubType") return "object_subtype";
  std::string s(key);
  // Acronyms are folded to one capital so that the word after them gets its own underscore:
  // "OSVersion" becomes "OsVersion", then "os_version"; unfolded it would end as "osversion".
  replaceAll(s, "ID", "Id");
  replaceAll(s, "IP", "Ip");
  replaceAll(s, "DNS", "Dns");
  replaceAll(s, "MAC", "Mac");
  replaceAll(s, "OS", "Os");
  // An upper-case letter never starts a match of lower-or-digit then upper, so
  // the non-overlapping matches are exactly all such adjacent pairs.
  std::string out;
  out.reserve(s.size() + 4);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    out.push_back(upper(c) ? char(c - 'A' + 'a') : c);
    if (lowerOrDigit(c) && i + 1 < s.size() && upper(s[i + 1])) out.push_back('_');
  }
  return out;
}

// The pointer leads into `members`, so it is good only until a member is added or the row is
// refilled.
const json::Value* NormalRow::find(std::string_view key) const {
  for (const auto& m : members) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

void NormalRow::set(std::string_view key, json::Value value) {
  for (auto& m : members) {
    // Equal addresses settle the common case of a cached key without comparing text. This relies
    // on every stored key being a whole string, never a prefix of another.
    if (m.key.data() == key.data() || m.key == key) {
      m.value = value;
      return;
    }
  }
  members.push_back({key, value});
}

Normalizer::Normalizer(std::string_view entity, std::string_view id)
    : kind_(kindOf(entity)), idKey_(snake(id)) {}

// hint_ guesses that columns arrive in the same order in each row. After a hit it moves to the
// next entry, and past the end it wraps to 0 for the next row; a wrong guess falls back to a full
// scan, which resets it.
std::string_view Normalizer::key(std::string_view column) {
  if (!cache_.empty()) {
    if (hint_ >= cache_.size()) hint_ = 0;
    if (cache_[hint_]->column == column) return cache_[hint_++]->key;
    for (size_t i = 0; i < cache_.size(); ++i) {
      if (cache_[i]->column == column) {
        hint_ = i + 1;
        return cache_[i]->key;
      }
    }
  }
  // Each entry has its own allocation, so growing the vector moves pointers and not the strings
  // that rows view.
  cache_.push_back(std::make_unique<Cached>(Cached{std::string(column), snake(column)}));
  hint_ = cache_.size();
  return cache_.back()->key;
}

void Normalizer::copy(NormalRow& row, std::string_view column, std::string_view target) {
  // `set` takes the value by copy, so it may grow the vector that `v` points into.
  if (const json::Value* v = row.find(key(column))) row.set(target, *v);
}

void Normalizer::normalize(json::Value raw, NormalRow& out) {
  out.members.clear();
  simdjson::dom::object obj;
  if (raw.get_object().get(obj) == simdjson::SUCCESS) {
    // Later steps add at most five keys (an alert gets "id", "object_kind" and three lists), so
    // the vector need not grow again.
    out.members.reserve(obj.size() + 6);
    for (auto member : obj) out.set(key(member.key), member.value);
  }
  // The identifier stays under its own key as well: a volume row has both "volume_id" and "id".
  if (const json::Value* v = out.find(idKey_)) out.set("id", *v);
  switch (kind_) {
    case Kind::Subnet:
      copy(out, "FriendlyName", "name");
      copy(out, "Location", "site");
      subnetCIDR(raw, out);
      break;
    case Kind::Nodes:
      copy(out, "UnManaged", "in_maintenance");
      copy(out, "UnManageFrom", "unmanage_from");
      break;
    case Kind::Volumes:
      copy(out, "Caption", "name");
      copy(out, "Size", "size_bytes");
      copy(out, "VolumeSpaceUsed", "used_bytes");
      break;
    case Kind::Interfaces:
      copy(out, "Index", "if_index");
      copy(out, "Alias", "if_alias");
      copy(out, "TypeName", "if_type");
      copy(out, "Speed", "if_speed");
      break;
    case Kind::Pollers:
      copy(out, "UniqueName", "name");
      copy(out, "Format", "value_type");
      copy(out, "PollerType", "target_kind");
      break;
    case Kind::Alerts:
      copy(out, "ObjectType", "object_kind");
      alertLists(raw, out);
      break;
    case Kind::Other:
      break;
  }
}

// Replaces the numeric "cidr" with text: a CIDR of 24 gives the address followed by "/24". If
// either column is missing or has the wrong type, the value stored earlier stays.
void Normalizer::subnetCIDR(json::Value raw, NormalRow& row) {
  auto address = textColumn(raw, "Address");
  auto prefix = intColumn(raw, "CIDR");
  if (!address || !prefix) return;
  derivedText_.clear();
  derivedText_.append("{\"cidr\":");
  std::string cidr(*address);
  cidr.push_back('/');
  cidr.append(std::to_string(*prefix));
  json::appendString(derivedText_, cidr);
  derivedText_.push_back('}');
  // The parse below is told not to copy its input, so the buffer itself must have simdjson's
  // padding allocated behind the text.
  derivedText_.reserve(derivedText_.size() + simdjson::SIMDJSON_PADDING);
  json::Value doc;
  if (derived_.parse(derivedText_.data(), derivedText_.size(), false).get(doc) != simdjson::SUCCESS)
    return;
  json::Value cidrValue;
  if (doc["cidr"].get(cidrValue) == simdjson::SUCCESS) row.set("cidr", cidrValue);
}

// Wraps up to three texts as lists in one array, so a single parse serves them all. With only
// Trigger set to "x" the text is [["x"],null,null].
void Normalizer::alertLists(json::Value raw, NormalRow& row) {
  auto trigger = textColumn(raw, "Trigger");
  auto reset = textColumn(raw, "Reset");
  auto settings = textColumn(raw, "NotificationSettings");
  bool t = trigger && !trigger->empty(), r = reset && !reset->empty(),
       n = settings && !settings->empty();
  if (!t && !r && !n) return;
  derivedText_.clear();
  derivedText_.push_back('[');
  if (t) {
    derivedText_.push_back('[');
    json::appendString(derivedText_, *trigger);
    derivedText_.push_back(']');
  } else {
    derivedText_.append("null");
  }
  derivedText_.push_back(',');
  if (r) {
    derivedText_.push_back('[');
    json::appendString(derivedText_, *reset);
    derivedText_.push_back(']');
  } else {
    derivedText_.append("null");
  }
  derivedText_.push_back(',');
  if (n) {
    derivedText_.append("[{\"medium\":\"settings\",\"recipient\":");
    json::appendString(derivedText_, *settings);
    derivedText_.append("}]");
  } else {
    derivedText_.append("null");
  }
  derivedText_.push_back(']');
  derivedText_.reserve(derivedText_.size() + simdjson::SIMDJSON_PADDING);
  json::Value doc;
  if (derived_.parse(derivedText_.data(), derivedText_.size(), false).get(doc) != simdjson::SUCCESS)
    return;
  simdjson::dom::array lists;
  if (doc.get_array().get(lists) != simdjson::SUCCESS || lists.size() != 3) return;
  json::Value v[3];
  size_t i = 0;
  for (json::Value el : lists) v[i++] = el;
  // The null placeholders only keep the positions fixed; they are not stored, so an empty or
  // missing column adds no key.
  if (t) row.set("trigger_conditions", v[0]);
  if (r) row.set("reset_conditions", v[1]);
  if (n) row.set("notification_actions", v[2]);
}

std::vector<std::pair<std::string, std::string>> normalizeRow(std::string_view entity,
                                                              std::string_view id,
                                                              json::Value raw) {
  Normalizer n(entity, id);
  NormalRow row;
  n.normalize(raw, row);
  // Keys and values are copied to strings because the views end with the local normaliser.
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(row.members.size());
  for (const auto& m : row.members)
    out.emplace_back(std::string(m.key), simdjson::to_string(m.value));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace estate
