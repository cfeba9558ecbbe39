// How the generated estates are polled and watched: the one description that
// the estate generator (the document's "monitoring" member) and the fixture
// generator (the SWIS rows it is read from) both follow, node by node.
//
// SNMP v1, v2c (three communities, by credential name) and v3 nodes (SHA and
// AES, and one v3 credential whose details the account may not read), odd
// SNMP ports, WMI and agent nodes, three engines (a primary and two
// additional ones in one HA pool), threshold overrides on nodes and volumes,
// poller thresholds and details, and the reading account with one limitation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace facts {

enum class NodeKind { Snmp, Wmi, Agent };

// WMI for every other Windows node, an agent for every third Linux one.
inline NodeKind nodeKind(int64_t id, bool windows, bool linux) {
  if (windows && id % 2 == 0) return NodeKind::Wmi;
  if (linux && id % 3 == 0) return NodeKind::Agent;
  return NodeKind::Snmp;
}

inline const char* subType(NodeKind k) {
  return k == NodeKind::Wmi ? "WMI" : k == NodeKind::Agent ? "Agent" : "SNMP";
}

struct Credential {
  int64_t id;
  const char* name;
  const char* type;
  const char* userName;  // the SNMPv3 details; empty for the others
  const char* context;
  const char* authentication;
  const char* privacy;
  bool snmpv3;
  bool detailsReadable;  // false: Orion.SNMPv3Credentials has no row for it
};

inline constexpr const char* kCommunityType =
    "SolarWinds.Orion.Core.Models.Credentials.SnmpCredentialsV2";
inline constexpr const char* kV3Type = "SolarWinds.Orion.Core.Models.Credentials.SnmpCredentialsV3";
inline constexpr const char* kWindowsType =
    "SolarWinds.Orion.Core.SharedCredentials.Credentials.UsernamePasswordCredential";

inline constexpr Credential kCredentials[] = {
    {1, "public-ro", kCommunityType, "", "", "", "", false, true},
    {2, "site-a-ro", kCommunityType, "", "", "", "", false, true},
    {3, "site-b-ro", kCommunityType, "", "", "", "", false, true},
    {4, "legacy-v1", kCommunityType, "", "", "", "", false, true},
    {5, "core-v3", kV3Type, "orion-poller", "", "SHA1", "AES128", true, true},
    {6, "dmz-v3", kV3Type, "", "", "", "", true, false},
    {7, "windows-wmi", kWindowsType, "", "", "", "", false, true},
};
inline constexpr const char* kCredentialOwner = "Orion";

struct Polling {
  int64_t snmpVersion;  // 0 for WMI and agent nodes
  const char* port;
  int64_t engineID;
  int64_t pollInterval;  // seconds
  int64_t credentialID;  // 0: none
};

// Engine 1 (primary) polls four nodes in ten, engines 2 and 3 three each.
inline int64_t engineOf(int64_t id) {
  const int64_t d = id % 10;
  return d < 4 ? 1 : d < 7 ? 2 : 3;
}

inline Polling polling(int64_t id, NodeKind kind) {
  Polling p{0, "161", engineOf(id), 120, 0};
  if (id % 10 == 0) p.pollInterval = 300;
  if (id % 33 == 0) p.pollInterval = 60;
  if (kind != NodeKind::Snmp) return p;
  const int64_t d = id % 20;
  if (d == 0) {
    p.snmpVersion = 1;
    p.credentialID = 4;
  } else if (d <= 3) {
    p.snmpVersion = 3;
    p.credentialID = d == 3 ? 6 : 5;
  } else {
    p.snmpVersion = 2;
    p.credentialID = 1 + id % 3;
  }
  if (id % 50 == 7) p.port = "1161";
  if (id % 97 == 11) p.port = "16100";
  return p;
}

struct Engine {
  int64_t id;
  const char* serverName;
  const char* ip;
  const char* serverType;
  const char* displayName;
};

inline constexpr Engine kEngines[] = {
    {1, "ORION-MAIN", "10.200.0.10", "Primary", "Main polling engine"},
    {2, "ORION-APE-01", "10.200.0.11", "Additional", "Additional poller 1"},
    {3, "ORION-APE-02", "10.200.0.12", "Additional", "Additional poller 2"},
};
inline constexpr int64_t kPoolID = 1;
inline constexpr const char* kPoolName = "APE pool";
inline constexpr int64_t kPoolEngines[] = {2, 3};

struct Threshold {
  const char* name;
  std::optional<double> warning;
  std::optional<double> critical;
};

// A node's override of `rule` (0 CPU, 1 memory, 2 response time in ms, 3
// loss), if it has one.
inline constexpr int kNodeRules = 4;
inline std::optional<Threshold> nodeThreshold(int64_t id, int rule) {
  switch (rule) {
    case 0:
      if (id % 25 != 0) return std::nullopt;
      // One in forty of them has no warning level.
      return Threshold{"Nodes.Stats.CpuLoad",
                       id % 1000 == 0 ? std::nullopt : std::optional<double>(85), 95};
    case 1:
      if (id % 40 != 0) return std::nullopt;
      return Threshold{"Nodes.Stats.PercentMemoryUsed", 90, 97.5};
    case 2:
      if (id % 60 != 0) return std::nullopt;
      return Threshold{"Nodes.Stats.ResponseTime", 250, 800};
    case 3:
      if (id % 75 != 0) return std::nullopt;
      return Threshold{"Nodes.Stats.PercentLoss", 10, 40};
  }
  return std::nullopt;
}

inline std::optional<Threshold> volumeThreshold(int64_t volumeID) {
  if (volumeID % 500 != 7) return std::nullopt;
  return Threshold{"Volumes.Stats.PercentDiskUsed", 85, 95};
}

struct PollerThreshold {
  const char* warning;
  const char* critical;
};

// By the poller's position (from 1): most as number comparisons, one not. The
// positions are of pollers assigned to nodes (every fifth is assigned to none),
// so that the generated hosts' poller templates carry triggers.
inline std::optional<PollerThreshold> pollerThreshold(int64_t n) {
  if (n == 3) return PollerThreshold{"rising quickly", ""};
  if (n % 10 == 1) return PollerThreshold{"> 80", "> 90"};
  if (n % 10 == 6) return PollerThreshold{"<= 20", "<= 10"};
  return std::nullopt;
}

struct PollerDetails {
  const char* getType;
  int64_t pollInterval;  // minutes
  bool enabled;
  const char* mib;
};

inline PollerDetails pollerDetails(int64_t n, bool table) {
  static constexpr int64_t kIntervals[] = {10, 5, 15, 30};
  return PollerDetails{table ? "GetTable" : "Get", kIntervals[n % 4], n % 17 != 0,
                       table ? "CISCO-ENVMON-MIB" : ""};
}

// The reason the extraction gives for a v3 credential without details.
inline std::string noDetailsReason(int64_t credentialID) {
  return "no row for credential " + std::to_string(credentialID) +
         ": its user name, context and methods are unknown";
}

inline constexpr const char* kAccountID = "ORION\\svc-tarnwick";
inline constexpr int64_t kLimitationID = 3;
inline constexpr const char* kLimitation = "Group of Nodes: Leeds DC";

}  // namespace facts
