#include "estate/document_json.hpp"

#include "estate/fields.hpp"

namespace estate {

std::string encodeEstate(const Estate& e) {
  json::Writer w(true);
  json::encode(w, e);
  w.out().push_back('\n');
  return w.take();
}

base::Result<Estate> decodeEstate(const std::string& text) {
  simdjson::dom::parser parser;
  return json::decodeDocument<Estate>(parser, text);
}

std::string encodeGaps(const std::vector<Gap>& gaps) {
  json::Writer w(true);
  w.beginArray();
  for (const auto& g : gaps) json::encode(w, g);
  w.endArray();
  w.out().push_back('\n');
  return w.take();
}

}  // namespace estate
