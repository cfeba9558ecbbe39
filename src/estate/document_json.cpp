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
  simdjson::ondemand::parser parser;
  if (text.capacity() >= text.size() + simdjson::SIMDJSON_PADDING) {
    return json::decodeOnDemand<Estate>(parser, simdjson::padded_string_view(text));
  }
  simdjson::padded_string padded(text);
  return json::decodeOnDemand<Estate>(parser, padded);
}

base::Result<Estate> decodeEstate(std::string&& text) {
  std::string owned = std::move(text);
  base::Result<Estate> e;
  {
    // The parser's index lives only as long as the walk, and the text is handed
    // back page by page as the records fill.
    simdjson::ondemand::parser parser;
    if (owned.capacity() >= owned.size() + simdjson::SIMDJSON_PADDING) {
      e = json::decodeOnDemand<Estate>(parser, simdjson::padded_string_view(owned), true);
    } else {
      simdjson::padded_string padded(owned);
      std::string().swap(owned);
      e = json::decodeOnDemand<Estate>(parser, padded, true);
    }
  }
  std::string().swap(owned);  // the records hold their own copies of the texts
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
