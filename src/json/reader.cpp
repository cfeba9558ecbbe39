#include "json/reader.hpp"

#include <simdjson.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "base/pages.hpp"
#include "base/text.hpp"
#include "json/writer.hpp"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace json {

// The parser behind Reader and Value: simdjson's On-Demand API.

static_assert(kPadding >= simdjson::SIMDJSON_PADDING);
static_assert(kLongestText == simdjson::SIMDJSON_MAXSIZE_BYTES);

// The parser counts the document itself as one level more than the reader does,
// and asserts its limit (when built with its development checks) before the
// reader's own check could refuse: it is given one level of room above it.
struct Parser::Impl {
  simdjson::ondemand::parser parser;
};

// A value met in the walk; it refers to the parser's value in the walk's own
// frame, which outlives every use, so that no value is copied on the way.
struct Value {
  simdjson::ondemand::value& v;
};

struct Reader {
  simdjson::ondemand::parser* parser = nullptr;
  const char* end = nullptr;  // end of the text
  Strictness strictness = Strictness::Document;
  std::string scratch;  // unescaped texts, reused
  size_t depth = 0;     // objects and lists open
  // Keys of the fields being decoded, outermost first (one per level at most);
  // left uncleared, as only the first `keys` are read (a reader is made for
  // every text, and clearing them all cost more than most texts' walk).
  struct Key {
    const char* at;
    size_t size;
  };
  std::array<Key, kMaxDepth + 1> path;
  size_t keys = 0;
  // Where the next member's field is looked for first.
  size_t hint = 0;
  // The first value of the wrong type or out of range.
  std::optional<base::Error> refused;
  // Start of the part of the text not yet handed back to the system; null when
  // the text stays untouched.
  const char* keep = nullptr;
};

