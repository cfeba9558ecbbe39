// Handing memory that will not be read again back to the system early, and
// taking room for long lists at once.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace base {

// The room given at once to a list that is growing long, in bytes. It is
// address space, which the system backs page by page as the list fills: the
// list is not moved as it grows (each move copies every element and touches
// fresh pages for all of them), and room never filled costs nothing.
inline constexpr size_t kListRoom = size_t(256) << 20;

// True when room taken but never filled costs nothing: the system backs memory
// only as it is written and does not count untouched room against a limit
// (Linux, unless its accounting is strict). Windows commits what is taken.
bool untouchedRoomIsFree();

// Gives `list` room for kListRoom bytes of elements, when it has less and such
// room is free; otherwise, or when the room cannot be had, it grows as it fills.
template <class T>
void takeListRoom(std::vector<T>& list) {
  if (list.capacity() >= kListRoom / sizeof(T) || !untouchedRoomIsFree()) return;
  try {
    list.reserve(kListRoom / sizeof(T));
  } catch (const std::bad_alloc&) {
  }
}

// Releases the whole pages between `from` and `to` (a part of a buffer that its
// owner no longer reads); their content is undefined afterwards (zeros on
// Linux). Failing to release them only costs memory.
void releasePages(const char* from, const char* to);

}  // namespace base
