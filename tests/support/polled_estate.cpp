/*
 * Writes an estate document as text, section by section, from three lists. A node's id is its
 * position in the list plus one, and the interfaces, the group, the pollers and the polling facts
 * refer to nodes by that number, so the loops over the nodes must number them alike. Texts from
 * the caller go through the JSON quoting; the fixed parts are literals that open and close the
 * arrays between the loops.
 */
#include "support/polled_estate.hpp"

#include "support/json_text.hpp"

namespace support {
namespace {

std::string q(const std::string& s) {
  return jsonQuote(s);
}

// Orion's credential types.
constexpr const char* kCommunityType = "SolarWinds.Orion.Core.Models.Credentials.SnmpCredentialsV2";
constexpr const char* kV3Type = "SolarWinds.Orion.Core.Models.Credentials.SnmpCredentialsV3";

}  // namespace

std::string polledEstate(const std::vector<PolledNode>& nodes,
                         const std::vector<PolledCredential>& credentials,
                         const std::vector<PolledPoller>& pollers) {
  std::string ids;
  // The ids of all nodes joined by commas, "1,2,3" for three nodes. The group and each custom
  // poller put them between brackets, so without nodes these become empty arrays.
  for (size_t i = 0; i < nodes.size(); ++i) ids += (i ? "," : "") + std::to_string(i + 1);
  std::string o = R"({"schema_version":"1.0","source":{"product":"Orion","version":"2024.2",)"
                  R"("modules":["NPM"],"extracted_at":"2027-01-03T10:00:00Z","redacted":false},)";
  o += "\n\"nodes\":[";
  for (size_t i = 0; i < nodes.size(); ++i) {
    const PolledNode& n = nodes[i];
    o += i ? ",\n" : "\n";
    o += R"({"id":)" + std::to_string(i + 1) + R"(,"caption":)" + q(n.caption) +
         R"(,"ip_address":)" + q(n.address) +
         R"(,"dns":"","vendor":"net-snmp","machine_type":"Linux",)"
         R"("sys_object_id":"1.3.6.1.4.1.8072.3.2.10","object_subtype":"SNMP","poller":"",)"
         R"("status":1,"group_ids":[1],"custom_properties":{},"location":"",)"
         R"("in_maintenance":false})";
  }
  o += "],\n\"interfaces\":[";
  // Runs on across the nodes, so that an interface id is unique in the document: with two
  // interfaces on the first node and one on the second, the last has id 3, node_id 2 and if_index
  // 3. After the loop it is the number of interfaces, which the engine's record needs.
  int interfaceId = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    for (const std::string& name : nodes[i].interfaces) {
      // Tested before the increment: zero only for the first interface of the document, so no
      // comma leads even when the first nodes have none.
      o += interfaceId ? ",\n" : "\n";
      ++interfaceId;
      o += R"({"id":)" + std::to_string(interfaceId) + R"(,"node_id":)" + std::to_string(i + 1) +
           R"(,"if_name":)" + q(name) + R"(,"if_index":)" + std::to_string(interfaceId) +
           R"(,"if_alias":"","if_type":"ethernetCsmacd","if_speed":1000000000,)"
           R"("mac":"02:00:00:00:00:01","admin_status":1,"oper_status":1})";
    }
  }
  o += "],\n\"volumes\":[],\n\"groups\":[";
  o +=
      R"({"id":1,"name":"Polled test hosts","kind":"container","parent_id":0,"member_node_ids":[)" +
      ids + "]}";
  o += "],\n\"custom_pollers\":[";
  for (size_t i = 0; i < pollers.size(); ++i) {
    const PolledPoller& p = pollers[i];
    o += i ? ",\n" : "\n";
    o += R"({"id":)" + q(p.id) + R"(,"name":)" + q(p.name) + R"(,"oid":)" + q(p.oid) +
         R"(,"target_kind":"Node","value_type":)" + q(p.valueType) + R"(,"unit":)" + q(p.unit) +
         R"(,"assigned_node_ids":[)" + ids + "]}";
  }
  o += "],\n\"alert_definitions\":[],\"alert_history_available\":true,\"subnets\":[],"
       "\"device_inventory\":[],\"gaps\":[],\n\"monitoring\":{\"nodes\":[";
  for (size_t i = 0; i < nodes.size(); ++i) {
    const PolledNode& n = nodes[i];
    o += i ? ",\n" : "\n";
    // The credential id is written as given; the caller makes it match the id of an entry in
    // `credentials`. Engine 1 is the single engine written below.
    o += R"({"node_id":)" + std::to_string(i + 1) + R"(,"snmp_version":)" +
         std::to_string(n.snmpVersion) + R"(,"agent_port":)" + q(n.port) +
         R"(,"engine_id":1,"poll_interval":120,"credential_id":)" + std::to_string(n.credentialId) +
         "}";
  }
  o += "],\n\"engines\":[";
  // The engine's totals follow from the lists: two nodes with three interfaces in all give 5
  // elements, as there are no volumes.
  o += R"({"id":1,"server_name":"orion-main","ip":"127.0.0.1","server_type":"Primary",)"
       R"("display_name":"orion-main","nodes":)" +
       std::to_string(nodes.size()) + R"(,"interfaces":)" + std::to_string(interfaceId) +
       R"(,"volumes":0,"elements":)" + std::to_string(nodes.size() + interfaceId) + "}";
  o += "],\n\"engine_pools\":[],\n\"credentials\":[";
  for (size_t i = 0; i < credentials.size(); ++i) {
    const PolledCredential& c = credentials[i];
    o += i ? ",\n" : "\n";
    // The v3 flag picks the type only. The user and method fields are written for a community as
    // well, as empty texts unless the caller set them.
    o += R"({"id":)" + std::to_string(c.id) + R"(,"name":)" + q(c.name) + R"(,"type":)" +
         q(c.v3 ? kV3Type : kCommunityType) + R"(,"owner":"Orion","user_name":)" + q(c.userName) +
         R"(,"context":"","authentication_method":)" + q(c.authenticationMethod) +
         R"(,"privacy_method":)" + q(c.privacyMethod) + "}";
  }
  o += "],\n\"thresholds\":[],\n\"poller_thresholds\":[],\n\"pollers\":[";
  for (size_t i = 0; i < pollers.size(); ++i) {
    const PolledPoller& p = pollers[i];
    o += i ? ",\n" : "\n";
    // The second record of the same poller: custom_poller_id repeats the id written under
    // "custom_pollers", which ties the two together.
    o += R"({"custom_poller_id":)" + q(p.id) + R"(,"snmp_get_type":)" + q(p.getType) +
         R"(,"poll_interval":1,"enabled":true,"description":"","mib":""})";
  }
  // The closing brackets end, in order, the "missing" array, the "monitoring" object and the
  // document.
  o += "],\n\"account\":{\"account_id\":\"reader\",\"allow_admin\":false,"
       "\"allow_node_management\":true,\"allow_alert_management\":false,\"limitations\":[]},\n"
       "\"missing\":[]}}\n";
  return o;
}

}  // namespace support
