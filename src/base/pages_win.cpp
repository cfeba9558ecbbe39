#include <windows.h>

#include <cstdint>

#include "base/pages.hpp"

namespace base {

void releasePages(const char* from, const char* to) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const auto page = uintptr_t(info.dwPageSize);
  const auto first = (uintptr_t(from) + page - 1) / page * page;
  const auto last = uintptr_t(to) / page * page;
  if (last <= first) return;
  void* start = reinterpret_cast<void*>(first);
  const SIZE_T length = last - first;
  // DiscardVirtualMemory (Windows 8.1 and later) hands the pages back at once;
  // it is looked up when needed, as Wine lacks it. MEM_RESET, the older way,
  // lets the system drop them when it needs the memory. Either way the pages
  // keep their addresses and their content is undefined afterwards, which the
  // reader never looks at again.
  using Discard = DWORD(WINAPI*)(PVOID, SIZE_T);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto discard = kernel != nullptr ? reinterpret_cast<Discard>(reinterpret_cast<void (*)()>(
                                         GetProcAddress(kernel, "DiscardVirtualMemory")))
                                   : nullptr;
  if (discard != nullptr && discard(start, length) == ERROR_SUCCESS) return;
  (void)VirtualAlloc(start, length, MEM_RESET, PAGE_READWRITE);
}

// Large pages on Windows need a privilege that users do not have.
void useLargePages(char**) {}

// The Windows heap takes its memory in its own way.
HeapAhead::HeapAhead() {}
HeapAhead::~HeapAhead() {}
void HeapAhead::keepUp() {}

}  // namespace base
