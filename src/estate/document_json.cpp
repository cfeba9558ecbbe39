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
  json::Parser parser;
  if (text.capacity() >= text.size() + json::kPadding)
    return json::decodeText<Estate>(parser, text, json::Strictness::Document);
  std::string padded;
  padded.reserve(text.size() + json::kPadding);
  padded.assign(text);
  return json::decodeText<Estate>(parser, padded, json::Strictness::Document);
}

base::Result<Estate> decodeEstate(std::string&& text) {
  std::string owned = std::move(text);
  if (owned.capacity() < owned.size() + json::kPadding)
    owned.reserve(owned.size() + json::kPadding);
  base::Result<Estate> e;
  {
    // The parser's index lives only as long as the walk, and the text is handed
    // back page by page as the records fill.
    json::Parser parser;
    e = json::decodeText<Estate>(parser, owned, json::Strictness::Document, true);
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
