// An estate with Orion's monitoring facts for every case the SNMP interfaces,
// proxies and maintenance periods tell apart, built in code, and the plan's
// expectations of it.
#pragma once

#include <string>
#include <vector>

#include "base/time.hpp"
#include "plan_fixture.hpp"
#include "zabbix/plan.hpp"

namespace zabbix_test {

// 2027-01-02T10:00:00Z, the estate's extraction.
inline constexpr int64_t kExtracted = 1798884000;

// The plan's options for `version`, hosts naming their proxies or not.
inline zabbix::PlanOptions planOptions(zabbix::Version version, bool proxies = false) {
  // Options not set here keep the defaults of PlanOptions, so a test that needs another one sets
  // it on the result.
  zabbix::PlanOptions o;
  o.version = version;
  o.proxies = proxies;
  return o;
}

// The trailing fields default to empty, so a community credential needs only its ID, name and
// type. An SNMPv3 credential given no more than that, as 24 is, stands for one whose details were
// not read.
inline estate::Credential credential(int64_t id, std::string name, std::string type,
                                     std::string user = "", std::string context = "",
                                     std::string auth = "", std::string priv = "") {
  estate::Credential c;
  c.ID = id;
  c.Name = std::move(name);
  c.Type = std::move(type);
  c.UserName = std::move(user);
  c.Context = std::move(context);
  c.AuthenticationMethod = std::move(auth);
  c.PrivacyMethod = std::move(priv);
  return c;
}

// The totals are made up from `nodes`, not counted from polledNodes(): 9 nodes give 90 interfaces
// and 18 volumes.
inline estate::Engine engine(int64_t id, std::string server, std::string ip, std::string type,
                             int64_t nodes) {
  estate::Engine g;
  g.ID = id;
  g.ServerName = std::move(server);
  g.IP = std::move(ip);
  g.ServerType = std::move(type);
  // Copied from the field, because `server` has already been moved from.
  g.DisplayName = g.ServerName;
  g.Nodes = nodes;
  g.Interfaces = nodes * 10;
  g.Volumes = nodes * 2;
  return g;
}

// One node of the estate and its polling facts.
struct PolledNode {
  int64_t id;
  const char* caption;
  const char* poll;  // Orion's ObjectSubType
  int64_t version;
  // Kept as text so that a row can hold a padded, empty or non-numeric port.
  const char* port;
  // 0 where the node has no credential; otherwise an ID from credentials().
  int64_t credential;
  int64_t engine;
  // A negative value is a window that ended before the extraction.
  int64_t unmanagedFor = 0;  // seconds after the extraction the window ends; 0: managed
};

// The credential names with quotes, a backslash and one too long for a
// context; SNMPv3 credentials readable with every level, one not readable,
// one with a protocol Zabbix lacks.
inline const std::string kLongName(50, 'L');
// IDs 11 to 15 are community credentials and 21 to 27 SNMPv3 ones; polledNodes() refers to them by
// these numbers. Node 1 polls SNMPv1 with 11, a V2 type, so the version has to come from the node
// and not from the credential.
inline std::vector<estate::Credential> credentials() {
  return {
      credential(11, "public-ro", "SnmpCredentialsV2"),
      credential(12, "site-a", "SnmpCredentialsV2"),
      credential(13, "Lab \"B\" \\ net", "SnmpCredentialsV2"),
      credential(14, kLongName, "SnmpCredentialsV2"),
      credential(15, "ends\\", "SnmpCredentialsV2"),
      credential(21, "v3-ops", "SnmpCredentialsV3", "ops", "", "SHA1", "AES128"),
      credential(22, "v3-mon", "SnmpCredentialsV3", "mon", "ctx1", "MD5", "None"),
      credential(23, "v3-ro", "SnmpCredentialsV3", "ro", "", "None", "None"),
      credential(24, "v3-locked", "SnmpCredentialsV3"),
      credential(25, "v3-strong", "SnmpCredentialsV3", "strong", "", "SHA-256", "AES256"),
      credential(26, "v3-3des", "SnmpCredentialsV3", "old", "", "SHA1", "3DES"),
      credential(27, "v3-brace", "SnmpCredentialsV3", "{$USER}", "", "SHA1", "AES128"),
  };
}

// The server tests count these rows: 21 hosts, 14 of them on engines 2, 3 and 4, and two
// maintenance periods, so a new row may change those numbers. Nodes 13 and 14 end their windows at
// the same moment and share a period, 15 ends later, and 16 is already past. Node 19 names engine
// 9, which monitoredEstate() does not define.
inline std::vector<PolledNode> polledNodes() {
  return {
      {1, "v1-public", "SNMP", 1, "161", 11, 1},
      {2, "v2-site-a", "SNMP", 2, "1161", 12, 1},
      {3, "v2-quoted", "SNMP", 2, " 161 ", 13, 1},
      {4, "v2-nocred", "SNMP", 2, "abc", 0, 1},
      {5, "v3-authpriv", "SNMP", 3, "161", 21, 2},
      {6, "v3-authnopriv", "SNMP", 3, "16100", 22, 2},
      {7, "v3-noauth", "SNMP", 3, "161", 23, 2},
      {8, "v3-unread", "SNMP", 3, "161", 24, 2},
      {9, "v3-nocred", "SNMP", 3, "161", 0, 2},
      {10, "v2-longname", "SNMP", 2, "65535", 14, 3},
      {11, "wmi-node", "WMI", 0, "161", 0, 4},
      {12, "icmp-node", "ICMP", 0, "", 0, 4},
      {13, "unmanaged-a", "SNMP", 2, "161", 12, 2, 10 * 86400},
      {14, "unmanaged-b", "SNMP", 2, "161", 12, 2, 10 * 86400},
      {15, "unmanaged-c", "SNMP", 2, "161", 12, 3, 30 * 86400},
      {16, "unmanaged-past", "SNMP", 2, "161", 12, 3, -86400},
      {17, "v3-strong", "SNMP", 3, "161", 25, 3},
      {18, "v3-3des", "SNMP", 3, "0", 26, 3},
      {19, "v2-backslash", "SNMP", 2, "161", 15, 9},
      {21, "v3-brace", "SNMP", 3, "161", 27, 1},
      {20, "v2-nofacts", "SNMP", 2, "161", 12, 1},  // no polling row
  };
}

inline estate::Estate monitoredEstate() {
  std::vector<estate::Node> nodes;
  estate::Monitoring m;
  base::BlockList<estate::NodePolling> polling;
  for (const PolledNode& p : polledNodes()) {
    estate::Node n = node(p.id, p.caption);
    n.ObjectSubType = p.poll;
    if (p.unmanagedFor != 0) n.Status = estate::kNodeStatusUnmanaged;
    nodes.push_back(n);
    // The node is already in the estate at this point, so it stays there without polling facts.
    if (p.id == 20) continue;
    estate::NodePolling np;
    np.NodeID = p.id;
    np.SNMPVersion = p.version;
    np.AgentPort = p.port;
    np.EngineID = p.engine;
    np.PollInterval = 120;
    np.CredentialID = p.credential;
    if (p.unmanagedFor != 0)
      np.UnmanageUntil = base::formatRFC3339(base::Time{kExtracted + p.unmanagedFor, 0, 0});
    polling.push_back(np);
  }
  m.Nodes = std::move(polling);
  m.Engines = std::vector<estate::Engine>{
      engine(1, "orion-main", "10.1.0.1", "Primary", 4),
      engine(2, "poller-east", "10.1.0.2", "Additional", 9),
      engine(3, "poller-west-a", "10.1.0.3", "Additional", 5),
      engine(4, "poller-west-b", "10.1.0.4", "Additional", 2),
  };
  // Engines 3 and 4 share a pool and engine 2 has none, so 7.0 hosts name either a proxy group or
  // a single proxy; for 6.0 the pooled nodes name their own engine.
  estate::EnginePool pool;
  pool.ID = 1;
  pool.Name = "West pool";
  pool.EngineIDs = {3, 4};
  m.EnginePools = std::vector<estate::EnginePool>{pool};
  m.Credentials = credentials();
  // Set even without limitations, since the files test adds its own through this member.
  estate::Account a;
  a.AccountID = "reader";
  m.Account = a;
  estate::Estate e = estateOf(std::move(nodes));
  // The same instant the unmanage windows are offset from; if the two differed, past and future
  // windows could change places.
  e.Source.ExtractedAt = base::Time{kExtracted, 0, 0};
  e.Monitoring = std::move(m);
  return e;
}

}  // namespace zabbix_test
