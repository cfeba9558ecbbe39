// Finding where an object or a list ends, 64 bytes at a time: the quotes,
// backslashes and brackets of a block are found at once with the processor's
// vector instructions (SSE2, or AVX2 where the processor has it; plain code on
// other processors), texts and escapes are worked out as bit masks, and only
// the brackets outside texts are looked at one by one. The text may come in
// chunks: whether the scan stands inside a text, and whether the next byte is
// escaped, carry over from one chunk to the next. A backslash escapes the byte
// after it wherever it stands: outside a text it is malformed, which the parse
// of the piece then finds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace json {

// How the bytes of a block are classified.
enum class ScanPath {
  Portable,  // one byte at a time, on any processor
  Sse2,      // x86-64 (every such processor has SSE2)
  Avx2,      // x86-64 with AVX2
};

// The fastest way this processor has.
ScanPath bestScanPath();

// Whether this processor, and this build, can take `path`.
bool scanPathAvailable(ScanPath path);

// Nesting the scan follows; deeper is a fault.
inline constexpr size_t kMaxScanDepth = 64;

// Where a scan stands between chunks.
struct StructureScan {
  uint64_t inText = 0;   // all ones inside a text
  uint64_t escaped = 0;  // 1 when the next byte is escaped
  size_t depth = 0;
  char closers[kMaxScanDepth] = {};  // the brackets that close each open level
};

enum class ScanEnd {
  More,      // the chunk ended inside the value
  Closed,    // the value closed
  Mismatch,  // a bracket that closes nothing open, or the wrong kind
  TooDeep,   // nesting deeper than kMaxScanDepth
};

struct ScanStep {
  ScanEnd end;
  size_t at;  // Closed: just past the closing bracket; a fault: at the bracket
};

// Scans the `n` bytes at `p`, the next part of a value that starts with its
// opening bracket (given to the first scan of a fresh StructureScan), up to the
// bracket that closes it.
ScanStep scanStructure(ScanPath path, StructureScan& s, const char* p, size_t n);

// The first quote or backslash in [p, e), or e.
const char* findQuoteOrBackslash(ScanPath path, const char* p, const char* e);

}  // namespace json
