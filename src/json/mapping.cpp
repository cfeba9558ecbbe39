#include "json/mapping.hpp"

namespace json {

void encode(Writer& w, int64_t v) {
  w.integer(v);
}
void encode(Writer& w, double v) {
  w.number(v);
}
void encode(Writer& w, bool v) {
  w.boolean(v);
}
void encode(Writer& w, const std::string& v) {
  w.string(v);
}
void encode(Writer& w, const base::Time& v) {
  w.string(base::formatRFC3339(v));
}
void encode(Writer& w, const std::optional<int64_t>& v) {
  if (v) {
    w.integer(*v);
  } else {
    w.null();
  }
}
void encode(Writer& w, const std::optional<double>& v) {
  if (v) {
    w.number(*v);
  } else {
    w.null();
  }
}
void encode(Writer& w, const std::optional<std::map<std::string, std::string>>& v) {
  if (!v) {
    w.null();
    return;
  }
  w.beginObject();
  for (const auto& [k, val] : *v) {  // std::map orders keys by byte value
    w.key(k);
    w.string(val);
  }
  w.endObject();
}

}  // namespace json
