// Test helper for Windows: holds a file open for reading, as another program
// (an editor, a viewer) would, until its standard input ends.
//
//   hold_open <path> <r|rw|rwd> <ready file>
//
// The letters name the sharing the handle grants others: reading, writing,
// deletion (which includes renaming over the file). Once the file is open the
// ready file is created; exit status 0, or 2 when the file cannot be opened.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 64;
  DWORD share = 0;
  for (const wchar_t* c = argv[2]; *c != L'\0'; ++c) {
    if (*c == L'r') share |= FILE_SHARE_READ;
    if (*c == L'w') share |= FILE_SHARE_WRITE;
    if (*c == L'd') share |= FILE_SHARE_DELETE;
  }
  HANDLE f = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 2;
  char first = 0;
  DWORD got = 0;
  (void)ReadFile(f, &first, 1, &got, nullptr);
  HANDLE ready =
      CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  char buf[256];
  DWORD n = 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(in, buf, sizeof buf, &n, nullptr) && n > 0) {
  }
  CloseHandle(f);
  return 0;
}
