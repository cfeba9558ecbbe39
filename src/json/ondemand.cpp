#include "json/ondemand.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <new>

#include "json/writer.hpp"

namespace json {
namespace {

using simdjson::ondemand::json_type;

base::Error err(std::string text) {
  return base::Error{std::move(text), nullptr, nullptr};
}

std::unexpected<base::Error> failCode(simdjson::error_code code) {
  // A value cut short, or followed by more than whitespace, is a fault in the
  // structure of the document, as the tree parser reports it.
  if (code == simdjson::INCOMPLETE_ARRAY_OR_OBJECT || code == simdjson::TRAILING_CONTENT)
    code = simdjson::TAPE_ERROR;
  return std::unexpected(parseError(code));
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The atom fault for a malformed true, false or null starting with `first`.
simdjson::error_code atomError(char first) {
  return first == 'f'   ? simdjson::F_ATOM_ERROR
         : first == 'n' ? simdjson::N_ATOM_ERROR
                        : simdjson::T_ATOM_ERROR;
}

std::string_view typeName(json_type t) {
  switch (t) {
    case json_type::array:
      return "array";
    case json_type::object:
      return "object";
    case json_type::number:
      return "number";
    case json_type::string:
      return "string";
    case json_type::boolean:
      return "bool";
    case json_type::null:
      return "null";
  }
  return "value";
}

// A value of another type than the field's: noted, then checked and dropped.
Status mismatch(Reader& r, OnDemandValue& v, json_type t, std::string_view want) {
  refuse(r, "json: cannot unmarshal " + std::string(typeName(t)) + " into " + std::string(want));
  return skip(r, v);
}

Status typeOf(OnDemandValue& v, json_type& t) {
  if (auto code = v.type().get(t)) return failCode(code);
  return {};
}

// Consumes a null; a word that merely starts like one is malformed.
Status readNull(OnDemandValue& v) {
  bool null = false;
  if (v.is_null().get(null) != simdjson::SUCCESS || !null) return failCode(simdjson::N_ATOM_ERROR);
  return {};
}

Status readBool(OnDemandValue& v, bool& out) {
  if (v.get_bool().get(out) == simdjson::SUCCESS) return {};
  std::string_view token = v.raw_json_token();
  return failCode(atomError(token.empty() ? 't' : token[0]));
}

// The value of a valid number of more than 19 digits, read exactly as the tree
// parser reads it; the On-Demand reader of this simdjson release can misread
// such a number (0.0100000000000000000000 as 0.00077...). False when it lies
// beyond the range of a double.
bool longNumber(std::string_view token, double& out) {
  size_t end = 0;
  int digits = 0;
  for (; end < token.size(); ++end) {
    char c = token[end];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c != '-' && c != '.') {
      break;
    }
  }
  if (digits <= 19) return true;
  while (end < token.size() && (token[end] == 'e' || token[end] == 'E' || token[end] == '+' ||
                                token[end] == '-' || (token[end] >= '0' && token[end] <= '9'))) {
    ++end;
  }
  out = simdjson::internal::from_chars(token.data(), token.data() + end);
  return std::isfinite(out);
}

// Reads a number as a double: any JSON number within the range of a double,
// including integer literals of any length.
Status readNumber(OnDemandValue& v, double& out) {
  std::string_view token = v.raw_json_token();
  double d;
  if (v.get_double().get(d) != simdjson::SUCCESS) {
    // The full number parser also takes an exponent of many digits (1e-400000...).
    simdjson::ondemand::number n;
    if (v.get_number().get(n) != simdjson::SUCCESS) return failCode(simdjson::NUMBER_ERROR);
    d = n.as_double();
  }
  if (!longNumber(token, d)) return failCode(simdjson::NUMBER_ERROR);
  out = d;
  return {};
}

// The closing quote of the text starting at `p` (just after its opening quote).
// The indexer has made sure that every text is closed.
const char* textEnd(const char* p, const char* end) {
  const char* q = p;
  for (;;) {
    q = static_cast<const char*>(std::memchr(q, '"', size_t(end - q)));
    if (q == nullptr) return end;
    const char* b = q;
    while (b > p && b[-1] == '\\') --b;
    if ((q - b) % 2 == 0) return q;
    ++q;
  }
}

// The unescaped text whose raw form starts at `raw`: a view into the document
// when it has no escapes, else into the reader's scratch buffer.
Status unescape(Reader& r, simdjson::ondemand::raw_json_string raw, std::string_view& out) {
  const char* p = raw.raw();
  const char* q = textEnd(p, r.end);
  if (std::memchr(p, '\\', size_t(q - p)) == nullptr) {
    out = std::string_view(p, size_t(q - p));
    return {};
  }
  r.scratch.resize(size_t(q - p) + simdjson::SIMDJSON_PADDING);
  auto* dst = reinterpret_cast<uint8_t*>(r.scratch.data());
  if (auto code = r.parser->unescape(raw, dst).get(out)) return failCode(code);
  return {};
}

Status readText(Reader& r, OnDemandValue& v, std::string_view& out) {
  simdjson::ondemand::raw_json_string raw;
  if (auto code = v.get_raw_json_string().get(raw)) return failCode(code);
  return unescape(r, raw, out);
}

void enter(Reader& r) {
  ++r.depth;
}

Status skipMembers(Reader& r, OnDemandObject& obj) {
  for (auto item : obj) {
    simdjson::ondemand::field member;
    if (auto code = std::move(item).get(member)) return failCode(code);
    std::string_view name;
    if (auto st = memberName(r, member, name); !st) return st;
    if (auto st = skip(r, member.value()); !st) return st;
  }
  leave(r);
  return {};
}

Status skipElements(Reader& r, simdjson::ondemand::array& arr) {
  for (auto item : arr) {
    OnDemandValue el;
    if (auto code = std::move(item).get(el)) return failCode(code);
    if (auto st = atElement(r, el); !st) return st;
    if (auto st = skip(r, el); !st) return st;
  }
  leave(r);
  return {};
}

// Checks the top-level value; `t` is its type and `members` takes the members of
// an object (null: the object is only checked).
Status walkDocument(Reader& r, simdjson::ondemand::document& doc, MembersFn members, void* out) {
  json_type t;
  if (auto code = doc.type().get(t)) return failCode(code);
  switch (t) {
    case json_type::object: {
      OnDemandObject obj;
      if (auto code = doc.get_object().get(obj)) return failCode(code);
      enter(r);
      auto st = members != nullptr ? members(r, obj, out) : skipMembers(r, obj);
      if (!st) return st;
      break;
    }
    case json_type::array: {
      simdjson::ondemand::array arr;
      if (auto code = doc.get_array().get(arr)) return failCode(code);
      enter(r);
      if (auto st = skipElements(r, arr); !st) return st;
      break;
    }
    case json_type::string: {
      simdjson::ondemand::raw_json_string raw;
      if (auto code = doc.get_raw_json_string().get(raw)) return failCode(code);
      std::string_view s;
      if (auto st = unescape(r, raw, s); !st) return st;
      break;
    }
    case json_type::number: {
      std::string_view token = doc.raw_json_token().value_unsafe();
      double d;
      if (auto code = doc.get_double().get(d)) {
        simdjson::ondemand::number n;
        if (code != simdjson::TRAILING_CONTENT) code = doc.get_number().get(n);
        if (code)
          return failCode(code == simdjson::TRAILING_CONTENT ? code : simdjson::NUMBER_ERROR);
      }
      if (!longNumber(token, d)) return failCode(simdjson::NUMBER_ERROR);
      break;
    }
    case json_type::boolean: {
      bool b;
      if (auto code = doc.get_bool().get(b)) {
        return failCode(code == simdjson::TRAILING_CONTENT
                            ? code
                            : atomError(doc.raw_json_token().value_unsafe()[0]));
      }
      break;
    }
    case json_type::null: {
      // Read by hand: the document is null when nothing but whitespace follows.
      const char* start = doc.raw_json_token().value_unsafe().data();
      std::string_view rest(start, size_t(r.end - start));
      while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
      if (rest == "null") return {};
      if (rest.starts_with("null") &&
          (isSpace(rest[4]) ||
           std::string_view("{}[],:\"").find(rest[4]) != std::string_view::npos)) {
        return failCode(simdjson::TAPE_ERROR);
      }
      return failCode(simdjson::N_ATOM_ERROR);
    }
  }
  // Nothing but whitespace may follow the value.
  const char* at = nullptr;
  if (doc.current_location().get(at) != simdjson::OUT_OF_BOUNDS)
    return failCode(simdjson::TRAILING_CONTENT);
  if (members != nullptr && t != json_type::object && t != json_type::null) {
    refuse(r, "json: cannot unmarshal " + std::string(typeName(t)) + " into object");
  }
  return {};
}

}  // namespace

base::Error parseError(simdjson::error_code code) {
  // Memory running out is no fault of the document: it goes the way of every
  // other failed allocation, for the command to report.
  if (code == simdjson::MEMALLOC) throw std::bad_alloc();
  return err(simdjson::error_message(code));
}

void refuse(Reader& r, std::string text) {
  if (r.refused) return;
  for (auto key = r.path.rbegin(); key != r.path.rend(); ++key)
    text.append(" (field ").append(*key).append(")");
  r.refused = err(std::move(text));
}

Status atElement(Reader& r, OnDemandValue& next) {
  if (r.depth >= kMaxDepth) return failCode(simdjson::DEPTH_ERROR);
  if (r.keep == nullptr) return {};
  // Handed back in steps of this size, whole pages only.
  constexpr size_t kStep = size_t(16) << 20;
  const char* at = next.raw_json_token().data();
  if (at < r.keep || size_t(at - r.keep) < kStep) return {};
  const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto from = (uintptr_t(r.keep) + page - 1) / page * page;
  const auto to = uintptr_t(at) / page * page;
  // The pages are the reader's to drop; failing to drop them only costs memory.
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  r.keep = at;
  return {};
}

Status memberName(Reader& r, simdjson::ondemand::field& member, std::string_view& name) {
  if (r.depth >= kMaxDepth) return failCode(simdjson::DEPTH_ERROR);
  return unescape(r, member.key(), name);
}

Status openObject(Reader& r, OnDemandValue& v, std::string_view want, OnDemandObject& obj,
                  bool& none) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  none = t != json_type::object;
  if (t == json_type::null) return readNull(v);
  if (none) return mismatch(r, v, t, want);
  if (auto code = v.get_object().get(obj)) return failCode(code);
  enter(r);
  return {};
}

