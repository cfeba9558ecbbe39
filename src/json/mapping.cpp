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

namespace {

// True when the digits of an integer literal (sign removed) name a value beyond
// the 64-bit range the parser reads integers into: above 18446744073709551615,
// or, for a negative literal, beyond 9223372036854775808.
bool beyondIntegers(std::string_view digits, bool negative) {
  std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  return digits > limit;
}

// The text with ".0" after every integer literal that lies beyond the integer
// range, so that the parser reads it as a double (which it refuses to do for an
// integer literal); empty when there is none. Strings are skipped.
std::string widenBigIntegers(std::string_view text) {
  std::string out;
  size_t copied = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      ++i;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      ++i;
      continue;
    }
    bool negative = c == '-';
    if (negative) ++i;
    size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    bool integral = i == text.size() || (text[i] != '.' && text[i] != 'e' && text[i] != 'E');
    if (integral && i > digitsStart &&
        beyondIntegers(text.substr(digitsStart, i - digitsStart), negative)) {
      out.append(text.substr(copied, i - copied)).append(".0");
      copied = i;
    }
    while (i < text.size() &&
           (text[i] == '.' || text[i] == 'e' || text[i] == 'E' || text[i] == '+' ||
            text[i] == '-' || (text[i] >= '0' && text[i] <= '9'))) {
      ++i;
    }
  }
  if (copied == 0) return {};
  out.append(text.substr(copied));
  return out;
}

}  // namespace

base::Result<Value> parseOne(simdjson::dom::parser& parser, const std::string& text) {
  bool padded = text.capacity() >= text.size() + simdjson::SIMDJSON_PADDING;
  Value v;
  auto code = parser.parse(text.data(), text.size(), !padded).get(v);
  if (code == simdjson::NUMBER_ERROR) {
    // An integer literal too large for 64 bits is still a valid number; read it
    // as a double, which a number field accepts and an integer field refuses.
    std::string wide = widenBigIntegers(text);
    if (!wide.empty()) code = parser.parse(wide).get(v);
  }
  if (code != simdjson::SUCCESS) return std::unexpected(err(simdjson::error_message(code)));
  return v;
}

}  // namespace json
