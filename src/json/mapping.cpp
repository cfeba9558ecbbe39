#include "json/mapping.hpp"

namespace json {
namespace {

base::Error err(std::string text) {
  return base::Error{std::move(text), nullptr, nullptr};
}

}  // namespace

bool asciiEqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view typeName(Value v) {
  switch (v.type()) {
    case simdjson::dom::element_type::ARRAY:
      return "array";
    case simdjson::dom::element_type::OBJECT:
      return "object";
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
      return "number";
    case simdjson::dom::element_type::STRING:
      return "string";
    case simdjson::dom::element_type::BOOL:
      return "bool";
    case simdjson::dom::element_type::NULL_VALUE:
      return "null";
  }
  return "value";
}

base::Error mismatch(Value v, std::string_view want) {
  return err("json: cannot unmarshal " + std::string(typeName(v)) + " into " + std::string(want));
}

Status decode(Value v, int64_t& out) {
  switch (v.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
      return {};
    case simdjson::dom::element_type::INT64:
      out = v.get_int64().value_unsafe();
      return {};
    case simdjson::dom::element_type::UINT64:
      return std::unexpected(err("json: cannot unmarshal number " +
                                 std::to_string(v.get_uint64().value_unsafe()) +
                                 " into integer: out of range"));
    case simdjson::dom::element_type::DOUBLE:
      return std::unexpected(
          err("json: cannot unmarshal number into integer: not an integer literal within the "
              "64-bit signed range"));
    default:
      return std::unexpected(mismatch(v, "integer"));
  }
}

Status decode(Value v, std::optional<int64_t>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  int64_t x = 0;
  auto st = decode(v, x);
  if (!st) return st;
  out = x;
  return {};
}

Status decode(Value v, double& out) {
  switch (v.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
      return {};
    case simdjson::dom::element_type::INT64:
      out = double(v.get_int64().value_unsafe());
      return {};
    case simdjson::dom::element_type::UINT64:
      out = double(v.get_uint64().value_unsafe());
      return {};
    case simdjson::dom::element_type::DOUBLE:
      out = v.get_double().value_unsafe();
      return {};
    default:
      return std::unexpected(mismatch(v, "number"));
  }
}

Status decode(Value v, bool& out) {
  if (v.is_null()) return {};
  bool b;
  if (v.get_bool().get(b) != simdjson::SUCCESS) return std::unexpected(mismatch(v, "bool"));
  out = b;
  return {};
}

Status decode(Value v, std::string& out) {
  if (v.is_null()) return {};
  std::string_view s;
  if (v.get_string().get(s) != simdjson::SUCCESS) return std::unexpected(mismatch(v, "string"));
  out.assign(s);
  return {};
}

Status decode(Value v, base::Time& out) {
  if (v.is_null()) return {};
  std::string_view s;
  if (v.get_string().get(s) != simdjson::SUCCESS) return std::unexpected(mismatch(v, "time"));
  auto t = base::parseRFC3339(s);
  if (!t) {
    std::string q;
    appendString(q, s);
    return std::unexpected(err("parsing time " + q + " as RFC 3339: invalid date-time"));
  }
  out = *t;
  return {};
}

Status decode(Value v, std::optional<std::map<std::string, std::string>>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  simdjson::dom::object obj;
  if (v.get_object().get(obj) != simdjson::SUCCESS) return std::unexpected(mismatch(v, "map"));
  if (!out) out.emplace();
  for (auto member : obj) {
    std::string value;
    if (!member.value.is_null()) {
      auto st = decode(member.value, value);
      if (!st) return st;
    }
    (*out)[std::string(member.key)] = std::move(value);
  }
  return {};
}

void encode(Writer& w, int64_t v) {
  w.integer(v);
}
void encode(Writer& w, double v) {
  w.number(v);
}
void encode(Writer& w, bool v) {
  w.boolean(v);
}
void encode(Writer& w, const std::string& v) {
  w.string(v);
}
void encode(Writer& w, const base::Time& v) {
  w.string(base::formatRFC3339(v));
}
void encode(Writer& w, const std::optional<int64_t>& v) {
  if (v) {
    w.integer(*v);
  } else {
    w.null();
  }
}
void encode(Writer& w, const std::optional<std::map<std::string, std::string>>& v) {
  if (!v) {
    w.null();
    return;
  }
  w.beginObject();
  for (const auto& [k, val] : *v) {  // std::map orders keys by byte value
    w.key(k);
    w.string(val);
  }
  w.endObject();
}

}  // namespace json