Status openList(Reader& r, OnDemandValue& v, simdjson::ondemand::array& arr, bool& none,
                size_t& count) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  none = t != json_type::array;
  if (t == json_type::null) return readNull(v);
  if (none) return mismatch(r, v, t, "list");
  if (auto code = v.get_array().get(arr)) return failCode(code);
  enter(r);
  // Sized up front, so that a long list is allocated once and not regrown.
  if (auto code = arr.count_elements().get(count)) return failCode(code);
  return {};
}

Status skip(Reader& r, OnDemandValue& v) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  switch (t) {
    case json_type::object: {
      OnDemandObject obj;
      if (auto code = v.get_object().get(obj)) return failCode(code);
      enter(r);
      return skipMembers(r, obj);
    }
    case json_type::array: {
      simdjson::ondemand::array arr;
      if (auto code = v.get_array().get(arr)) return failCode(code);
      enter(r);
      return skipElements(r, arr);
    }
    case json_type::string: {
      std::string_view s;
      return readText(r, v, s);
    }
    case json_type::number: {
      double d;
      return readNumber(v, d);
    }
    case json_type::boolean: {
      bool b;
      return readBool(v, b);
    }
    case json_type::null:
      return readNull(v);
  }
  return {};
}

Status decode(Reader& r, OnDemandValue& v, int64_t& out) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  if (t == json_type::null) return readNull(v);
  if (t != json_type::number) return mismatch(r, v, t, "integer");
  int64_t i;
  if (v.get_int64().get(i) == simdjson::SUCCESS) {
    out = i;
    return {};
  }
  // Not an integer literal within the signed range: which kind of number, if any?
  uint64_t u;
  if (v.get_uint64().get(u) == simdjson::SUCCESS) {
    refuse(r, "json: cannot unmarshal number " + std::to_string(u) + " into integer: out of range");
    return {};
  }
  double d;
  if (auto st = readNumber(v, d); !st) return st;
  refuse(r,
         "json: cannot unmarshal number into integer: not an integer literal within the 64-bit "
         "signed range");
  return {};
}

