#include "estate/document_write.hpp"

#include "estate/fields.hpp"

namespace estate {

void encodeEstateTo(const Estate& e, const base::Sink& sink, size_t chunk) {
  json::Writer w(true);
  w.setSink(sink, chunk);
  json::encode(w, e);
  w.out().push_back('\n');
  w.flush();
}

}  // namespace estate
