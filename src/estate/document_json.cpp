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

base::Result<Estate> decodeEstate(std::string&& text) {
  simdjson::dom::parser parser;
  auto root = json::parseOne(parser, text);
  std::string().swap(text);  // the parsed tree holds its own copies of the texts
  if (!root) return std::unexpected(root.error());
  Estate e;
  if (auto st = json::decode(*root, e); !st) return std::unexpected(st.error());
  return e;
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
