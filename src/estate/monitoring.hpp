// How Orion polls and watches the estate: the document's "monitoring" member,
// read only when the extraction is asked for it (`extract --monitoring`). It
// never holds a secret: no community, no key, no passphrase, only the names and
// kinds of the credentials that hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/block_list.hpp"

namespace estate {

// One node's polling settings: Orion.Nodes and the node's read credential
// (Orion.NodeSettings, SettingName 'ROSNMPCredentialID').
struct NodePolling {
  int64_t NodeID = 0;
  int64_t SNMPVersion = 0;    // 0 not polled by SNMP, 1, 2 (v2c), 3
  std::string AgentPort;      // Orion's AgentPort text as it is: the SNMP port
  int64_t EngineID = 0;       // the polling engine (Orion.Engines)
  int64_t PollInterval = 0;   // seconds; 0 when Orion gave none
  int64_t CredentialID = 0;   // the read credential (Orion.Credential); 0 when none is known
  std::string UnmanageUntil;  // RFC 3339; empty when not unmanaged or not readable
};

// A polling engine (Orion.Engines) with the counts Orion keeps for it.
struct Engine {
  int64_t ID = 0;
  std::string ServerName;
  std::string IP;
  std::string ServerType;  // "Primary", "Additional", ...
  std::string DisplayName;
  int64_t Nodes = 0;
  int64_t Interfaces = 0;
  int64_t Volumes = 0;
  int64_t Elements = 0;
};

// A high-availability pool of polling engines (Orion.HA.Pools, PoolMembers).
struct EnginePool {
  int64_t ID = 0;
  std::string Name;
  std::vector<int64_t> EngineIDs;
};

// A credential by name and kind (Orion.Credential). For SNMPv3 credentials the
// user name, context and method names (Orion.SNMPv3Credentials) when the
// account may read them; empty otherwise.
struct Credential {
  int64_t ID = 0;
  std::string Name;
  std::string Type;   // Orion's CredentialType text
  std::string Owner;  // Orion's CredentialOwner text
  std::string UserName;
  std::string Context;
  std::string AuthenticationMethod;  // e.g. "SHA1", "MD5", "None"
  std::string PrivacyMethod;         // e.g. "AES128", "DES56", "None"
};

// A threshold of Orion.Thresholds: Name such as "Nodes.Stats.CpuLoad", in
// Orion's units (response time in milliseconds, the rest in percent).
struct Threshold {
  std::string EntityType;  // "Orion.Nodes", "Orion.Volumes", ...
  int64_t InstanceID = 0;  // the node or volume
  std::string Name;
  int64_t ThresholdType = 0;       // 1 a per-object override
  std::optional<double> Warning;   // Level1Value; none when Orion has none
  std::optional<double> Critical;  // Level2Value
};

// A custom poller's thresholds (Orion.NPM.CustomPollerThresholds), texts as
// Orion holds them (e.g. "> 80").
struct PollerThreshold {
  std::string CustomPollerID;
  std::string Warning;
  std::string Critical;
};

// The columns of a custom poller beyond the ones of the estate's
// custom_pollers list (Orion.NPM.CustomPollers).
struct PollerDetails {
  std::string CustomPollerID;
  std::string SNMPGetType;   // "Get", "GetNext", "GetTable", "GetSubtree", ...
  int64_t PollInterval = 0;  // minutes, as Orion holds it; 0 when none
  bool Enabled = true;
  std::string Description;
  std::string MIB;
};

// An Orion account limitation (Orion.Limitations).
struct Limitation {
  int64_t ID = 0;
  std::string Definition;
};

// The reading account's own rights (Orion.Accounts) and limitations.
struct Account {
  std::string AccountID;
  bool AllowAdmin = false;
  bool AllowNodeManagement = false;
  bool AllowAlertManagement = false;
  std::vector<Limitation> Limitations;
};

// A part of the monitoring facts that could not be read: the entity (or
// "Orion.Nodes.UnManageUntil" for a column) and why, in one line.
struct MissingPart {
  std::string Part;
  std::string Reason;
};

struct Monitoring {
  std::optional<base::BlockList<NodePolling>> Nodes;
  std::optional<std::vector<Engine>> Engines;
  std::optional<std::vector<EnginePool>> EnginePools;
  std::optional<std::vector<Credential>> Credentials;
  std::optional<std::vector<Threshold>> Thresholds;
  std::optional<std::vector<PollerThreshold>> PollerThresholds;
  std::optional<std::vector<PollerDetails>> Pollers;
  std::optional<estate::Account> Account;
  std::vector<MissingPart> Missing;
};

}  // namespace estate
