// The list in fixed blocks: elements stay where they were put across block
// boundaries, and it reads, copies, shortens and sorts like a vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/block_list.hpp"

namespace {

// 4 KiB: sixteen to a block, so that the boundaries come after few elements.
struct Wide {
  int64_t id = 0;
  std::string text;
  char pad[4096 - sizeof(int64_t) - sizeof(std::string)] = {};
};
static_assert(base::BlockList<Wide>::kPerBlock == 16);

// Larger than a block: one to a block.
struct Huge {
  char bytes[base::kListBlockBytes + 8] = {};
  int64_t id = 0;
};
static_assert(base::BlockList<Huge>::kPerBlock == 1);

// A text long enough to live on the heap, so that a lost or doubled element
// shows under the sanitizers.
std::string textOf(size_t i) {
  return "element number " + std::to_string(i) + " of the list, on the heap";
}

TEST(BlockList, ElementsStayInPlaceAcrossBlockBoundaries) {
  constexpr size_t k = base::BlockList<Wide>::kPerBlock;
  struct Case {
    size_t count;
    size_t blocks;
  } cases[] = {
      {0, 0}, {1, 1}, {k - 1, 1}, {k, 1}, {k + 1, 2}, {2 * k, 2}, {2 * k + 1, 3}, {10 * k + 3, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    base::BlockList<Wide> list;
    std::vector<const Wide*> where;
    for (size_t i = 0; i < c.count; ++i) {
      Wide& w = list.emplace_back();
      w.id = int64_t(i);
      w.text = textOf(i);
      where.push_back(&w);
    }
    EXPECT_EQ(list.size(), c.count);
    EXPECT_EQ(list.blocks(), c.blocks);
    // Every element where it was put, by index and by iteration.
    size_t i = 0;
    for (const Wide& w : list) {
      EXPECT_EQ(&w, where[i]);
      EXPECT_EQ(&list[i], where[i]);
      EXPECT_EQ(w.id, int64_t(i));
      EXPECT_EQ(w.text, textOf(i));
      ++i;
    }
    EXPECT_EQ(i, c.count);
    if (c.count > 0) {
      EXPECT_EQ(&list.front(), where.front());
      EXPECT_EQ(&list.back(), where.back());
    }
  }
}

TEST(BlockList, ElementLargerThanABlock) {
  base::BlockList<Huge> list;
  std::vector<const Huge*> where;
  for (int64_t i = 0; i < 5; ++i) {
    where.push_back(&list.emplace_back());
    list.back().id = i;
  }
  EXPECT_EQ(list.blocks(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(&list[i], where[i]);
    EXPECT_EQ(list[i].id, int64_t(i));
  }
}

TEST(BlockList, ResizeAndClearKeepTheBlocks) {
  constexpr size_t k = base::BlockList<std::string>::kPerBlock;
  struct Case {
    size_t from, to;
  } cases[] = {
      {3 * k, k},      // to a block boundary
      {3 * k, k + 1},  // into the second block
      {k + 1, 0},      // all
      {5, 2 * k + 5},  // lengthened with empty texts across a boundary
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    base::BlockList<std::string> list;
    for (size_t i = 0; i < c.from; ++i) list.push_back(textOf(i));
    const std::string* first = &list[0];
    size_t blocks = list.blocks();
    list.resize(c.to);
    ASSERT_EQ(list.size(), c.to);
    for (size_t i = 0; i < c.to; ++i) EXPECT_EQ(list[i], i < c.from ? textOf(i) : "");
    EXPECT_EQ(list.blocks(), std::max(blocks, (c.to + k - 1) / k));
    // Filled again from where it ends, in the same blocks.
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back("again");
    EXPECT_EQ(&list[0], first);
    EXPECT_EQ(std::distance(list.begin(), list.end()), 1);
  }
}

TEST(BlockList, CopyMoveAndCompare) {
  constexpr size_t k = base::BlockList<std::string>::kPerBlock;
  base::BlockList<std::string> list;
  for (size_t i = 0; i < 2 * k + 7; ++i) list.push_back(textOf(i));
  const std::string* first = &list[0];

  base::BlockList<std::string> copy = list;
  EXPECT_EQ(copy, list);
  EXPECT_NE(&copy[0], first);
  copy.back() = "changed";
  EXPECT_FALSE(copy == list);

  // A move hands the blocks over: the elements stay where they are.
  base::BlockList<std::string> moved = std::move(list);
  EXPECT_EQ(&moved[0], first);
  EXPECT_EQ(moved.size(), 2 * k + 7);
  EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
  list.push_back("usable again");
  EXPECT_EQ(list[0], "usable again");

  copy = moved;
  EXPECT_EQ(copy, moved);
  copy = std::move(moved);
  EXPECT_EQ(&copy[0], first);

  // Made from a vector or a list of values, element by element.
  std::vector<std::string> v{"a", "b", "c"};
  base::BlockList<std::string> fromVector = v;
  base::BlockList<std::string> fromList{"a", "b", "c"};
  EXPECT_EQ(fromVector, fromList);
  std::optional<base::BlockList<std::string>> optional;
  optional = std::vector<std::string>{"x"};
  ASSERT_TRUE(optional);
  EXPECT_EQ((*optional)[0], "x");
}

TEST(BlockList, IteratorsSortAndSearchAcrossBlocks) {
  constexpr size_t k = base::BlockList<int64_t>::kPerBlock;
  base::BlockList<int64_t> list;
  const size_t n = 3 * k + 11;
  for (size_t i = 0; i < n; ++i) list.push_back(int64_t((i * 7919) % n));
  std::sort(list.begin(), list.end());
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(list[i], int64_t(i));
  auto it = std::lower_bound(list.begin(), list.end(), int64_t(k));
  EXPECT_EQ(it - list.begin(), std::ptrdiff_t(k));
  EXPECT_EQ(*(it - 1), int64_t(k - 1));
  EXPECT_EQ(it[1], int64_t(k + 1));
  const auto& constant = list;
  EXPECT_EQ(std::count_if(constant.begin(), constant.end(), [](int64_t v) { return v % 2 == 0; }),
            std::ptrdiff_t((n + 1) / 2));
  base::BlockList<int64_t>::const_iterator c = list.begin();
  EXPECT_EQ(c, constant.begin());
}

}  // namespace
