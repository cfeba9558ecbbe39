#include "estate/document_write.hpp"

#include "estate/fields.hpp"

namespace estate {
namespace {

// The first member that is not a leading one.
constexpr std::string_view kFirstLate = "alert_definitions";

size_t firstLate() {
  auto fields = json::Fields<Estate>::get();
  size_t i = 0;
  while (i < fields.size() && fields[i].key != kFirstLate) ++i;
  return i;
}

void members(json::Writer& w, const Estate& e, size_t from, size_t to) {
  auto fields = json::Fields<Estate>::get();
  for (size_t i = from; i < to; ++i) {
    const auto& f = fields[i];
    if (f.omit != nullptr && f.omit(e)) continue;
    w.key(f.key);
    f.encode(w, e);
  }
}

}  // namespace

DocumentWriter::DocumentWriter(const base::Sink& sink, size_t chunk) : w_(true) {
  w_.setSink(sink, chunk);
}

void DocumentWriter::leading(const Estate& e) {
  if (leading_) return;
  w_.beginObject();
  members(w_, e, 0, firstLate());
  w_.flush();
  leading_ = true;
}

void DocumentWriter::rest(const Estate& e) {
  leading(e);
  members(w_, e, firstLate(), json::Fields<Estate>::get().size());
  w_.endObject();
  w_.out().push_back('\n');
  w_.flush();
}

Estate takeLeading(Estate& e) {
  Estate lead;
  lead.SchemaVersion = e.SchemaVersion;
  lead.Source = e.Source;
  auto take = [](auto& list) {
    auto out = std::move(list);
    list.reset();
    return out;
  };
  lead.Nodes = take(e.Nodes);
  lead.Interfaces = take(e.Interfaces);
  lead.Volumes = take(e.Volumes);
  lead.Groups = take(e.Groups);
  lead.CustomPollers = take(e.CustomPollers);
  return lead;
}

void encodeEstateTo(const Estate& e, const base::Sink& sink, size_t chunk) {
  DocumentWriter w(sink, chunk);
  w.rest(e);
}

}  // namespace estate
