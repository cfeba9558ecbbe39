// The API files' references resolved as push resolves them, for the cases
// that send those files to a real server through the API themselves.
#pragma once

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "json/writer.hpp"
#include "support/json_text.hpp"
#include "support/zabbix_api.hpp"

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

// Resolves a reference by name through the server's get calls, each kind and
// name asked once: a host by its technical name, the rest by their names.
struct RefResolver {
  ZabbixApi& api;
  std::map<std::string, std::string> ids{};  // "kind:name" -> id

  std::string operator()(const std::string& kind, const std::string& name) {
    auto [it, fresh] = ids.try_emplace(kind + ":" + name);
    if (!fresh) return it->second;
    const std::string filter = "{\"filter\":{\"" + std::string(kind == "host" ? "host" : "name") +
                               "\":[" + jsonQuote(name) + "]}}";
    if (kind == "host") it->second = firstOf(api.call("host.get", filter), "hostid");
    if (kind == "hostgroup") it->second = firstOf(api.call("hostgroup.get", filter), "groupid");
    if (kind == "usergroup") it->second = firstOf(api.call("usergroup.get", filter), "usrgrpid");
    EXPECT_FALSE(it->second.empty()) << kind << " " << name << " does not exist";
    return it->second;
  }
};

}  // namespace support