Status decode(Reader& r, OnDemandValue& v, std::optional<int64_t>& out) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  if (t == json_type::null) {
    out.reset();
    return readNull(v);
  }
  int64_t x = 0;
  if (auto st = decode(r, v, x); !st) return st;
  out = x;
  return {};
}

Status decode(Reader& r, OnDemandValue& v, double& out) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  if (t == json_type::null) return readNull(v);
  if (t != json_type::number) return mismatch(r, v, t, "number");
  return readNumber(v, out);
}

Status decode(Reader& r, OnDemandValue& v, bool& out) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  if (t == json_type::null) return readNull(v);
  if (t != json_type::boolean) return mismatch(r, v, t, "bool");
  return readBool(v, out);
}

Status decode(Reader& r, OnDemandValue& v, std::string& out) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  if (t == json_type::null) return readNull(v);
  if (t != json_type::string) return mismatch(r, v, t, "string");
  std::string_view s;
  if (auto st = readText(r, v, s); !st) return st;
  out.assign(s);
  return {};
}

Status decode(Reader& r, OnDemandValue& v, base::Time& out) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  if (t == json_type::null) return readNull(v);
  if (t != json_type::string) return mismatch(r, v, t, "time");
  std::string_view s;
  if (auto st = readText(r, v, s); !st) return st;
  auto parsed = base::parseRFC3339(s);
  if (!parsed) {
    std::string q;
    appendString(q, s);
    refuse(r, "parsing time " + q + " as RFC 3339: invalid date-time");
    return {};
  }
  out = *parsed;
  return {};
}

