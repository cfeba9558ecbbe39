// Decoding a document with the simdjson On-Demand API: the text is indexed once
// and then walked in order, each value going straight into the record field it
// belongs to, with no parsed tree in between. The rules are those of the tree
// decoder (mapping.hpp), driven by the same field tables; on top of them every
// value, also one that no field takes, is checked in full, so that a document is
// accepted exactly when the tree parser would accept it.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/time.hpp"

namespace json {

using base::Status;
using OnDemandValue = simdjson::ondemand::value;
using OnDemandObject = simdjson::ondemand::object;

template <class T>
struct Field;

// Specialised per record: static std::span<const Field<T>> get().
template <class T>
struct Fields;

template <class T>
concept Record = requires {
  Fields<T>::get();
};

template <class T>
const Field<T>* findField(std::string_view name);

// Objects and lists nest as deep as the tree parser allows: a value may lie
// inside at most this many minus one of them.
inline constexpr size_t kMaxDepth = simdjson::DEFAULT_MAX_DEPTH;

// The state of one walk over a document.
struct Reader {
  simdjson::ondemand::parser* parser = nullptr;
  const char* end = nullptr;  // end of the text
  std::string scratch;        // unescaped texts, reused
  size_t depth = 0;           // objects and lists open
  // Keys of the fields being decoded, outermost first.
  std::vector<std::string_view> path;
  // The first value of the wrong type or out of range. The walk goes on after
  // it, checking the rest of the text, because a malformed document is reported
  // as such wherever the fault lies.
  std::optional<base::Error> refused;
  // Start of the part of the text not yet handed back to the system; null when
  // the text is the caller's and stays untouched.
  const char* keep = nullptr;
};

// The parser's own message for a malformed document.
base::Error parseError(simdjson::error_code code);

Status decode(Reader& r, OnDemandValue& v, int64_t& out);
Status decode(Reader& r, OnDemandValue& v, double& out);
Status decode(Reader& r, OnDemandValue& v, bool& out);
Status decode(Reader& r, OnDemandValue& v, std::string& out);
Status decode(Reader& r, OnDemandValue& v, base::Time& out);
Status decode(Reader& r, OnDemandValue& v, std::optional<int64_t>& out);
Status decode(Reader& r, OnDemandValue& v, std::optional<std::map<std::string, std::string>>& out);
template <class T>
Status decode(Reader& r, OnDemandValue& v, std::optional<std::vector<T>>& out);
template <Record T>
Status decode(Reader& r, OnDemandValue& v, T& out);

// Checks a value in full and drops it.
Status skip(Reader& r, OnDemandValue& v);

// The unescaped name of a member, the member being the next value inside the
// object open last; the view lasts until the next text is read.
Status memberName(Reader& r, simdjson::ondemand::field& member, std::string_view& name);

// Starts an object. `none` tells a null value, or one of another type (refused),
// which starts nothing.
Status openObject(Reader& r, OnDemandValue& v, std::string_view want, OnDemandObject& obj,
                  bool& none);

// Starts a list and counts its elements; `none` as above.
Status openList(Reader& r, OnDemandValue& v, simdjson::ondemand::array& arr, bool& none,
                size_t& count);

// Ends an object or list started above.
inline void leave(Reader& r) {
  --r.depth;
}

// Notes the first refused value, naming the fields it lies in.
void refuse(Reader& r, std::string text);

// Called before each element of a list, `next`: refuses nesting beyond the
// limit and, when the text may be handed back, releases the pages before the
// element once enough of them have been read.
Status atElement(Reader& r, OnDemandValue& next);

// Decodes the members of an open object into a record: a member goes to the
// field whose key equals its name, else to one whose key differs only in letter
// case; other members are checked and dropped. A repeated member decodes over
// the earlier one.
template <Record T>
Status decodeMembers(Reader& r, OnDemandObject& obj, T& out) {
  for (auto item : obj) {
    simdjson::ondemand::field member;
    if (auto code = std::move(item).get(member)) return std::unexpected(parseError(code));
    std::string_view name;
    if (auto st = memberName(r, member, name); !st) return st;
    const Field<T>* f = findField<T>(name);
    if (f == nullptr) {
      if (auto st = skip(r, member.value()); !st) return st;
      continue;
    }
    r.path.push_back(f->key);
    if (auto st = f->decodeOnDemand(out, r, member.value()); !st) return st;
    r.path.pop_back();
  }
  leave(r);
  return {};
}

// null leaves the record as it is; an object decodes over it.
template <Record T>
Status decode(Reader& r, OnDemandValue& v, T& out) {
  OnDemandObject obj;
  bool none = false;
  if (auto st = openObject(r, v, "object", obj, none); !st || none) return st;
  return decodeMembers(r, obj, out);
}

// null unsets the list; a list replaces it whole.
template <class T>
Status decode(Reader& r, OnDemandValue& v, std::optional<std::vector<T>>& out) {
  simdjson::ondemand::array arr;
  bool none = false;
  size_t count = 0;
  if (auto st = openList(r, v, arr, none, count); !st) return st;
  if (none) {
    out.reset();
    return {};
  }
  std::vector<T> items;
  items.reserve(count);
  for (auto item : arr) {
    OnDemandValue el;
    if (auto code = std::move(item).get(el)) return std::unexpected(parseError(code));
    if (auto st = atElement(r, el); !st) return st;
    items.emplace_back();
    if (auto st = decode(r, el, items.back()); !st) return st;
  }
  leave(r);
  out = std::move(items);
  return {};
}

// Decodes the members of the top-level object into `out` (a T).
using MembersFn = Status (*)(Reader& r, OnDemandObject& obj, void* out);

// Indexes `text` as exactly one JSON value, whitespace around it allowed, and
// hands its members to `members`. A null value leaves `out` alone; anything but
// an object or null is refused. With `release`, the text belongs to the caller,
// who reads it no more, and the pages already walked are handed back to the
// system on the way (the text then reads as zeros there).
Status readDocument(simdjson::ondemand::parser& parser, simdjson::padded_string_view text,
                    MembersFn members, void* out, bool release);

// Decodes `text` (which must carry simdjson::SIMDJSON_PADDING bytes after it)
// into a fresh record; `release` as above.
template <Record T>
base::Result<T> decodeOnDemand(simdjson::ondemand::parser& parser,
                               simdjson::padded_string_view text, bool release = false) {
  T out{};
  MembersFn members = [](Reader& r, OnDemandObject& obj, void* p) {
    return decodeMembers(r, obj, *static_cast<T*>(p));
  };
  if (auto st = readDocument(parser, text, members, &out, release); !st)
    return std::unexpected(st.error());
  return out;
}

}  // namespace json
