// Decoding JSON text into records, in one walk over the text: each value goes
// straight into the field it belongs to, with no parsed tree in between.
//
// Decoding rules: a member goes to the field whose key equals its name, else to
// one whose key differs only in letter case; unknown members are ignored but
// checked; null leaves a scalar alone and unsets a list or map; integers must be
// integer literals within the signed 64-bit range; other type mismatches are
// refused. A refused value does not stop the walk: the rest of the text is still
// checked, because malformed text is reported as such wherever the fault lies,
// and the first refusal is reported after the walk.
//
// The parser behind it is an implementation detail of the json library; callers
// see only Reader and Value, which are declared here and defined there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/function_ref.hpp"
#include "base/pages.hpp"
#include "base/text.hpp"
#include "base/time.hpp"

namespace json {

using base::Status;

// The state of one walk over a text, and one value met on the way.
struct Reader;
struct Value;

// Bytes a text must have free after its end (in its capacity) to be read in place.
inline constexpr size_t kPadding = base::kParserPadding;

// The longest text the parser reads as one (4 GiB less one byte: it indexes a
// text with 32-bit offsets); a longer one is refused.
inline constexpr size_t kLongestText = 0xFFFFFFFF;

// Objects and lists nest at most this deep (the document counts as one level).
inline constexpr size_t kMaxDepth = 1024;

template <class T>
struct Field;

// Specialised per record: static std::span<const Field<T>> get().
template <class T>
struct Fields;

template <class T>
concept Record = requires {
  Fields<T>::get();
};

// The parser's index over a text, reused from one text to the next.
class Parser {
 public:
  Parser();
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// How numbers beyond the range of a double, and values no field takes, are met.
enum class Strictness {
  // Every value is checked in full; a number beyond the range of a double is
  // malformed, wherever it stands.
  Document,
  // Such a number is refused only where a field takes it, and values no field
  // takes are checked for their form only.
  Response,
};

enum class Kind { Null, Bool, Number, String, List, Object };

std::string_view kindName(Kind k);

// Scalars. null leaves the value as it is (an optional integer is unset).
Status decode(Reader& r, Value& v, int64_t& out);
Status decode(Reader& r, Value& v, double& out);
Status decode(Reader& r, Value& v, bool& out);
Status decode(Reader& r, Value& v, std::string& out);
Status decode(Reader& r, Value& v, base::Time& out);
Status decode(Reader& r, Value& v, std::optional<int64_t>& out);
Status decode(Reader& r, Value& v, std::optional<double>& out);  // null unsets it
// null unsets the map; an object adds its members to it (a later member wins).
Status decode(Reader& r, Value& v, std::optional<std::map<std::string, std::string>>& out);

// Checks a value and drops it.
Status skip(Reader& r, Value& v);

// The kind of a value, without reading it.
Status kindOf(Reader& r, Value& v, Kind& out);

// The value of a number as a double; `inRange` is false (and `out` untouched)
// for a valid number beyond the range of a double.
Status readDouble(Reader& r, Value& v, double& out, bool& inRange);

// The unescaped text of a string value; the view lasts until the next text is read.
Status readText(Reader& r, Value& v, std::string_view& out);

// The JSON text of a value as it stands in the input (without the whitespace
// after it), read without checking it; for diagnostics.
Status rawText(Reader& r, Value& v, std::string_view& out);

// Walks the members of an object, handing each to `member` with its unescaped
// name. `none` is set for null (nothing walked) and for a value of another kind,
// which is refused as not being `want`.
using MemberFn = base::FunctionRef<Status(Reader& r, std::string_view name, Value& v)>;
Status walkObject(Reader& r, Value& v, std::string_view want, MemberFn member, bool& none);

// A member's name as it stands in the text, from just after its opening quote,
// so that it can be compared with an expected name before it is unescaped.
struct RawName {
  const char* at;
  const char* end;  // of the text
};

// True when the name is `s`, written without escapes. Names are short: they
// are compared a word at a time, in line.
inline bool is(RawName n, std::string_view s) {
  const size_t len = s.size();
  if (size_t(n.end - n.at) <= len || n.at[len] != '"') return false;
  const char* a = n.at;
  const char* b = s.data();
  if (len < 8) {
    for (size_t i = 0; i < len; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  for (size_t i = 0; i + 8 < len; i += 8) {
    if (base::loadWord(a + i) != base::loadWord(b + i)) return false;
  }
  return base::loadWord(a + len - 8) == base::loadWord(b + len - 8);
}

// The unescaped name; the view lasts until the next text is read.
Status nameText(Reader& r, RawName n, std::string_view& out);

// walkObject for members taken by their raw names.
using RawMemberFn = base::FunctionRef<Status(Reader& r, RawName name, Value& v)>;
Status walkObject(Reader& r, Value& v, std::string_view want, RawMemberFn member, bool& none);

// Walks the elements of a list, telling `sized` (when given) their number first.
using ElementFn = base::FunctionRef<Status(Reader& r, Value& v)>;
using SizedFn = base::FunctionRef<void(size_t count)>;
Status walkList(Reader& r, Value& v, std::string_view want, SizedFn sized, ElementFn element,
                bool& none);

// The number of elements of a list (`count`), handing only the first and the
// last to `end` with their positions; the others are passed over unchecked.
// For a quick look at a text before it is decoded: a list that is not well
// formed may go unnoticed here.
using EndFn = base::FunctionRef<Status(Reader& r, Value& v, size_t at)>;
Status walkListEnds(Reader& r, Value& v, size_t& count, EndFn end);

// Refusals. `refuse` notes one (naming the keys it lies under) unless one is
// noted already.
void refuse(Reader& r, std::string text);
void refuseKind(Reader& r, Kind k, std::string_view want);

namespace detail {
// The noted refusal, for decodeApart alone: whether there is one, setting it
// aside, and taking the value's own while noting the earlier one again.
bool hasRefusal(const Reader& r);
void setAside(Reader& r, std::optional<base::Error>& earlier);
void restore(Reader& r, std::optional<base::Error>& earlier, std::optional<base::Error>& own);
}  // namespace detail

// Runs `decode()` (which decodes one value) with a refusal of its own, for
// callers that rank refusals themselves: one noted before (another value's)
// stays noted, and the one this value gives, if any, is handed back in `own`
// instead of being noted. The status is decode()'s. (Small, so that it is
// inlined where rows are decoded; the rare work is out of line.)
template <class Decode>
Status decodeApart(Reader& r, std::optional<base::Error>& own, Decode&& decode) {
  std::optional<base::Error> earlier;
  if (detail::hasRefusal(r)) detail::setAside(r, earlier);
  auto st = decode();
  own.reset();
  if (earlier || detail::hasRefusal(r)) detail::restore(r, earlier, own);
  return st;
}

// The keys of the fields being decoded, named in refusals.
void pushKey(Reader& r, std::string_view key);
void popKey(Reader& r);

Strictness strictness(const Reader& r);

// Where the next member's field is looked for first: members mostly come in the
// order of the fields.
size_t& fieldHint(Reader& r);

// Decodes one JSON text: exactly one value, whitespace around it allowed. The
// members of a top-level object go to `member`; null decodes nothing; any other
// value is refused as not being an object. Without `member`, any value is only
// checked. `text` must have kPadding bytes free after its end (in its capacity).
// With `release`, the pages of the text already walked are handed back to the
// system on the way (the text is the caller's to drop afterwards).
Status readText(Parser& p, std::string_view text, Strictness s, MemberFn member,
                bool release = false);

// readText for members taken by their raw names (see decodeRawMember).
Status readTextByRawNames(Parser& p, std::string_view text, Strictness s, RawMemberFn member,
                          bool release = false);

// Decodes the first JSON value of `text` like readText; what follows that value
// is not read. The error tells whether the text itself was malformed.
struct FirstValueError {
  base::Error error;
  bool malformed = false;
};
std::optional<FirstValueError> readFirstValue(Parser& p, std::string_view text, Strictness s,
                                              MemberFn member);

// Checks that `text` is one well-formed JSON value.
Status validate(std::string_view text);

// ---- records -------------------------------------------------------------

class Writer;

template <class T>
struct Field {
  std::string_view key;
  Status (*decode)(T&, Reader&, Value&);
  void (*encode)(Writer&, const T&);
  bool (*omit)(const T&);  // null when the field is always written
};

// ASCII letters compared without regard to case; other bytes must be equal.
using base::asciiEqualFold;

// The position among `count` keys (the i-th is `keyAt(i)`) of the one a
// member named `name` goes to: the same key, else the first that differs only
// in the case of ASCII letters; -1 when there is none.
template <class KeyAt>
int findKey(size_t count, const KeyAt& keyAt, std::string_view name) {
  for (size_t i = 0; i < count; ++i) {
    if (keyAt(i) == name) return int(i);
  }
  for (size_t i = 0; i < count; ++i) {
    if (asciiEqualFold(keyAt(i), name)) return int(i);
  }
  return -1;
}

// The position of the field of T that a member named `name` goes to, or -1.
template <class T>
int findField(std::string_view name) {
  auto fields = Fields<T>::get();
  return findKey(
      fields.size(), [&](size_t i) { return fields[i].key; }, name);
}

// The member of field `i` (or -1: none) of `out`.
template <Record T>
Status decodeField(Reader& r, int i, Value& v, T& out) {
  auto fields = Fields<T>::get();
  if (i < 0) return skip(r, v);
  fieldHint(r) = size_t(i) + 1;
  const Field<T>& f = fields[size_t(i)];
  pushKey(r, f.key);
  auto st = f.decode(out, r, v);
  popKey(r);
  return st;
}

template <Record T>
Status decodeMember(Reader& r, std::string_view name, Value& v, T& out) {
  auto fields = Fields<T>::get();
  size_t hint = fieldHint(r);
  int i = hint < fields.size() && fields[hint].key == name ? int(hint) : findField<T>(name);
  return decodeField<T>(r, i, v, out);
}

// The same, looking for the next field by the raw name first.
template <Record T>
Status decodeRawMember(Reader& r, RawName name, Value& v, T& out) {
  auto fields = Fields<T>::get();
  size_t hint = fieldHint(r);
  if (hint < fields.size() && is(name, fields[hint].key))
    return decodeField<T>(r, int(hint), v, out);
  std::string_view text;
  if (auto st = nameText(r, name, text); !st) return st;
  return decodeMember<T>(r, text, v, out);
}

// null leaves the record as it is; an object decodes over it, a repeated member
// over the earlier one.
template <Record T>
Status decode(Reader& r, Value& v, T& out) {
  bool none = false;
  auto member = [&out](Reader& r, RawName name, Value& mv) {
    return decodeRawMember<T>(r, name, mv, out);
  };
  return walkObject(r, v, "object", RawMemberFn(member), none);
}

// null unsets the list; a list replaces it whole. A list that can be sized
// (a vector) is counted first and sized exactly, so that it is never moved as
// it fills and takes no more memory than its elements need; one kept in blocks
// fills in place without being counted.
template <class L>
Status decodeList(Reader& r, Value& v, std::optional<L>& out) {
  constexpr bool sizable = requires(L & l) {
    l.reserve(size_t(0));
  };
  L items;
  bool none = false;
  auto sized = [&items](size_t n) {
    if constexpr (sizable) items.reserve(n);
  };
  auto element = [&items](Reader& r, Value& el) { return decode(r, el, items.emplace_back()); };
  SizedFn count;
  if constexpr (sizable) count = sized;
  auto st = walkList(r, v, "list", count, element, none);
  if (!st) return st;
  if (none) {
    out.reset();
  } else {
    out = std::move(items);
  }
  return {};
}

template <class T>
Status decode(Reader& r, Value& v, std::optional<std::vector<T>>& out) {
  return decodeList(r, v, out);
}

// Decodes a whole text into a fresh record (see readText above).
template <Record T>
base::Result<T> decodeText(Parser& p, std::string_view text, Strictness s, bool release = false) {
  T out{};
  auto member = [&out](Reader& r, std::string_view name, Value& v) {
    return decodeMember<T>(r, name, v, out);
  };
  auto st = readText(p, text, s, member, release);
  if (!st) return std::unexpected(st.error());
  return out;
}

}  // namespace json