namespace {

using simdjson::ondemand::json_type;
using OnDemandObject = simdjson::ondemand::object;
using OnDemandArray = simdjson::ondemand::array;
using OnDemandValue = simdjson::ondemand::value;

std::unexpected<base::Error> failCode(simdjson::error_code code) {
  // Running out of memory is not a fault of the text: it is raised as any failed
  // allocation is, for the command to report.
  if (code == simdjson::MEMALLOC) throw std::bad_alloc();
  // A value cut short, or followed by more than whitespace, is a fault in the
  // structure of the text.
  if (code == simdjson::INCOMPLETE_ARRAY_OR_OBJECT || code == simdjson::TRAILING_CONTENT)
    code = simdjson::TAPE_ERROR;
  return base::fail(simdjson::error_message(code));
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The atom fault for a malformed true, false or null starting with `first`.
simdjson::error_code atomError(char first) {
  return first == 'f'   ? simdjson::F_ATOM_ERROR
         : first == 'n' ? simdjson::N_ATOM_ERROR
                        : simdjson::T_ATOM_ERROR;
}

Kind kindOfType(json_type t) {
  switch (t) {
    case json_type::array:
      return Kind::List;
    case json_type::object:
      return Kind::Object;
    case json_type::number:
      return Kind::Number;
    case json_type::string:
      return Kind::String;
    case json_type::boolean:
      return Kind::Bool;
    case json_type::null:
      break;
  }
  return Kind::Null;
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

// The length of the JSON number at the start of `token`, followed by nothing
// but whitespace, or 0 when the token is not one; `digits` counts its digits.
size_t numberLength(std::string_view token, size_t& digits) {
  size_t i = 0, n = token.size(), signs = 0;  // characters that are not digits
  if (i < n && token[i] == '-') ++i, ++signs;
  if (i >= n || !isDigit(token[i])) return 0;
  if (token[i] == '0') {
    ++i;
  } else {
    while (i < n && isDigit(token[i])) ++i;
  }
  if (i < n && token[i] == '.') {
    ++i, ++signs;
    if (i >= n || !isDigit(token[i])) return 0;
    while (i < n && isDigit(token[i])) ++i;
  }
  if (i < n && (token[i] == 'e' || token[i] == 'E')) {
    ++i, ++signs;
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i, ++signs;
    if (i >= n || !isDigit(token[i])) return 0;
    while (i < n && isDigit(token[i])) ++i;
  }
  for (size_t k = i; k < n; ++k) {
    if (!isSpace(token[k])) return 0;
  }
  digits = i - signs;
  return i;
}

// The value of a well-formed number, read exactly (the On-Demand number parser
// of this simdjson release can misread numbers of more than 19 digits, such as
// 0.0100000000000000000000); false when it lies beyond the range of a double.
bool numberValue(OnDemandValue& v, std::string_view token, size_t len, size_t digits, double& out) {
  double d;
  if (digits > 19) {
    d = simdjson::internal::from_chars(token.data(), token.data() + len);
  } else if (v.get_double().get(d) != simdjson::SUCCESS) {
    // The full number parser also takes an exponent of many digits (1e-400000...).
    simdjson::ondemand::number n;
    if (v.get_number().get(n) != simdjson::SUCCESS) return false;
    d = n.as_double();
  }
  if (!std::isfinite(d)) return false;
  out = d;
  return true;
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

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at p, or -1.
int32_t hex4(const char* p, const char* end) {
  if (end - p < 4) return -1;
  int32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int d = hexDigit(p[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Unescapes the text between p and q into `out`. A surrogate escape that is
// not half of a pair stands for U+FFFD, as a text cut in the middle of a
// character must not make the whole input unreadable.
bool unescapeInto(const char* p, const char* q, std::string& out) {
  out.clear();
  while (p < q) {
    const char* bs = static_cast<const char*>(std::memchr(p, '\\', size_t(q - p)));
    if (bs == nullptr) {
      out.append(p, size_t(q - p));
      return true;
    }
    out.append(p, size_t(bs - p));
    p = bs + 1;
    if (p >= q) return false;
    char c = *p++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        int32_t cp = hex4(p, q);
        if (cp < 0) return false;
        p += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          int32_t low = q - p >= 6 && p[0] == '\\' && p[1] == 'u' ? hex4(p + 2, q) : -1;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            p += 6;
          } else {
            cp = 0xFFFD;
          }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          cp = 0xFFFD;
        }
        base::appendUTF8(out, uint32_t(cp));
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// The first quote or backslash at or after `p`, 16 bytes at a time (SSE2, which
// every x86-64 processor has), else eight. The indexer has made sure that every
// text is closed, and the input is padded, so the bytes read never leave it.
const char* quoteOrBackslash(const char* p) {
#if defined(__x86_64__) || defined(_M_X64)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  for (;; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned hit = unsigned(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))));
    if (hit != 0) return p + std::countr_zero(hit);
  }
#else
  if constexpr (base::kWordScan) {
    for (;; p += 8) {
      const uint64_t w = base::loadWord(p);
      const uint64_t hit = base::bytesEqual(w, '"') | base::bytesEqual(w, '\\');
      if (hit != 0) return p + base::firstMarked(hit);
    }
  } else {
    while (*p != '"' && *p != '\\') ++p;
    return p;
  }
#endif
}

// The unescaped text whose raw form starts at `raw`: a view into the text when
// it has no escapes, else into the reader's scratch buffer.
Status unescape(Reader& r, simdjson::ondemand::raw_json_string raw, std::string_view& out) {
  const char* p = raw.raw();
  const char* q = quoteOrBackslash(p);
  if (*q == '"') {
    out = std::string_view(p, size_t(q - p));
    return {};
  }
  q = textEnd(q, r.end);
  if (!unescapeInto(p, q, r.scratch)) return failCode(simdjson::STRING_ERROR);
  out = r.scratch;
  return {};
}

Status textOf(Reader& r, OnDemandValue& v, std::string_view& out) {
  simdjson::ondemand::raw_json_string raw;
  if (auto code = v.get_raw_json_string().get(raw)) return failCode(code);
  return unescape(r, raw, out);
}

// A number, checked: malformed is an error; `inRange` tells one beyond a double.
Status numberOf(Reader&, OnDemandValue& v, double& out, bool& inRange) {
  std::string_view token = v.raw_json_token();
  size_t digits = 0;
  size_t len = numberLength(token, digits);
  if (len == 0) return failCode(simdjson::NUMBER_ERROR);
  inRange = numberValue(v, token, len, digits, out);
  return {};
}

// The depth check comes before every descent, so that the parser is never
// asked to go deeper than it can.
Status enter(Reader& r) {
  if (r.depth >= kMaxDepth) return failCode(simdjson::DEPTH_ERROR);
  ++r.depth;
  return {};
}

void leave(Reader& r) {
  --r.depth;
}

Status memberName(Reader& r, simdjson::ondemand::field& member, std::string_view& name) {
  if (r.depth >= kMaxDepth) return failCode(simdjson::DEPTH_ERROR);
  return unescape(r, member.key(), name);
}

// Called before each element of a list: refuses nesting beyond the limit and,
// when the text may be handed back, releases the pages before the element once
// enough of them have been read.
Status atElement(Reader& r, OnDemandValue& next) {
  if (r.depth >= kMaxDepth) return failCode(simdjson::DEPTH_ERROR);
  if (r.keep == nullptr) return {};
  // Handed back in steps of this size.
  constexpr size_t kStep = size_t(16) << 20;
  const char* at = next.raw_json_token().data();
  if (at < r.keep || size_t(at - r.keep) < kStep) return {};
  base::releasePages(r.keep, at);
  r.keep = at;
  return {};
}

Status skipValue(Reader& r, OnDemandValue& v);

Status skipMembers(Reader& r, OnDemandObject& obj) {
  for (auto item : obj) {
    simdjson::ondemand::field member;
    if (auto code = std::move(item).get(member)) return failCode(code);
    std::string_view name;
    if (auto st = memberName(r, member, name); !st) return st;
    if (auto st = skipValue(r, member.value()); !st) return st;
  }
  leave(r);
  return {};
}

Status skipElements(Reader& r, OnDemandArray& arr) {
  for (auto item : arr) {
    OnDemandValue el;
    if (auto code = std::move(item).get(el)) return failCode(code);
    if (auto st = atElement(r, el); !st) return st;
    if (auto st = skipValue(r, el); !st) return st;
  }
  leave(r);
  return {};
}

Status skipValue(Reader& r, OnDemandValue& v) {
  json_type t;
  if (auto st = typeOf(v, t); !st) return st;
  switch (t) {
    case json_type::object: {
      if (auto st = enter(r); !st) return st;
      OnDemandObject obj;
      if (auto code = v.get_object().get(obj)) return failCode(code);
      return skipMembers(r, obj);
    }
    case json_type::array: {
      if (auto st = enter(r); !st) return st;
      OnDemandArray arr;
      if (auto code = v.get_array().get(arr)) return failCode(code);
      return skipElements(r, arr);
    }
    case json_type::string: {
      std::string_view s;
      return textOf(r, v, s);
    }
    case json_type::number: {
      double d;
      bool inRange = true;
      if (auto st = numberOf(r, v, d, inRange); !st) return st;
      if (!inRange && r.strictness == Strictness::Document) return failCode(simdjson::NUMBER_ERROR);
      return {};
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

// A value of another kind than the field's: refused, then checked and dropped.
Status mismatch(Reader& r, OnDemandValue& v, json_type t, std::string_view want) {
  refuseKind(r, kindOfType(t), want);
  return skipValue(r, v);
}

// Walks the members of an open object, handing over their raw names.
Status walkRawMembers(Reader& r, OnDemandObject& obj, RawMemberFn member) {
  for (auto item : obj) {
    if (auto code = item.error()) return failCode(code);
    auto& f = const_cast<simdjson::ondemand::field&>(item.value_unsafe());
    if (r.depth >= kMaxDepth) return failCode(simdjson::DEPTH_ERROR);
    Value mv{f.value()};
    if (auto st = member(r, RawName{f.key().raw(), r.end}, mv); !st) return st;
  }
  leave(r);
  return {};
}

// A member function that takes unescaped names, behind one that takes raw ones.
Status named(MemberFn& member, Reader& r, RawName n, Value& v) {
  std::string_view name;
  if (auto st = nameText(r, n, name); !st) return st;
  return member(r, name, v);
}

// The top-level value of a text: an object's members go to `member` (when
// given); `trailing` asks that nothing but whitespace follows the value.
Status walkRoot(Reader& r, simdjson::ondemand::document& doc, RawMemberFn member, bool trailing,
                bool& refusedRoot) {
  json_type t;
  if (auto code = doc.type().get(t)) return failCode(code);
  switch (t) {
    case json_type::object: {
      if (auto st = enter(r); !st) return st;
      OnDemandObject obj;
      if (auto code = doc.get_object().get(obj)) return failCode(code);
      auto st = member ? walkRawMembers(r, obj, member) : skipMembers(r, obj);
      if (!st) return st;
      break;
    }
    case json_type::array: {
      if (auto st = enter(r); !st) return st;
      OnDemandArray arr;
      if (auto code = doc.get_array().get(arr)) return failCode(code);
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
      const char* start = token.data();
      std::string_view rest(start, size_t(r.end - start));
      size_t digits = 0;
      size_t len = numberLength(token, digits);
      if (len == 0) return failCode(simdjson::NUMBER_ERROR);
      if (trailing) {
        for (char c : rest.substr(len)) {
          if (!isSpace(c)) return failCode(simdjson::TRAILING_CONTENT);
        }
      }
      double d = simdjson::internal::from_chars(token.data(), token.data() + len);
      if (!std::isfinite(d) && r.strictness == Strictness::Document)
        return failCode(simdjson::NUMBER_ERROR);
      trailing = false;  // checked above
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
      // Read by hand: the text is null when nothing but whitespace follows.
      const char* start = doc.raw_json_token().value_unsafe().data();
      std::string_view rest(start, size_t(r.end - start));
      if (!trailing) {
        if (rest.starts_with("null") &&
            (rest.size() == 4 || isSpace(rest[4]) ||
             std::string_view("{}[],:\"").find(rest[4]) != std::string_view::npos))
          return {};
        return failCode(simdjson::N_ATOM_ERROR);
      }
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
  if (trailing) {
    const char* at = nullptr;
    if (doc.current_location().get(at) != simdjson::OUT_OF_BOUNDS)
      return failCode(simdjson::TRAILING_CONTENT);
  }
  if (member && t != json_type::object && t != json_type::null) {
    refuseKind(r, kindOfType(t), "object");
    refusedRoot = true;
  }
  return {};
}

void startReader(Reader& r, Parser& p, std::string_view text, Strictness s) {
  r.parser = &p.impl().parser;
  r.end = text.data() + text.size();
  r.strictness = s;
}

// The end of the first JSON value in `s` when it is an object or list, or npos
// when it is something else or is cut off.
size_t firstValueEnd(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  if (i >= s.size() || (s[i] != '{' && s[i] != '[')) return std::string_view::npos;
  int depth = 0;
  bool inString = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

Parser::Parser() : impl_(std::make_unique<Impl>()) {
  // Later texts keep the depth set here; failing to allocate now only means the
  // first text allocates.
  if (impl_->parser.allocate(4096, kMaxDepth + 1) != simdjson::SUCCESS) return;
}
Parser::~Parser() = default;

std::string_view kindName(Kind k) {
  switch (k) {
    case Kind::List:
      return "array";
    case Kind::Object:
      return "object";
    case Kind::Number:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Bool:
      return "bool";
    case Kind::Null:
      break;
  }
  return "null";
}

void refuse(Reader& r, std::string text) {
  if (r.refused) return;
  for (size_t i = r.keys; i-- > 0;)
    text.append(" (field ").append(r.path[i].at, r.path[i].size).append(")");
  r.refused = base::Error::failed(std::move(text));
}

void refuseKind(Reader& r, Kind k, std::string_view want) {
  if (r.refused) return;
  refuse(r, "json: cannot unmarshal " + std::string(kindName(k)) + " into " + std::string(want));
}

namespace detail {

bool hasRefusal(const Reader& r) {
  return r.refused.has_value();
}

void setAside(Reader& r, std::optional<base::Error>& earlier) {
  earlier = std::move(r.refused);
  r.refused.reset();
}

void restore(Reader& r, std::optional<base::Error>& earlier, std::optional<base::Error>& own) {
  own = std::move(r.refused);
  r.refused = std::move(earlier);
}

}  // namespace detail

void pushKey(Reader& r, std::string_view key) {
  if (r.keys < r.path.size()) r.path[r.keys] = {key.data(), key.size()};
  ++r.keys;
}

void popKey(Reader& r) {
  --r.keys;
}

size_t& fieldHint(Reader& r) {
  return r.hint;
}

Strictness strictness(const Reader& r) {
  return r.strictness;
}

Status kindOf(Reader&, Value& v, Kind& out) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  out = kindOfType(t);
  return {};
}

Status skip(Reader& r, Value& v) {
  return skipValue(r, v.v);
}

Status readDouble(Reader& r, Value& v, double& out, bool& inRange) {
  return numberOf(r, v.v, out, inRange);
}

Status readText(Reader& r, Value& v, std::string_view& out) {
  return textOf(r, v.v, out);
}

Status rawText(Reader&, Value& v, std::string_view& out) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::array) {
    OnDemandArray arr;
    if (auto code = v.v.get_array().get(arr)) return failCode(code);
    if (auto code = arr.raw_json().get(out)) return failCode(code);
  } else if (t == json_type::object) {
    OnDemandObject obj;
    if (auto code = v.v.get_object().get(obj)) return failCode(code);
    if (auto code = obj.raw_json().get(out)) return failCode(code);
  } else {
    out = v.v.raw_json_token();
  }
  while (!out.empty() && isSpace(out.back())) out.remove_suffix(1);
  return {};
}

Status walkObject(Reader& r, Value& v, std::string_view want, MemberFn member, bool& none) {
  return walkObject(r, v, want, base::bound<named>(member), none);
}

Status walkObject(Reader& r, Value& v, std::string_view want, RawMemberFn member, bool& none) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  none = t != json_type::object;
  if (t == json_type::null) return readNull(v.v);
  if (none) return mismatch(r, v.v, t, want);
  if (auto st = enter(r); !st) return st;
  OnDemandObject obj;
  if (auto code = v.v.get_object().get(obj)) return failCode(code);
  return walkRawMembers(r, obj, member);
}

Status walkListEnds(Reader& r, Value& v, size_t& count, EndFn end) {
  count = 0;
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t != json_type::array) return mismatch(r, v.v, t, "list");
  if (auto st = enter(r); !st) return st;
  OnDemandArray arr;
  if (auto code = v.v.get_array().get(arr)) return failCode(code);
  if (auto code = arr.count_elements().get(count)) return failCode(code);
  size_t at = 0;
  for (auto item : arr) {
    if (auto code = item.error()) return failCode(code);
    if (at == 0 || at + 1 == count) {
      Value el{const_cast<OnDemandValue&>(item.value_unsafe())};
      if (auto st = end(r, el, at); !st) return st;
    }
    ++at;  // an element not read is passed over by the parser
  }
  leave(r);
  return {};
}

Status nameText(Reader& r, RawName n, std::string_view& out) {
  return unescape(r, simdjson::ondemand::raw_json_string(reinterpret_cast<const uint8_t*>(n.at)),
                  out);
}

Status walkList(Reader& r, Value& v, std::string_view want, SizedFn sized, ElementFn element,
                bool& none) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  none = t != json_type::array;
  if (t == json_type::null) return readNull(v.v);
  if (none) return mismatch(r, v.v, t, want);
  if (auto st = enter(r); !st) return st;
  OnDemandArray arr;
  if (auto code = v.v.get_array().get(arr)) return failCode(code);
  if (sized) {
    // Sized up front, so that a long list is allocated once and not regrown.
    size_t count = 0;
    if (auto code = arr.count_elements().get(count)) return failCode(code);
    sized(count);
  }
  for (auto item : arr) {
    if (auto code = item.error()) return failCode(code);
    Value el{const_cast<OnDemandValue&>(item.value_unsafe())};
    if (auto st = atElement(r, el.v); !st) return st;
    if (auto st = element(r, el); !st) return st;
  }
  leave(r);
  return {};
}

Status decode(Reader& r, Value& v, int64_t& out) {
  // The common case first: the parser reads the value only when it fits.
  if (v.v.get_int64().get(out) == simdjson::SUCCESS) return {};
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::null) return readNull(v.v);
  if (t != json_type::number) return mismatch(r, v.v, t, "integer");
  int64_t i;
  if (v.v.get_int64().get(i) == simdjson::SUCCESS) {
    out = i;
    return {};
  }
  // Not an integer literal within the signed range: which kind of number, if any?
  uint64_t u;
  if (v.v.get_uint64().get(u) == simdjson::SUCCESS) {
    refuse(r, "json: cannot unmarshal number " + std::to_string(u) + " into integer: out of range");
    return {};
  }
  double d;
  bool inRange = true;
  if (auto st = numberOf(r, v.v, d, inRange); !st) return st;
  if (!inRange && r.strictness == Strictness::Document) return failCode(simdjson::NUMBER_ERROR);
  refuse(r,
         "json: cannot unmarshal number into integer: not an integer literal within the 64-bit "
         "signed range");
  return {};
}

Status decode(Reader& r, Value& v, std::optional<int64_t>& out) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::null) {
    out.reset();
    return readNull(v.v);
  }
  int64_t x = 0;
  auto before = r.refused.has_value();
  if (auto st = decode(r, v, x); !st) return st;
  if (before || !r.refused) out = x;
  return {};
}

Status decode(Reader& r, Value& v, std::optional<double>& out) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::null) {
    out.reset();
    return readNull(v.v);
  }
  double x = 0;
  auto before = r.refused.has_value();
  if (auto st = decode(r, v, x); !st) return st;
  if (before || !r.refused) out = x;
  return {};
}

Status decode(Reader& r, Value& v, double& out) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::null) return readNull(v.v);
  if (t != json_type::number) return mismatch(r, v.v, t, "number");
  double d = 0;
  bool inRange = true;
  if (auto st = numberOf(r, v.v, d, inRange); !st) return st;
  if (!inRange) {
    if (r.strictness == Strictness::Document) return failCode(simdjson::NUMBER_ERROR);
    refuse(r, simdjson::error_message(simdjson::NUMBER_ERROR));
    return {};
  }
  out = d;
  return {};
}

