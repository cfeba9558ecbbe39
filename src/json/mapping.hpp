// The typed JSON mapping. A record describes its fields once (JSON key, member,
// whether it is left out when empty); the same description decodes a record with
// the reader (reader.hpp) and encodes it with the writer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/block_list.hpp"
#include "base/error.hpp"
#include "base/time.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace json {

void encode(Writer& w, int64_t v);
void encode(Writer& w, double v);
void encode(Writer& w, bool v);
void encode(Writer& w, const std::string& v);
void encode(Writer& w, const base::Time& v);
void encode(Writer& w, const std::optional<int64_t>& v);
void encode(Writer& w, const std::optional<double>& v);
void encode(Writer& w, const std::optional<std::map<std::string, std::string>>& v);
template <class T>
void encode(Writer& w, const std::vector<T>& v);
template <class T>
void encode(Writer& w, const std::optional<std::vector<T>>& v);
template <Record T>
void encode(Writer& w, const std::optional<T>& v);
template <class T>
void encode(Writer& w, const std::optional<base::BlockList<T>>& v);
template <Record T>
void encode(Writer& w, const T& v);

template <Record T>
void encode(Writer& w, const T& v) {
  w.beginObject();
  for (const auto& f : Fields<T>::get()) {
    if (f.omit != nullptr && f.omit(v)) continue;
    w.key(f.key);
    f.encode(w, v);
  }
  w.endObject();
}

// A list, or null when unset.
template <class L>
void encodeList(Writer& w, const std::optional<L>& v) {
  if (!v) {
    w.null();
    return;
  }
  w.beginArray();
  for (const auto& el : *v) encode(w, el);
  w.endArray();
}

template <class T>
void encode(Writer& w, const std::optional<std::vector<T>>& v) {
  encodeList(w, v);
}

template <class T>
void encode(Writer& w, const std::optional<base::BlockList<T>>& v) {
  encodeList(w, v);
}

// A list that is always set: [] when empty.
template <class T>
void encode(Writer& w, const std::vector<T>& v) {
  w.beginArray();
  for (const auto& el : v) encode(w, el);
  w.endArray();
}

// A record, or null when unset.
template <Record T>
void encode(Writer& w, const std::optional<T>& v) {
  if (!v) {
    w.null();
    return;
  }
  encode(w, *v);
}

// Decoded as every list (decodeList), in place, block by block: nothing moves
// as it fills.
template <class T>
Status decode(Reader& r, Value& v, std::optional<base::BlockList<T>>& out) {
  return decodeList(r, v, out);
}

// A list that is always set: null leaves it as it is, a list replaces it whole.
template <class T>
Status decode(Reader& r, Value& v, std::vector<T>& out) {
  std::optional<std::vector<T>> list;
  if (auto st = decodeList(r, v, list); !st) return st;
  if (list) out = std::move(*list);
  return {};
}

// null unsets the record; an object decodes over it (over a fresh one when
// it was unset).
template <Record T>
Status decode(Reader& r, Value& v, std::optional<T>& out) {
  Kind k = Kind::Null;
  if (auto st = kindOf(r, v, k); !st) return st;
  if (k == Kind::Null) {
    out.reset();
    return skip(r, v);
  }
  if (k != Kind::Object) {
    T refused{};  // refused as not being an object; `out` stays as it is
    return decode(r, v, refused);
  }
  if (!out) out.emplace();
  return decode(r, v, *out);
}

// Declares the field table of the record NS::T, in namespace json, in a header;
// a JSON_FIELD_TABLE in one source file defines it.
#define JSON_FIELDS(NS, T)                      \
  template <>                                   \
  struct Fields<NS::T> {                        \
    static std::span<const Field<NS::T>> get(); \
  };

// Defines Fields<T>::get() from a list of field<...>() entries, for records
// whose Fields specialisation is declared in a header (JSON_FIELDS).
#define JSON_FIELD_TABLE(T, ...)                       \
  std::span<const Field<T>> Fields<T>::get() {         \
    static constexpr Field<T> table[] = {__VA_ARGS__}; \
    return table;                                      \
  }

// Declares and defines at once the field table of a record that one source file
// keeps to itself; used outside any namespace, with T named in full:
//   JSON_LOCAL_FIELD_TABLE(swis::ModuleRow, field<&swis::ModuleRow::Name>("Name"))
#define JSON_LOCAL_FIELD_TABLE(T, ...)                         \
  template <>                                                  \
  struct json::Fields<T> {                                     \
    static std::span<const json::Field<T>> get() {             \
      static constexpr json::Field<T> table[] = {__VA_ARGS__}; \
      return table;                                            \
    }                                                          \
  };

namespace detail {
template <class>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
  using Class = C;
  using Type = M;
};
}  // namespace detail

// field<&Node::ID>("id"): a field always written.
template <auto M>
constexpr Field<typename detail::MemberOf<decltype(M)>::Class> field(std::string_view key) {
  using C = typename detail::MemberOf<decltype(M)>::Class;
  return {key, [](C& c, Reader& r, Value& v) { return decode(r, v, c.*M); },
          [](Writer& w, const C& c) { encode(w, c.*M); }, nullptr};
}

// A text field left out, key included, when it is empty.
template <auto M>
constexpr Field<typename detail::MemberOf<decltype(M)>::Class> fieldOmitEmpty(
    std::string_view key) {
  using C = typename detail::MemberOf<decltype(M)>::Class;
  return {key, [](C& c, Reader& r, Value& v) { return decode(r, v, c.*M); },
          [](Writer& w, const C& c) { encode(w, c.*M); },
          [](const C& c) { return (c.*M).empty(); }};
}

// A field left out, key included, when it is unset (an optional without a value).
template <auto M>
constexpr Field<typename detail::MemberOf<decltype(M)>::Class> fieldOmitUnset(
    std::string_view key) {
  using C = typename detail::MemberOf<decltype(M)>::Class;
  return {key, [](C& c, Reader& r, Value& v) { return decode(r, v, c.*M); },
          [](Writer& w, const C& c) { encode(w, c.*M); },
          [](const C& c) { return !(c.*M).has_value(); }};
}

}  // namespace json
