#include "estate/document_write.hpp"

#include <iterator>
#include <utility>

#include "estate/fields.hpp"

namespace estate {
namespace {

// The leading members: the first entries of the field table (fields.cpp), in
// its order. They are the first part the writer puts out, and what takeLeading
// hands over. The lists among them are moved (nothing
// later in the extraction reads them); the schema version and the source are
// copied (the extraction still reads the source).
using Take = void (*)(Estate& to, Estate& from);

template <auto M>
constexpr Take copied() {
  return [](Estate& to, Estate& from) { to.*M = from.*M; };
}

template <auto M>
constexpr Take moved() {
  return [](Estate& to, Estate& from) {
    to.*M = std::move(from.*M);
    (from.*M).reset();
  };
}

constexpr Take kLeading[] = {
    copied<&Estate::SchemaVersion>(), copied<&Estate::Source>(), moved<&Estate::Nodes>(),
    moved<&Estate::Interfaces>(),     moved<&Estate::Volumes>(), moved<&Estate::Groups>(),
    moved<&Estate::CustomPollers>(),
};

// Index in the field table of the first member that is not a leading one.
constexpr size_t kFirstLate = std::size(kLeading);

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
  members(w_, e, 0, kFirstLate);
  w_.flush();
  leading_ = true;
}

void DocumentWriter::rest(const Estate& e) {
  leading(e);
  members(w_, e, kFirstLate, json::Fields<Estate>::get().size());
  w_.endObject();
  w_.out().push_back('\n');
  w_.flush();
}

Estate takeLeading(Estate& e) {
  Estate lead;
  for (Take take : kLeading) take(lead, e);
  return lead;
}

void encodeEstateTo(const Estate& e, const base::Sink& sink, size_t chunk) {
  DocumentWriter w(sink, chunk);
  w.rest(e);
}

}  // namespace estate
