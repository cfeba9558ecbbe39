// The typed JSON mapping. A record describes its fields once (JSON key, member,
// whether it is left out when empty); the same description decodes a parsed
// object into the record and encodes the record with the writer.
//
// Decoding rules: a member goes to the field whose key equals its name, else to
// one whose key differs only in letter case; unknown members are ignored; null
// leaves a scalar alone and unsets a list or map; integers must be integer
// literals within the signed 64-bit range; other type mismatches are errors.
//
// A record is decoded either from a parsed tree (json::Value, below) or straight
// from the text with the On-Demand decoder (ondemand.hpp); both follow the one
// field table.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/time.hpp"
#include "json/ondemand.hpp"
#include "json/writer.hpp"

namespace json {

using Value = simdjson::dom::element;
using base::Status;

template <class T>
struct Field {
  std::string_view key;
  Status (*decode)(T&, Value);
  Status (*decodeOnDemand)(T&, Reader&, OnDemandValue&);
  void (*encode)(Writer&, const T&);
  bool (*omit)(const T&);  // null when the field is always written
};

std::string_view typeName(Value v);
base::Error mismatch(Value v, std::string_view want);

Status decode(Value v, int64_t& out);
Status decode(Value v, double& out);
Status decode(Value v, bool& out);
Status decode(Value v, std::string& out);
Status decode(Value v, base::Time& out);
Status decode(Value v, std::optional<int64_t>& out);
Status decode(Value v, std::optional<std::map<std::string, std::string>>& out);
template <class T>
Status decode(Value v, std::optional<std::vector<T>>& out);
template <Record T>
Status decode(Value v, T& out);

void encode(Writer& w, int64_t v);
void encode(Writer& w, double v);
void encode(Writer& w, bool v);
void encode(Writer& w, const std::string& v);
void encode(Writer& w, const base::Time& v);
void encode(Writer& w, const std::optional<int64_t>& v);
void encode(Writer& w, const std::optional<std::map<std::string, std::string>>& v);
template <class T>
void encode(Writer& w, const std::optional<std::vector<T>>& v);
template <Record T>
void encode(Writer& w, const T& v);

bool asciiEqualFold(std::string_view a, std::string_view b);

// The field of T that a member named `name` goes to, or null.
template <class T>
const Field<T>* findField(std::string_view name) {
  auto fields = Fields<T>::get();
  for (const auto& f : fields) {
    if (f.key == name) return &f;
  }
  for (const auto& f : fields) {
    if (asciiEqualFold(f.key, name)) return &f;
  }
  return nullptr;
}

// Decodes one member into `out`; unknown names are ignored.
template <class T>
Status setMember(T& out, std::string_view name, Value v) {
  const Field<T>* f = findField<T>(name);
  if (f == nullptr) return {};
  auto st = f->decode(out, v);
  if (!st) {
    return std::unexpected(
        base::Error{st.error().text + " (field " + std::string(f->key) + ")", nullptr, nullptr});
  }
  return {};
}

template <Record T>
Status decode(Value v, T& out) {
  if (v.is_null()) return {};
  simdjson::dom::object obj;
  if (v.get_object().get(obj) != simdjson::SUCCESS) return std::unexpected(mismatch(v, "object"));
  for (auto member : obj) {
    auto st = setMember(out, member.key, member.value);
    if (!st) return st;
  }
  return {};
}

template <class T>
Status decode(Value v, std::optional<std::vector<T>>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  simdjson::dom::array arr;
  if (v.get_array().get(arr) != simdjson::SUCCESS) return std::unexpected(mismatch(v, "list"));
  std::vector<T> items;
  items.reserve(arr.size());
  for (Value el : arr) {
    items.emplace_back();
    auto st = decode(el, items.back());
    if (!st) return st;
  }
  out = std::move(items);
  return {};
}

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

template <class T>
void encode(Writer& w, const std::optional<std::vector<T>>& v) {
  if (!v) {
    w.null();
    return;
  }
  w.beginArray();
  for (const auto& el : *v) encode(w, el);
  w.endArray();
}

// Defines Fields<T>::get() from a list of field<...>() entries, for records
// whose Fields specialisation is declared in a header.
#define JSON_FIELD_TABLE(T, ...)                       \
  std::span<const Field<T>> Fields<T>::get() {         \
    static constexpr Field<T> table[] = {__VA_ARGS__}; \
    return table;                                      \
  }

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
  return {key, [](C& c, Value v) { return decode(v, c.*M); },
          [](C& c, Reader& r, OnDemandValue& v) { return decode(r, v, c.*M); },
          [](Writer& w, const C& c) { encode(w, c.*M); }, nullptr};
}

// A text field left out, key included, when it is empty.
template <auto M>
constexpr Field<typename detail::MemberOf<decltype(M)>::Class> fieldOmitEmpty(
    std::string_view key) {
  using C = typename detail::MemberOf<decltype(M)>::Class;
  return {key, [](C& c, Value v) { return decode(v, c.*M); },
          [](C& c, Reader& r, OnDemandValue& v) { return decode(r, v, c.*M); },
          [](Writer& w, const C& c) { encode(w, c.*M); },
          [](const C& c) { return (c.*M).empty(); }};
}

}  // namespace json