Status decode(Reader& r, OnDemandValue& v, std::optional<std::map<std::string, std::string>>& out) {
  OnDemandObject obj;
  bool none = false;
  if (auto st = openObject(r, v, "map", obj, none); !st) return st;
  if (none) {
    out.reset();
    return {};
  }
  if (!out) out.emplace();
  for (auto item : obj) {
    simdjson::ondemand::field member;
    if (auto code = std::move(item).get(member)) return failCode(code);
    std::string_view name;
    if (auto st = memberName(r, member, name); !st) return st;
    std::string key(name);
    std::string value;
    if (auto st = decode(r, member.value(), value); !st) return st;
    out->insert_or_assign(std::move(key), std::move(value));
  }
  leave(r);
  return {};
}

Status readDocument(simdjson::ondemand::parser& parser, simdjson::padded_string_view text,
                    MembersFn members, void* out, bool release) {
  simdjson::ondemand::document doc;
  if (auto code = parser.iterate(text).get(doc)) return failCode(code);
  Reader r;
  r.parser = &parser;
  r.end = text.data() + text.size();
  if (release) r.keep = text.data();
  if (auto st = walkDocument(r, doc, members, out); !st) return st;
  if (r.refused) return std::unexpected(std::move(*r.refused));
  return {};
}

}  // namespace json
