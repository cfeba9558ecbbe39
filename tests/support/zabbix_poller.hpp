// The Zabbix 6.0 server daemon that polls (scripts/zabbix-poller.sh) and the
// test hosts it polls: network namespaces running net-snmp's snmpd.
//
//   support::resetPoller();                       // a fresh database, no daemon
//   support::TestHost host("p1", 0, "community");  // namespace, veth pair, snmpd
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

#include <string>

#include "support/zabbix_api.hpp"

namespace support {

// Why the polled cases skip ("" when they can run): the poller's frontend not
// named (TARNWICK_ZABBIX_POLLER_URL), not root, or no network namespaces.
std::string pollerSkipReason();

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

// A test host: namespace tw-NAME joined to this machine by a veth pair on the
// /30 number `index` of the test range, with snmpd answering SNMPv1 and v2c
// `community` on `port` of the namespace's address. Throws when it cannot be made.
class TestHost {
 public:
  TestHost(std::string name, int index, const std::string& community, int port = 161);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  const std::string& name() const { return name_; }
  const std::string& address() const { return address_; }

 private:
  std::string name_, address_;
};

}  // namespace support
