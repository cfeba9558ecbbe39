// The memory pages of the process: handing back those that will not be read
// again, and asking for large ones.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_LEAK_CHECK 1
#endif
#endif
#if TARNWICK_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace base {

// Releases the whole pages between `from` and `to` (a part of a buffer that its
// owner no longer reads); their content is undefined afterwards (zeros on
// Linux). Failing to release them only costs memory.
void releasePages(const char* from, const char* to);

// Has the C library's allocator take its memory in the system's large pages
// (transparent huge pages) where the system gives them only to those who ask:
// an estate's records take tens to hundreds of MB, and faulting them in a
// small page at a time costs more than reading them. Every thread then
// allocates from the one arena that gets them. The allocator takes that
// setting only as the process starts, so the program starts itself again,
// once, with it (`argv` as main got it; the call does not return then): the
// same file it runs (/proc/self/exe), marked by a variable of its own that the
// second start removes before anything else runs, giving the process back its
// name. Where there is nothing to gain (a privileged program, whose allocator
// settings the C library ignores), or the program cannot start again, it runs
// on as it is.
void useLargePages(char** argv);

// While it lives, has the C library's heap grow ahead of what is asked of it
// and makes the pages it grows by ready in one call each time (Linux with
// glibc: madvise MADV_POPULATE_WRITE), instead of one page fault for each
// small page as it is first written: decoding an estate's records allocates
// hundreds of MB of small blocks in a row, and those faults took a fifth of
// the time. It starts once the heap has grown by kHeapAheadFrom, and grows it
// by a sixteenth of what it has grown (at most kHeapAheadMost) each time: the
// memory it readies and is not used is at most that. A choice the user made
// for the allocator's padding (glibc.malloc.top_pad) is left alone; on other
// systems it does nothing. Call keepUp() now and then while allocating; it
// costs a comparison when the heap has not grown.
class HeapAhead {
 public:
  static constexpr size_t kHeapAheadFrom = size_t(8) << 20;
  static constexpr size_t kHeapAheadMost = size_t(32) << 20;

  HeapAhead();
  ~HeapAhead();
  HeapAhead(const HeapAhead&) = delete;
  HeapAhead& operator=(const HeapAhead&) = delete;

  void keepUp();

 private:
  char* start_ = nullptr;  // the heap's end when made; null: nothing to do
  char* ready_ = nullptr;  // the end up to which pages are ready
  size_t pad_ = 0;         // the padding asked of the allocator; 0: none yet
};

// Keeps `value` to the end of the process and never destroys it, for a value
// that holds only memory, just before the program ends: its memory then goes
// back to the system with the process, at once, instead of block by block
// (freeing the millions of records of an estate takes longer than decoding a
// good part of them). The leak checker of a sanitizer build is told so.
template <class T>
void keepToTheEnd(T&& value) {
  auto* kept = new std::remove_cvref_t<T>(std::forward<T>(value));
#if TARNWICK_LEAK_CHECK
  __lsan_ignore_object(kept);
#else
  (void)kept;
#endif
}

}  // namespace base
