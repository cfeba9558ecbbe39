// Writing the estate document piece by piece, so that a large document is never
// held in memory twice (once as records, once as text).
#pragma once

#include "base/files.hpp"
#include "estate/document.hpp"
#include "json/writer.hpp"

namespace estate {

inline constexpr size_t kWriteChunk = size_t(1) << 20;

// The document in two parts: the leading members (schema_version to
// custom_pollers, listed once in document_write.cpp), which the extraction has
// finished well before its end, then the rest. Together they are the same
// bytes as encodeEstate.
class DocumentWriter {
 public:
  explicit DocumentWriter(const base::Sink& sink, size_t chunk = kWriteChunk);

  // The opening of the document and its leading members; reads nothing else of `e`.
  void leading(const Estate& e);
  // Whatever leading() has not written, then the end of the document; every
  // piece is handed to the sink.
  void rest(const Estate& e);

 private:
  json::Writer w_;
  bool leading_ = false;
};

// Moves the leading members of `e` (the lists among them) into a new document,
// which also gets a copy of the schema version and the source; the lists are
// left absent in `e`.
Estate takeLeading(Estate& e);

// The same bytes as encodeEstate, handed to `sink` in pieces of about `chunk` bytes.
void encodeEstateTo(const Estate& e, const base::Sink& sink, size_t chunk = kWriteChunk);

}  // namespace estate
