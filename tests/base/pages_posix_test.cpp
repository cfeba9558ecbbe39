#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/pages.hpp"

namespace {

// The share of the pages in [from, to) that are in memory.
double residentShare(char* from, char* to) {
  const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = uintptr_t(from) / page * page;
  const auto last = (uintptr_t(to) + page - 1) / page * page;
  if (last <= first) return 0;
  std::vector<unsigned char> in((last - first) / page);
  if (::mincore(reinterpret_cast<void*>(first), last - first, in.data()) != 0) return -1;
  size_t resident = 0;
  for (unsigned char c : in) resident += c & 1;
  return double(resident) / double(in.size());
}

// Blocks of 64 KB (taken from the heap, below the allocator's threshold for a
// mapping of their own), never written, up to `total` bytes; keepUp() after
// each when `heap` is given. Where the heap's end was before and after.
struct Grown {
  char *before, *after;
};
Grown allocate(std::vector<void*>& blocks, size_t total, base::HeapAhead* heap) {
  constexpr size_t kBlock = size_t(64) << 10;
  Grown g{static_cast<char*>(::sbrk(0)), nullptr};
  for (size_t n = 0; n < total; n += kBlock) {
    blocks.push_back(std::malloc(kBlock));
    if (heap != nullptr) heap->keepUp();
  }
  g.after = static_cast<char*>(::sbrk(0));
  return g;
}

// Once the heap has grown by the threshold, the pages it grows by are in
// memory before they are written, and it grows ahead by no more than a
// sixteenth of what it has grown; without it, memory never written stays out.
TEST(HeapAhead, ReadiesThePagesTheHeapGrowsBy) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the heap is glibc's";
#endif
  std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(thp, modes);
  if (modes.find("[always]") != std::string::npos)
    GTEST_SKIP() << "the system gives the heap large pages, in memory at once";
  if (const char* t = std::getenv("GLIBC_TUNABLES"); t != nullptr && *t != '\0')
    GTEST_SKIP() << "allocator settings from outside: " << t;
  constexpr size_t kTotal = base::HeapAhead::kHeapAheadFrom + (size_t(32) << 20);
  std::vector<void*> blocks;
  blocks.reserve(2 * kTotal / (size_t(64) << 10) + 2);

  // Without it: only the pages that hold the allocator's own headers.
  const Grown plain = allocate(blocks, kTotal, nullptr);
  ASSERT_GT(size_t(plain.after - plain.before), kTotal / 2) << "the heap did not grow";
  const double plainShare =
      residentShare(plain.before + base::HeapAhead::kHeapAheadFrom, plain.after);
  ASSERT_LT(plainShare, 0.5) << "memory never written is in memory already";

  Grown ahead;
  {
    base::HeapAhead heap;
    ahead = allocate(blocks, kTotal, &heap);
  }
  ASSERT_GT(size_t(ahead.after - ahead.before), kTotal / 2) << "the heap did not grow";
  EXPECT_GT(residentShare(ahead.before + base::HeapAhead::kHeapAheadFrom + (size_t(1) << 20),
                          ahead.after),
            0.99);
  const size_t grown = size_t(ahead.after - ahead.before);
  EXPECT_LE(grown, kTotal + kTotal / 16 + (size_t(1) << 20));
  for (void* b : blocks) std::free(b);
}

}  // namespace
