// Estate documents made to test the size of the HTML page: every text field
// very long, thousands of gap kinds, a list of modules a million long.
#pragma once

#include <cstddef>
#include <string>

namespace support {

// A JSON string of `chars` characters (quotes included): markup characters,
// quotes and a two-byte letter over and over, so that the escaped form is
// longer than the text.
inline std::string longJSONText(size_t chars) {
  static const char* const kUnit[] = {"a", "<", "&", "\\\"", "\xc3\xa9"};  // a < & " é
  std::string s = "\"";
  s.reserve(chars * 2 + 2);
  for (size_t i = 0; i < chars; ++i) s += kUnit[i % 5];
  s += "\"";
  return s;
}

// Two of each record, every text field `chars` characters long, alert
// conditions three to a list, gaps of three kinds naming the records.
inline std::string longTextsDocument(size_t chars) {
  const std::string t = longJSONText(chars);
  std::string d = "{\"schema_version\": \"1.0\", \"source\": {\"product\": " + t +
                  ", \"version\": " + t + ", \"modules\": [" + t + ", " + t +
                  "], \"redacted\": false}, \"alert_history_available\": true";
  auto list = [&](const char* name, const std::string& (*row)(int, const std::string&)) {
    d += std::string(", \"") + name + "\": [" + row(1, t) + ", " + row(2, t) + "]";
  };
  static std::string buf;
  list("nodes", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"id\": " + std::to_string(id) + ", \"caption\": " + t + ", \"ip_address\": " + t +
          ", \"dns\": " + t + ", \"vendor\": " + t + ", \"machine_type\": " + t +
          ", \"sys_object_id\": " + t + ", \"object_subtype\": " + t + ", \"poller\": " + t +
          ", \"status\": " + std::to_string(id == 1 ? 2 : 9) +
          ", \"custom_properties\": {\"A\": " + t + "}, \"location\": " + t + "}";
    return buf;
  });
  list("interfaces", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"id\": " + std::to_string(id) + ", \"node_id\": 1, \"if_name\": " + t +
          ", \"if_alias\": " + t + ", \"if_type\": " + t + ", \"mac\": " + t + "}";
    return buf;
  });
  list("volumes", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"id\": " + std::to_string(id) + ", \"node_id\": 1, \"name\": " + t +
          ", \"type\": " + t + "}";
    return buf;
  });
  list("groups", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"id\": " + std::to_string(id) + ", \"name\": " + t + ", \"kind\": " + t + "}";
    return buf;
  });
  list("custom_pollers", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"id\": " + t.substr(0, t.size() - 1) + std::to_string(id) + "\", \"name\": " + t +
          ", \"oid\": " + t + ", \"target_kind\": " + t + ", \"value_type\": " + t +
          ", \"unit\": " + t + "}";
    return buf;
  });
  list("alert_definitions", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"id\": " + std::to_string(id) + ", \"name\": " + t +
          ", \"enabled\": false, \"object_kind\": " + t + ", \"trigger_conditions\": [" + t + ", " +
          t + ", " + t + "], \"reset_conditions\": [" + t + ", " + t + ", " + t +
          "], \"notification_actions\": [{\"medium\": " + t + ", \"recipient\": " + t +
          "}], \"fire_count_12_months\": " + std::to_string(id) + "}";
    return buf;
  });
  list("subnets", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"id\": " + std::to_string(id) + ", \"cidr\": " + t + ", \"name\": " + t +
          ", \"vlan\": " + t + ", \"site\": " + t + "}";
    return buf;
  });
  list("device_inventory", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"node_id\": " + std::to_string(id) + ", \"vendor\": " + t + ", \"model\": " + t +
          ", \"firmware\": " + t + ", \"serial\": " + t + ", \"os_version\": " + t + "}";
    return buf;
  });
  list("gaps", [](int id, const std::string& t) -> const std::string& {
    buf = "{\"kind\": " + t + ", \"subject_ref\": \"node:" + std::to_string(id) +
          "\", \"detail\": " + t + "}, {\"kind\": \"unassigned_poller\", \"subject_ref\": " + t +
          ", \"detail\": " + t + "}";
    return buf;
  });
  return d + "}";
}

// `kinds` gaps, each of a kind of its own.
inline std::string manyGapKindsDocument(size_t kinds) {
  std::string d =
      "{\"schema_version\": \"1.0\", \"source\": {\"product\": \"Orion\", \"redacted\": false}, "
      "\"gaps\": [";
  for (size_t i = 0; i < kinds; ++i) {
    if (i > 0) d += ", ";
    d += "{\"kind\": \"made-up-kind-" + std::to_string(i) +
         "\", \"subject_ref\": \"node:" + std::to_string(i) +
         "\", \"detail\": \"a gap of a kind of its own\"}";
  }
  return d + "]}";
}

// A source with `n` modules, and one node (down) for the page's tables.
inline std::string manyModulesDocument(size_t n) {
  std::string d =
      "{\"schema_version\": \"1.0\", \"nodes\": [{\"id\": 1, \"caption\": \"sw-01\", \"status\": "
      "2}], \"source\": {\"product\": \"Orion\", \"modules\": [";
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) d += ", ";
    d += "\"MODULE" + std::to_string(i) + "\"";
  }
  return d + "], \"redacted\": false}}";
}

}  // namespace support
