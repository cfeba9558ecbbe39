// The request body of one query, encoded once and reused by every attempt.
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "swis/internal.hpp"

namespace swis {
namespace {

// A parameter value is already JSON; it is checked, and the characters that the
// writer escapes everywhere (<, >, &, U+2028, U+2029) are escaped in it too. In
// valid JSON they can only stand inside strings, so the rewrite is textual.
base::Result<std::string> normaliseValue(const std::string& name, const std::string& value) {
  if (auto st = json::validate(value); !st) {
    return base::fail("json: cannot encode parameter " + name + ": " + st.error().text);
  }
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < value.size() && value[i + 1] == '\x80' &&
               (value[i + 2] == '\xA8' || value[i + 2] == '\xA9')) {
      out += value[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

base::Result<std::string> encodeBody(std::string_view query, const Params* params) {
  json::Writer w(false);
  w.beginObject();
  w.key("query");
  w.string(query);
  w.key("parameters");
  w.beginObject();
  if (params != nullptr) {
    for (const auto& [name, value] : *params) {  // std::map: ascending byte order
      auto v = normaliseValue(name, value);
      if (!v) return std::unexpected(v.error());
      w.key(name);
      w.raw(*v);
    }
  }
  w.endObject();
  w.endObject();
  return w.take();
}

}  // namespace swis
