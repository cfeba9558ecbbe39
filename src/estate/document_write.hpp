// Writing the estate document piece by piece, so that a large document is never
// held in memory twice (once as records, once as text).
#pragma once

#include "base/files.hpp"
#include "estate/document.hpp"

namespace estate {

// The same bytes as encodeEstate, handed to `sink` in pieces of about `chunk` bytes.
void encodeEstateTo(const Estate& e, const base::Sink& sink, size_t chunk = size_t(1) << 20);

}  // namespace estate
