// Estate documents written by hand for the polled cases: SNMP nodes whose
// addresses are test hosts (network namespaces of this machine, never real
// looking addresses: the polling daemon polls every host of its database),
// with the "monitoring" member's polling facts (SNMP version, port, read
// credential by name), the interfaces Orion monitors on each, and custom
// pollers assigned to every node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// An Orion credential by name: a community (v1 and v2c) or an SNMPv3 user.
struct PolledCredential {
  int64_t id = 0;
  std::string name;
  bool v3 = false;
  std::string userName;              // v3
  std::string authenticationMethod;  // v3, Orion's name: "SHA1", "MD5"
  std::string privacyMethod;         // v3, Orion's name: "AES128", "DES56"
};

struct PolledNode {
  std::string caption;
  std::string address;  // a test host's
  int snmpVersion = 2;  // Orion's SNMPVersion: 1, 2 (v2c), 3
  std::string port = "161";
  int64_t credentialId = 0;
  // The interfaces Orion monitors on the node, by ifName: none keeps the
  // template's discovery as it is.
  std::vector<std::string> interfaces;
};

// A custom poller, assigned to every node.
struct PolledPoller {
  std::string id, name, oid, valueType, unit;
  std::string getType;  // Orion's SNMPGetType: "Get", "GetTable", ...
};

// The document: one group, the nodes (ids 1, 2... in order), their
// interfaces, the pollers, and the monitoring member (one primary engine, the
// credentials, the pollers' details; nothing missing).
std::string polledEstate(const std::vector<PolledNode>& nodes,
                         const std::vector<PolledCredential>& credentials,
                         const std::vector<PolledPoller>& pollers);

}  // namespace support
