/*
 * Turns one JSON row into key and JSON text pairs under snake-case keys. normalizeRow picks the
 * entity's binding and walks the row; each member is sent to the keys that landings names, and put
 * settles by rank which text a contested key keeps. The derived values come last, because they are
 * built from raw texts gathered during that walk.
 */
#include "extract/normalize.hpp"

#include <algorithm>

#include <map>

#include "extract/bindings.hpp"
#include "extract/row_decoder.hpp"
#include "json/writer.hpp"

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
    // Going on behind the replacement keeps it from being searched again.
    pos += to.size();
  }
}

}  // namespace

// The first two names are fixed because the general path would give "cid_r" and "object_sub_type".
// Abbreviations are folded first so that a word after them is split off: "IPAddress" becomes
// "IpAddress", then "ip_address", where unfolded it would give "ipaddress".
std::string snake(std::string_view key) {
  if (key == "CIDR") return "cidr";
  if (key == "ObjectSubType") return "object_subtype";
  std::string s(key);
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

std::vector<Landing> landings(const Binding& b, std::string_view column) {
  std::vector<Landing> out;
  std::string key = snake(column);
  // A composite order ("A, B") matches no column: no "id" then.
  if (key == snake(b.id)) out.push_back({"id", kRankID});
  // A later copy gets a higher rank, so when two columns feed one key the later entry of `copies`
  // wins, whatever the order of the members.
  for (size_t i = 0; i < b.copies.size(); ++i) {
    if (key == snake(b.copies[i].column))
      out.push_back({std::string(b.copies[i].key), kRankCopy + int(i)});
  }
  // Placed in front but added last, since the comparisons above still need `key` before it is
  // moved.
  out.insert(out.begin(), Landing{std::move(key), kRankColumn});
  return out;
}

// The spans point at static arrays and stay valid. deriveTexts picks its captures by position, so
// the order here must match its indexes.
std::span<const std::string_view> derivedInputs(Derived d) {
  // In the order of SubnetInput and AlertInput.
  static constexpr std::string_view subnet[] = {"Address", "CIDR"};
  static constexpr std::string_view alert[] = {"Trigger", "Reset", "NotificationSettings"};
  switch (d) {
    case Derived::SubnetCIDR:
      return subnet;
    case Derived::AlertLists:
      return alert;
    case Derived::None:
      break;
  }
  return {};
}

namespace {

// A normalised row under construction: key to (rank, JSON text).
struct Normalised {
  Binding binding;
  std::map<std::string, std::pair<int, std::string>> keys;
  std::map<std::string, std::string> raw;  // by exact column name, for derived values
};

// A text of lower rank than the one held is dropped; an equal rank replaces it, so a repeated
// member leaves its last text.
void put(Normalised& n, const std::string& key, int rank, std::string text) {
  auto it = n.keys.find(key);
  if (it != n.keys.end() && it->second.first > rank) return;
  n.keys[key] = {rank, std::move(text)};
}

// `p` must be the Normalised that normalizeRow hands to the reader.
base::Status normaliseMember(json::Reader& r, std::string_view name, json::Value& v, void* p) {
  auto& n = *static_cast<Normalised*>(p);
  std::string column(name);
  std::string_view text;
  if (auto st = json::rawText(r, v, text); !st) return st;
  for (const Landing& l : landings(n.binding, column)) put(n, l.key, l.rank, std::string(text));
  n.raw[column] = std::string(text);
  return {};
}

struct Inputs {
  std::span<const std::string_view> names;
  std::vector<Capture> captures;
};

// The derived values, from the raw texts of their columns read again as the
// decoder reads them.
void deriveTexts(Normalised& n) {
  // A small object is rebuilt from just the input columns and parsed again. A column the row
  // lacked is left out, and its capture stays as constructed.
  Inputs in{derivedInputs(n.binding.derived), {}};
  if (in.names.empty()) return;
  in.captures.resize(in.names.size());
  std::string row = "{";
  for (auto column : in.names) {
    auto it = n.raw.find(std::string(column));
    if (it == n.raw.end()) continue;
    if (row.size() > 1) row.push_back(',');
    json::appendString(row, column);
    row.append(":").append(it->second);
  }
  row.push_back('}');
  // Reserved once the text is complete, so that the parser's padding lies behind the closing
  // brace.
  row.reserve(row.size() + json::kPadding);
  json::Parser parser;
  auto st = json::readText(
      parser, row, json::Strictness::Response,
      [](json::Reader& r, std::string_view name, json::Value& v, void* p) -> base::Status {
        auto& in = *static_cast<Inputs*>(p);
        for (size_t i = 0; i < in.names.size(); ++i) {
          if (in.names[i] == name) return readCapture(r, v, in.captures[i]);
        }
        return json::skip(r, v);
      },
      &in);
  // On failure the keys already gathered stand, without derived ones.
  if (!st) return;
  if (n.binding.derived == Derived::SubnetCIDR) {
    if (auto cidr = subnetCIDR(in.captures[0], in.captures[1])) {
      std::string text;
      json::appendString(text, *cidr);
      put(n, "cidr", kRankDerived, text);
    }
    // Subnets have two captures only; going on would index a third.
    return;
  }
  // The raw text is already JSON and is wrapped unchanged as a list of one: "a" with its quotes
  // becomes ["a"].
  const char* keys[] = {"trigger_conditions", "reset_conditions"};
  for (size_t i = 0; i < 2; ++i) {
    if (derivedText(in.captures[i]))
      put(n, keys[i], kRankDerived, "[" + n.raw[std::string(in.names[i])] + "]");
  }
  if (derivedText(in.captures[2])) {
    put(n, "notification_actions", kRankDerived,
        R"([{"medium":"settings","recipient":)" + n.raw[std::string(in.names[2])] + "}]");
  }
}

}  // namespace

// Names are compared exactly, letter case included; null when no binding has the entity.
const Binding* bindingFor(std::string_view entity) {
  for (const Binding* b : bindings::all()) {
    if (b->entity == entity) return b;
  }
  return nullptr;
}

std::vector<std::pair<std::string, std::string>> normalizeRow(std::string_view entity,
                                                              std::string_view id,
                                                              std::string_view row) {
  Normalised n;
  // An unknown entity keeps a default binding. The caller's `id` replaces the binding's own, so it
  // decides which column also lands under "id".
  if (const Binding* b = bindingFor(entity)) n.binding = *b;
  n.binding.entity = entity;
  n.binding.id = id;
  std::string text(row);
  text.reserve(text.size() + json::kPadding);
  json::Parser parser;
  // A row that fails to parse gives an empty result, even if some members were already taken.
  if (!json::readText(parser, text, json::Strictness::Response, normaliseMember, &n)) return {};
  deriveTexts(n);
  std::vector<std::pair<std::string, std::string>> out;
  // The map yields the pairs sorted by key, and the ranks are dropped.
  for (auto& [key, value] : n.keys) out.emplace_back(key, std::move(value.second));
  return out;
}

}  // namespace estate
