/*
 * Feeds the same pairs of ID and position to extract::IDMap and to a std::map, then looks up the
 * stored IDs and a few absent ones, with the std::map as the reference.
 */
#include "extract/id_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace {

// The table against a std::map fed the same way: a later value replaces an
// earlier one, and IDs never set are not found, across the table's growth.
TEST(IDMap, AgreesWithAnOrderedMap) {
  struct Case {
    const char* name;
    std::vector<int64_t> ids;
  };
  std::vector<int64_t> sequential, strided, repeated;
  for (int64_t i = 1; i <= 5000; ++i) sequential.push_back(i);
  // These IDs all have 32 zero low bits, so a slot choice that used just those bits would make
  // them all collide.
  for (int64_t i = 0; i < 3000; ++i) strided.push_back(i * (int64_t(1) << 32));
  for (int64_t i = 0; i < 2000; ++i) repeated.push_back(i % 7);
  const Case cases[] = {
      {"sequential", sequential},
      {"multiples of 2^32", strided},
      {"few IDs set again and again", repeated},
      {"extremes",
       {0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}},
  };
  for (const auto& c : cases) {
    // The argument is well below the number of distinct IDs in three cases: 1666 for the 5000
    // sequential ones, 1 for the four extremes.
    extract::IDMap<int64_t> table(c.ids.size() / 3);
    std::map<int64_t, int64_t> want;
    for (size_t i = 0; i < c.ids.size(); ++i) {
      // The position as value shows which write won: ID 5 of the repeated case must end with 1993.
      table.set(c.ids[i], int64_t(i));
      want[c.ids[i]] = int64_t(i);
    }
    for (const auto& [id, value] : want) {
      const int64_t* got = table.find(id);
      // Stops the test here, since the next line dereferences the pointer.
      ASSERT_NE(got, nullptr) << c.name << ": " << id;
      EXPECT_EQ(*got, value) << c.name << ": " << id;
    }
    for (int64_t absent : {int64_t(-2), int64_t(6000), int64_t(12345678901)}) {
      if (want.count(absent) == 0) {
        EXPECT_EQ(table.find(absent), nullptr) << c.name << ": " << absent;
      }
    }
  }
}

}  // namespace
