// The Zabbix 6.0 server daemon that polls (scripts/zabbix-poller.sh) and the
// test hosts it polls: network namespaces running net-snmp's snmpd.
//
//   support::resetPoller();                       // a fresh database, no daemon
//   support::TestHost host("p1", 0, "community");  // namespace, veth pair, snmpd
//   support::TestHost v3("p2", 1, "user", {.snmp = support::SnmpKind::V3, ...});
//   support::ZabbixApi api(support::pollerServer());
//   ... import the hosts of host.address() ...
//   support::PollingDaemon daemon;                // polls until the scope ends
//
// The poller's frontend runs over the daemon's own database, never over the
// databases of scripts/zabbix-servers.sh; the daemon starts only when every
// interface in that database is a test host's or loopback (the script refuses
// otherwise). Every guard undoes its part when it goes out of scope, also when
// the test fails; `scripts/zabbix-poller.sh cleanup` does the same after a crash.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/zabbix_api.hpp"

namespace support {

// Why the polled cases skip ("" when they can run): the poller's frontend not
// named (TARNWICK_ZABBIX_POLLER_URL), not root, or no network namespaces.
std::string pollerSkipReason();

// The poller's folder: $TARNWICK_ZABBIX_DIR/poller (the script's default
// scratch folder when unset): its configuration, logs, one folder per test host.
std::string pollerFolder();

// The poller's frontend, as a 6.0 server for ZabbixApi.
ZabbixServer pollerServer();

// The daemon stopped and its database fresh from the pristine copy.
void resetPoller();

// The daemon, polling while the object lives. Throws std::runtime_error with
// the script's words when it does not start (or refuses to).
class PollingDaemon {
 public:
  PollingDaemon();
  ~PollingDaemon();
  PollingDaemon(const PollingDaemon&) = delete;
  PollingDaemon& operator=(const PollingDaemon&) = delete;
};

// The SNMP a test host answers: v1 and v2c on one community (net-snmp's
// rocommunity), v1 only, v2c only (the other version gets no answer), or one
// v3 user with authPriv, SHA and AES.
enum class SnmpKind { V1V2c, V1, V2c, V3 };

struct TestHostOptions {
  SnmpKind snmp = SnmpKind::V1V2c;
  int port = 161;
  // More network interfaces in the namespace beside lo and its end of the veth
  // pair: twd0, twd1... (0 to 8), up, MTU 1400, 1401...
  int interfaces = 0;
  // A v3 host's passphrases (8 to 64 printable characters, no '"' nor '\'):
  // handed to the script on standard input, kept in 0600 files of the host's
  // folder only.
  std::string authPassphrase, privPassphrase;
};

// What every test host serves beyond snmpd's own MIBs, for the custom pollers:
// an INTEGER scalar in NET-SNMP-MIB's playpen and its value.
inline constexpr const char* kPlaypenScalarOid = "1.3.6.1.4.1.8072.9999.9999.1.0";
inline constexpr const char* kPlaypenScalarValue = "4242";

// A test host: namespace tw-NAME joined to this machine by a veth pair on the
// /30 number `index` of the test range, with snmpd answering on `port` of the
// namespace's address as the options say; `credential` is the community, or
// the v3 user name. Throws when it cannot be made.
class TestHost {
 public:
  TestHost(std::string name, int index, const std::string& credential,
           const TestHostOptions& options);
  // SNMPv1 and v2c on `community`.
  TestHost(std::string name, int index, const std::string& community, int port = 161);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  const std::string& name() const { return name_; }
  const std::string& address() const { return address_; }

  // snmpget's line for `oid` asked from this machine's side in SNMP `version`
  // ("v1", "v2c" or "v3") with the host's own credential; "" when no answer.
  std::string get(const std::string& version, const std::string& oid) const;

 private:
  std::string name_, address_;
};

// What the poller's server has of one host: its SNMP interface's availability
// (0 unknown, 1 up, 2 down) and error, its SNMP items (type SNMP agent) and
// its SNMP discovery rules.
struct PolledItem {
  std::string id, key, snmpOid;
  bool polled = false;       // it has a value (lastclock set)
  std::string value;         // its last value
  bool unsupported = false;  // state 1, with `error`
  std::string error;
  bool discovered = false;  // made by a discovery rule (flags 4)
};

struct PolledHost {
  std::string id;  // "" when the server has no such host
  int available = 0;
  std::string error;
  std::vector<PolledItem> items;
  std::vector<PolledItem> discoveryRules;
};

PolledHost polledHost(ZabbixApi& api, const std::string& host);

// The details of the host's SNMP interface as the server holds them
// ("version", "community", "securityname", "authpassphrase", ...).
std::map<std::string, std::string> snmpDetails(ZabbixApi& api, const std::string& host);

// Waits, with the daemon running, until `done` holds for what the server has
// of `hosts` (in that order) or `limit` passes, checking every five seconds;
// asks "check now" for the hosts' discovery rules and for their items without
// a value as it goes. The hosts as last seen, and the seconds it took.
struct Waited {
  std::vector<PolledHost> hosts;
  long seconds = 0;
  bool done = false;
};
Waited waitForValues(ZabbixApi& api, const std::vector<std::string>& hosts,
                     const std::function<bool(const std::vector<PolledHost>&)>& done,
                     std::chrono::seconds limit);

// "Check now" (task.create) for items and discovery rules by id: the daemon
// polls them within seconds instead of at their next interval (an hour for
// most discovery rules).
void checkNow(ZabbixApi& api, const std::vector<std::string>& ids);

// A global user macro set to `value`, made or changed; `secret` makes it a
// secret text macro (the API never shows its value again).
void setGlobalMacro(ZabbixApi& api, const std::string& macro, const std::string& value,
                    bool secret);

}  // namespace support
