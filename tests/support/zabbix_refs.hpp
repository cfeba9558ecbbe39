// The API files' references resolved as push resolves them, for the cases
// that send those files to a real server through the API themselves.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "json/writer.hpp"

namespace support {

// The JSON text of `v` into `w`, every {"$ref": KIND, "name": NAME} replaced
// by the id `resolve(KIND, NAME)` gives.
template <typename Resolve>
void writeResolved(json::Writer& w, simdjson::dom::element v, Resolve& resolve) {
  switch (v.type()) {
    case simdjson::dom::element_type::OBJECT: {
      simdjson::dom::object o = v;
      std::string_view kind, name;
      if (o["$ref"].get_string().get(kind) == simdjson::SUCCESS &&
          o["name"].get_string().get(name) == simdjson::SUCCESS) {
        w.string(resolve(std::string(kind), std::string(name)));
        return;
      }
      w.beginObject();
      for (auto [k, x] : o) {
        w.key(k);
        writeResolved(w, x, resolve);
      }
      w.endObject();
      return;
    }
    case simdjson::dom::element_type::ARRAY:
      w.beginArray();
      for (auto x : simdjson::dom::array(v)) writeResolved(w, x, resolve);
      w.endArray();
      return;
    case simdjson::dom::element_type::STRING:
      w.string(std::string_view(v));
      return;
    case simdjson::dom::element_type::INT64:
      w.integer(int64_t(v));
      return;
    default:
      w.raw(simdjson::minify(v));
      return;
  }
}

// The text member `member` of the first object of a get call's answer that
// has it; "" when none does.
inline std::string firstOf(const std::string& json, const char* member) {
  simdjson::dom::parser p;
  simdjson::dom::array list;
  if (p.parse(json).get_array().get(list) != simdjson::SUCCESS) return "";
  for (auto o : list) {
    std::string_view id;
    if (o[member].get_string().get(id) == simdjson::SUCCESS) return std::string(id);
  }
  return "";
}

}  // namespace support