Status decode(Reader& r, Value& v, bool& out) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::null) return readNull(v.v);
  if (t != json_type::boolean) return mismatch(r, v.v, t, "bool");
  return readBool(v.v, out);
}

Status decode(Reader& r, Value& v, std::string& out) {
  simdjson::ondemand::raw_json_string raw;
  if (v.v.get_raw_json_string().get(raw) == simdjson::SUCCESS) {
    std::string_view s;
    if (auto st = unescape(r, raw, s); !st) return st;
    base::assignText(out, s);
    return {};
  }
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::null) return readNull(v.v);
  if (t != json_type::string) return mismatch(r, v.v, t, "string");
  std::string_view s;
  if (auto st = textOf(r, v.v, s); !st) return st;
  base::assignText(out, s);
  return {};
}

Status decode(Reader& r, Value& v, base::Time& out) {
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::null) return readNull(v.v);
  if (t != json_type::string) return mismatch(r, v.v, t, "time");
  std::string_view s;
  if (auto st = textOf(r, v.v, s); !st) return st;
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

Status decode(Reader& r, Value& v, std::optional<std::map<std::string, std::string>>& out) {
  bool none = false;
  // Filled in place: an object adds to what an earlier member of the same key left.
  json_type t;
  if (auto st = typeOf(v.v, t); !st) return st;
  if (t == json_type::object && !out) out.emplace();
  auto member = [&out](Reader& r, std::string_view name, Value& mv) -> Status {
    std::string key(name);
    std::string value;
    if (auto st = decode(r, mv, value); !st) return st;
    out->insert_or_assign(std::move(key), std::move(value));
    return {};
  };
  auto st = walkObject(r, v, "map", MemberFn(member), none);
  if (!st) return st;
  if (none) out.reset();
  return {};
}

