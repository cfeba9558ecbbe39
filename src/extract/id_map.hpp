// A map from 64-bit IDs to small values in one flat table, for the lookups made
// once per row: a node-based map costs a cache miss or two per lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace extract {

template <class V>
class IDMap {
 public:
  explicit IDMap(size_t expected = 0) { rehash(capacityFor(expected)); }

  // Sets the value of `id`, replacing an earlier one.
  void set(int64_t id, V value) {
    if ((count_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
    Slot& s = slots_[position(id)];
    if (!s.used) {
      s.used = true;
      s.id = id;
      ++count_;
    }
    s.value = value;
  }

  // The value of `id`, or null.
  const V* find(int64_t id) const {
    const Slot& s = slots_[position(id)];
    return s.used ? &s.value : nullptr;
  }

 private:
  struct Slot {
    int64_t id = 0;
    V value{};
    bool used = false;
  };

  static size_t capacityFor(size_t n) {
    size_t c = 16;
    while (c < n * 2) c *= 2;
    return c;
  }

  // The slot of `id`, or the empty slot where it would go (linear probing; the
  // table is never more than half full).
  size_t position(int64_t id) const {
    const size_t mask = slots_.size() - 1;
    // Spreads sequential IDs over the table (a 64-bit multiplicative hash).
    size_t i = size_t((uint64_t(id) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[i].used && slots_[i].id != id) i = (i + 1) & mask;
    return i;
  }

  void rehash(size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    count_ = 0;
    for (const Slot& s : old) {
      if (s.used) set(s.id, s.value);
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace extract
