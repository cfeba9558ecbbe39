// The objects of a real server's get calls as the poller cases compare them.
#pragma once

#include <gtest/gtest.h>
#include <simdjson.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zabbix_test {

// The API's numbers for the import format's value type names.
inline std::string valueTypeNumber(std::string_view t) {
  return t == "FLOAT" ? "0" : t == "CHAR" ? "1" : t == "UNSIGNED" ? "3" : "4";
}

// An API object as a map of its plain members, its preprocessing steps as
// "type:param|param" texts, and the descriptions of the triggers it depends on.
struct Got {
  std::map<std::string, std::string> member;
  std::vector<std::string> steps, dependencies;
};

// The objects of a get call's answer by their member `by`.
inline std::map<std::string, Got> byKey(const std::string& json, const std::string& by = "key_") {
  std::map<std::string, Got> out;
  simdjson::dom::parser p;
  simdjson::dom::array list;
  EXPECT_EQ(p.parse(json).get_array().get(list), simdjson::SUCCESS) << json;
  for (auto o : list) {
    Got g;
    for (auto [k, v] : o.get_object()) {
      std::string_view s;
      if (v.get_string().get(s) == simdjson::SUCCESS) g.member[std::string(k)] = std::string(s);
    }
    simdjson::dom::array steps;
    if (o["preprocessing"].get_array().get(steps) == simdjson::SUCCESS) {
      for (auto st : steps) {
        std::string params(std::string_view(st["params"].get_string()));
        for (auto& c : params)
          if (c == '\n') c = '|';
        g.steps.push_back(std::string(std::string_view(st["type"].get_string())) + ":" + params);
      }
    }
    simdjson::dom::array deps;
    if (o["dependencies"].get_array().get(deps) == simdjson::SUCCESS) {
      for (auto d : deps) g.dependencies.emplace_back(std::string_view(d["description"]));
    }
    out[g.member[by]] = g;
  }
  return out;
}

}  // namespace zabbix_test