// The member function that takes raw names behind `member`, or none.
RawMemberFn byRawName(MemberFn& member) {
  return member ? RawMemberFn(base::bound<named>(member)) : RawMemberFn();
}

Status readText(Parser& p, std::string_view text, Strictness s, MemberFn member, bool release) {
  return readTextByRawNames(p, text, s, byRawName(member), release);
}

Status readTextByRawNames(Parser& p, std::string_view text, Strictness s, RawMemberFn member,
                          bool release) {
  simdjson::ondemand::document doc;
  if (auto code =
          p.impl().parser.iterate(text.data(), text.size(), text.size() + kPadding).get(doc))
    return failCode(code);
  Reader r;
  startReader(r, p, text, s);
  if (release) r.keep = text.data();
  bool refusedRoot = false;
  if (auto st = walkRoot(r, doc, member, true, refusedRoot); !st) return st;
  if (r.refused) return std::unexpected(std::move(*r.refused));
  return {};
}

std::optional<FirstValueError> readFirstValue(Parser& p, std::string_view text, Strictness s,
                                              MemberFn member) {
  // The indexer wants the text to end where its value ends. When something
  // other than the close of an object follows, the first value is found by a
  // scan and indexed alone; a body that is one object needs no scan.
  std::string_view body = text;
  while (!body.empty() && isSpace(body.back())) body.remove_suffix(1);
  if (body.empty() || body.back() != '}') {
    size_t end = firstValueEnd(text);
    if (end != std::string_view::npos) text = text.substr(0, end);
  }
  simdjson::ondemand::document doc;
  auto code = p.impl().parser.iterate(text.data(), text.size(), text.size() + kPadding).get(doc);
  if (code != simdjson::SUCCESS) return FirstValueError{failCode(code).error(), true};
  Reader r;
  startReader(r, p, text, s);
  bool refusedRoot = false;
  if (auto st = walkRoot(r, doc, byRawName(member), false, refusedRoot); !st)
    return FirstValueError{std::move(st.error()), true};
  if (r.refused) return FirstValueError{std::move(*r.refused), refusedRoot};
  return std::nullopt;
}

Status validate(std::string_view text) {
  std::string padded;
  padded.reserve(text.size() + kPadding);
  padded.assign(text);
  Parser p;
  return readText(p, padded, Strictness::Document, nullptr);
}

}  // namespace json
