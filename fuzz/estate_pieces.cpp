// The estate document read in pieces: no crash; a document the pieces give is
// the one the whole text gives, whatever the chunk size (the first byte).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "estate/document_json.hpp"
#include "estate/document_read.hpp"
#include "json/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the chunk size: 1 to 256 bytes.
  const size_t chunk = size_t(data[0]) + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t at = 0;
  auto pieces = estate::decodeInPieces(
      [&](char* to, size_t n) -> base::Result<size_t> {
        size_t k = std::min(n, text.size() - at);
        std::copy_n(text.data() + at, k, to);
        at += k;
        return k;
      },
      chunk);
  std::string padded;
  padded.reserve(text.size() + json::kPadding);
  padded.assign(text);
  auto whole = estate::decodeEstate(padded);
  if (pieces) {
    if (!whole) std::abort();  // the pieces took a document the whole text refuses
    if (estate::encodeEstate(*pieces) != estate::encodeEstate(*whole)) std::abort();
  }
  return 0;
}
