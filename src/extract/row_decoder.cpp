/*
 * Supplies the steps RowDecoder takes for a row. Columns resolves a column name to its target once
 * and remembers it, readCapture keeps the raw columns that derived values need, and RowState
 * tracks the rank and refusal of each field. The derive functions must run after the whole row is
 * read, because their inputs may come in any order; they then overwrite fields and refusals
 * through RowState::set. RowState::first picks the error to report from what is left.
 */
#include "extract/row_decoder.hpp"

namespace extract {
namespace {

// Negative when no field has the key. Columns::find tests for that, but derive uses the result as
// an index, so the record's table must hold the keys it names.
int fieldIndex(std::span<const std::string_view> keys, std::string_view key) {
  return json::findKey(
      keys.size(), [&](size_t i) { return keys[i]; }, key);
}

// The text of a condition or notification column: a string that is not empty.
const std::string* derivedText(const Capture& c) {
  // `present` is tested first because between rows it alone is cleared; the other members may
  // still hold an earlier row's value.
  if (!c.present || c.kind != json::Kind::String || c.text.empty()) return nullptr;
  return &c.text;
}

// The CIDR text of a subnet: "%s/%d" of its address (a string, or null for
// none) and its prefix length (an integer, or null for 0); none when either is
// of another kind or missing.
std::optional<std::string> subnetCIDR(const Capture& address, const Capture& prefix) {
  bool addressOK =
      address.present && (address.kind == json::Kind::String || address.kind == json::Kind::Null);
  if (!addressOK || !prefix.present || !prefix.integer) return std::nullopt;
  return address.text + "/" + std::to_string(prefix.number);
}

}  // namespace

// Clears what an earlier row left, except `field` and `rank`, which the caller sets beforehand.
base::Status readCapture(json::Reader& r, json::Value& v, Capture& c) {
  c.present = true;
  c.text.clear();
  c.integer = false;
  c.number = 0;
  if (auto st = json::kindOf(r, v, c.kind); !st) return st;
  switch (c.kind) {
    case json::Kind::String: {
      std::string_view s;
      if (auto st = json::readText(r, v, s); !st) return st;
      c.text.assign(s);
      return {};
    }
    case json::Kind::Null:
      c.integer = true;
      return json::skip(r, v);
    case json::Kind::Number: {
      std::optional<base::Error> refused;
      // A number that does not fit, such as 1.5, only leaves `integer` false; it is kept apart so
      // that it does not count as a refusal of the row.
      auto st = json::decodeApart(r, refused, [&] { return json::decode(r, v, c.number); });
      c.integer = !refused;
      return st;
    }
    default:
      return json::skip(r, v);
  }
}

Columns::Columns(const Binding& b, std::vector<std::string_view> keys)
    : binding_(b), keys_(std::move(keys)) {}

// The reference points into entries_, which may move when a new column is added, so it must be
// used before the next call. Columns that lead nowhere are remembered too, with no field and no
// capture.
const Target& Columns::find(std::string_view column) {
  // Rows repeat their columns in the same order: the next entry is the likely one.
  if (!entries_.empty()) {
    // Past the last entry the search wraps to the first, where the next row is expected to begin.
    if (hint_ >= entries_.size()) hint_ = 0;
    if (entries_[hint_].column == column) return entries_[hint_++].target;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].column == column) {
        hint_ = i + 1;
        return entries_[i].target;
      }
    }
  }
  Target t;
  for (const Landing& l : landings(binding_, column)) {
    int f = fieldIndex(keys_, l.key);
    // The comparison is strict: of equal ranks the first landing stays, and a landing of rank 0 is
    // not taken.
    if (f >= 0 && l.rank > t.rank) {
      t.field = f;
      t.rank = l.rank;
    }
  }
  auto inputs = derivedInputs(binding_.derived);
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i] == column) t.capture = int(i);
  }
  t.identity = t.field < 0 && t.capture < 0 && column == binding_.id;
  entries_.push_back(Entry{std::string(column), t});
  hint_ = entries_.size();
  return entries_.back().target;
}

void RowState::reset(size_t fields) {
  ranks.assign(fields, 0);
  // Errors are walked only after a row that had refusals, which keeps rows that fit cheap.
  if (refused != 0) {
    for (auto& e : errors) e.reset();
    refused = 0;
  }
  errors.resize(fields);
}

void RowState::set(int field, int rank, std::optional<base::Error> error) {
  auto i = size_t(field);
  ranks[i] = rank;
  if (!error && refused == 0) return;  // nothing refused in the row, nor now
  // Keeps `refused` equal to the number of errors held: a refusal replaced by a good value of
  // higher rank takes it from 1 back to 0.
  if (errors[i]) --refused;
  errors[i] = std::move(error);
  if (errors[i]) ++refused;
}

std::optional<base::Error> RowState::first(std::span<const std::string_view> keys) const {
  const std::optional<base::Error>* best = nullptr;
  std::string_view bestKey;
  for (size_t i = 0; i < errors.size(); ++i) {
    if (!errors[i]) continue;
    if (best == nullptr || keys[i] < bestKey) {
      best = &errors[i];
      bestKey = keys[i];
    }
  }
  return best != nullptr ? *best : std::nullopt;
}

void derive(estate::Subnet& s, RowState& st, std::span<Capture> captures,
            std::span<const std::string_view> keys) {
  const Capture& address = input(captures, SubnetInput::Address);
  const Capture& prefix = input(captures, SubnetInput::CIDR);
  const int field = fieldIndex(keys, "cidr");
  if (auto cidr = subnetCIDR(address, prefix)) {
    s.CIDR = std::move(*cidr);
    // Setting no error also drops a refusal that another column left on this field.
    st.set(field, kRankDerived, std::nullopt);
    return;
  }
  // The raw prefix stays under "cidr", where the text field may refuse it.
  if (!prefix.present || prefix.field != field || prefix.rank < st.ranks[size_t(field)]) return;
  // Reached when no CIDR could be built and no higher rank holds the field. A string prefix
  // becomes the value, null leaves the value alone, and other kinds, such as a number whose
  // address is missing, are refused.
  std::optional<base::Error> refused;
  if (prefix.kind == json::Kind::String) {
    s.CIDR = prefix.text;
  } else if (prefix.kind != json::Kind::Null) {
    refused =
        base::Error::failed("json: cannot unmarshal " + std::string(json::kindName(prefix.kind)) +
                            " into string (field cidr)");
  }
  st.set(field, prefix.rank, std::move(refused));
}

// The three inputs are independent. One that is missing, empty or not a string leaves its field,
// and any refusal there, as the row's other columns set it.
void derive(estate::Alert& a, RowState& st, std::span<Capture> captures,
            std::span<const std::string_view> keys) {
  if (const std::string* t = derivedText(input(captures, AlertInput::Trigger))) {
    a.TriggerConditions = std::vector<std::string>{*t};
    st.set(fieldIndex(keys, "trigger_conditions"), kRankDerived, std::nullopt);
  }
  if (const std::string* t = derivedText(input(captures, AlertInput::Reset))) {
    a.ResetConditions = std::vector<std::string>{*t};
    st.set(fieldIndex(keys, "reset_conditions"), kRankDerived, std::nullopt);
  }
  if (const std::string* t = derivedText(input(captures, AlertInput::NotificationSettings))) {
    a.NotificationActions = std::vector<estate::Action>{estate::Action{"settings", *t}};
    st.set(fieldIndex(keys, "notification_actions"), kRankDerived, std::nullopt);
  }
}

}  // namespace extract
