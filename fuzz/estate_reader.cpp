// The estate document reader: no crash; a document it accepts reads back the same
// after being written; the redaction pass runs over it without crashing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "estate/document_json.hpp"
#include "json/reader.hpp"
#include "redact/redact.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  text.reserve(size + json::kPadding);
  text.assign(reinterpret_cast<const char*>(data), size);
  auto doc = estate::decodeEstate(text);
  if (!doc) return 0;

  std::string once = estate::encodeEstate(*doc);
  std::string padded;
  padded.reserve(once.size() + json::kPadding);
  padded.assign(once);
  auto again = estate::decodeEstate(padded);
  if (!again) std::abort();  // the writer produced a document the reader refuses
  if (estate::encodeEstate(*again) != once) std::abort();  // not stable across a round trip

  (void)redact::redact(*doc);
  return 0;
}
