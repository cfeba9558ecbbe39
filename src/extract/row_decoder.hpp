// Decoding SWIS rows straight into records: each column goes to the field of the
// key it lands under (binding.hpp), the value of the highest rank winning, and
// the derived values are computed from their raw columns once the row is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "estate/document.hpp"
#include "extract/binding.hpp"
#include "json/mapping.hpp"

namespace extract {

// A raw column read for a derived value.
struct Capture {
  bool present = false;
  json::Kind kind = json::Kind::Null;
  std::string text;      // the text of a string
  bool integer = false;  // null, or an integer literal within the signed 64-bit range
  int64_t number = 0;
  int field = -1;  // the field the column also lands under, with its rank
  int rank = 0;
};

// Reads a value into `c` (the value's kind, and its text or integer when it has one).
base::Status readCapture(json::Reader& r, json::Value& v, Capture& c);

// Where each column of a row goes, resolved once per column name.
struct Target {
  int field = -1;    // position in the record's field table
  int rank = 0;      // of the value under that field's key
  int capture = -1;  // position among the binding's derived inputs
  // The ordering column, when its value reaches no field: read only to tell
  // one row from another.
  bool identity = false;
};

class Columns {
 public:
  Columns(const Binding& b, std::vector<std::string_view> keys);
  Columns(const Columns&) = delete;
  Columns& operator=(const Columns&) = delete;

  const Target& find(std::string_view column);
  // The target of the column that follows the one found last, when `name` is
  // that column written without escapes; else null.
  const Target* next(json::RawName name) {
    if (entries_.empty()) return nullptr;
    if (hint_ >= entries_.size()) hint_ = 0;
    if (!json::is(name, entries_[hint_].column)) return nullptr;
    return &entries_[hint_++].target;
  }

 private:
  struct Entry {
    std::string column;
    Target target;
  };
  const Binding& binding_;
  std::vector<std::string_view> keys_;
  std::vector<Entry> entries_;
  size_t hint_ = 0;
};

// What one row has set so far: the rank of each field's value and its refusal.
struct RowState {
  std::vector<int> ranks;
  std::vector<std::optional<base::Error>> errors;
  size_t refused = 0;

  void reset(size_t fields);
  void set(int field, int rank, std::optional<base::Error> error);
  // The refusal of the field whose key comes first in byte order.
  std::optional<base::Error> first(std::span<const std::string_view> keys) const;
};

// The captured input of a derived value, by name.
template <class Input>
const Capture& input(std::span<const Capture> captures, Input which) {
  return captures[size_t(which)];
}

// The derived values of the rows that have them.
void derive(estate::Subnet& s, RowState& st, std::span<Capture> captures,
            std::span<const std::string_view> keys);
void derive(estate::Alert& a, RowState& st, std::span<Capture> captures,
            std::span<const std::string_view> keys);
template <class T>
void derive(T&, RowState&, std::span<Capture>, std::span<const std::string_view>) {}

// The error of a row whose values do not all fit their fields: that of the
// field whose key comes first in byte order. The row is kept, and the rows
// after it are still read (so that malformed text anywhere is reported first).
using RowError = std::optional<base::Error>;

// What decoding one row gives: an error that ends the read (the text is
// malformed, or the row is neither an object nor null), else the row's error,
// if any.
using RowOutcome = base::Result<RowError>;

template <json::Record T>
class RowDecoder {
 public:
  explicit RowDecoder(const Binding& b)
      : keys_(fieldKeys()), columns_(b, keys_), captures_(derivedInputs(b.derived).size()) {}

  // Decodes one row (an object, or null for a row without columns) over `out`.
  // A row that is neither is refused through the reader; a value that does not
  // fit its field gives the row's error, which is returned.
  RowOutcome row(json::Reader& r, json::Value& v, T& out) {
    state_.reset(keys_.size());
    for (auto& c : captures_) c.present = false;
    identity_.present = false;
    out_ = &out;
    bool none = false;
    if (auto st = json::walkObject(r, v, "map", base::bound<&RowDecoder::member>(*this), none); !st)
      return std::unexpected(st.error());
    derive(out, state_, captures_, keys_);
    if (state_.refused == 0) return RowError{};
    return state_.first(keys_);
  }

  // The value of the ordering column of the row decoded last, when it reaches
  // no field of the record (else it is part of the record); absent otherwise.
  const Capture& identity() const { return identity_; }

 private:
  static std::vector<std::string_view> fieldKeys() {
    std::vector<std::string_view> keys;
    for (const auto& f : json::Fields<T>::get()) keys.push_back(f.key);
    return keys;
  }

  base::Status member(json::Reader& r, json::RawName name, json::Value& v) {
    auto& self = *this;
    const Target* found = self.columns_.next(name);
    if (found == nullptr) {
      std::string_view text;
      if (auto st = json::nameText(r, name, text); !st) return st;
      found = &self.columns_.find(text);
    }
    const Target& t = *found;
    if (t.capture >= 0) {
      Capture& c = self.captures_[size_t(t.capture)];
      c.field = t.field;
      c.rank = t.rank;
      return readCapture(r, v, c);
    }
    if (t.identity) return readCapture(r, v, self.identity_);
    if (t.field < 0 || t.rank < self.state_.ranks[size_t(t.field)]) return json::skip(r, v);
    const auto& f = json::Fields<T>::get()[size_t(t.field)];
    // The value's own refusal is seen apart from another row's. The row is the
    // outermost level, so the field's key is the one a refusal names, added
    // only when there is one.
    std::optional<base::Error> mine;
    auto st = json::decodeApart(r, mine, [&] { return f.decode(*self.out_, r, v); });
    if (mine) mine->text.append(" (field ").append(f.key).append(")");
    if (!st) return st;
    self.state_.set(t.field, t.rank, std::move(mine));
    return {};
  }

  std::vector<std::string_view> keys_;
  Columns columns_;
  std::vector<Capture> captures_;
  RowState state_;
  Capture identity_;
  T* out_ = nullptr;
};

}  // namespace extract
