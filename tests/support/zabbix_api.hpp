// A small client of a real Zabbix frontend's API (JSON-RPC over HTTP, libcurl),
// for the tests that import the files of `analyze --zabbix`.
//
//   for (const auto& server : support::zabbixServers()) {
//     support::resetZabbix(server);
//     support::ZabbixApi api(server);
//     EXPECT_EQ(api.importFile(support::readFile(path)), "");
//     auto hosts = api.hosts();
//   }
//
// The servers are those scripts/zabbix-servers.sh started: their API URLs come
// from the environment (TARNWICK_ZABBIX_70_URL, TARNWICK_ZABBIX_60_URL, as the
// script's `start` prints them; scripts/test.sh sets them for the Release
// tests). Without them the tests skip with zabbixSkipReason().
//
// The differences between the versions are kept here: 7.0 takes the session
// token in an Authorization header and the import rule key "host_groups" (plus
// "template_groups"), 6.0 the token as "auth" in the body and the rule key
// "groups". A fault of the transport or an answer that is not JSON throws
// std::runtime_error (the test fails with its text); an error the API answers
// is a value where a test expects one (importFile).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/json_text.hpp"

namespace support {

struct ZabbixServer {
  std::string version;  // "7.0" or "6.0"
  std::string url;      // http://127.0.0.1:PORT/api_jsonrpc.php
};

// The servers the environment names, 7.0 first; empty when none is.
std::vector<ZabbixServer> zabbixServers();

// Why the tests that need the servers skip, or "" when the servers are named.
std::string zabbixSkipReason();

// The server's database back to its pristine copy (scripts/zabbix-servers.sh
// reset VERSION). Sessions do not survive it: a ZabbixApi logs in again.
void resetZabbix(const ZabbixServer& server);

struct ZabbixInterface {
  int type = 0;  // 1 agent, 2 SNMP, 3 IPMI, 4 JMX
  std::string ip, dns, port;
  bool useIP = false;
  bool main = false;
};

struct ZabbixHost {
  std::string id;
  std::string host;  // the technical name
  std::string name;  // the visible name (the technical name when none was given)
  int status = 0;    // 0 enabled, 1 disabled
  std::string description;
  std::vector<std::string> groups;     // host group names
  std::vector<std::string> templates;  // technical names of the linked templates
  std::vector<ZabbixInterface> interfaces;
  std::vector<std::pair<std::string, std::string>> tags;
  // Those of the inventory fields the mapping fills (vendor, hardware, model,
  // serialno_a, os, location) that are set.
  std::map<std::string, std::string> inventory;
};

// The values of a tag, in the order Zabbix lists them.
std::vector<std::string> tagValues(const ZabbixHost& h, const std::string& tag);

class ZabbixApi {
 public:
  explicit ZabbixApi(ZabbixServer server);
  ~ZabbixApi();
  ZabbixApi(const ZabbixApi&) = delete;
  ZabbixApi& operator=(const ZabbixApi&) = delete;

  const ZabbixServer& server() const { return server_; }

  // configuration.import of a JSON document with the rules a user of the files
  // is told to use: everything createMissing and nothing updateExisting (host
  // groups and 7.0's template groups, hosts, templates and their items,
  // discovery rules and triggers, template links). "" when Zabbix took it,
  // else its error text (message and data).
  std::string importFile(const std::string& source);
  // The same with rules of the caller's (importRules).
  std::string importFile(const std::string& source, const std::string& rules);

  // The server's version, as apiinfo.version tells it (asked without a session).
  std::string apiVersion();

  // Every host, with its groups, templates, interfaces, tags and inventory.
  std::vector<ZabbixHost> hosts();

  // How many objects of a kind there are: method "host.get", "hostgroup.get",
  // "template.get", "item.get", ... with countOutput.
  long count(const std::string& method);

  // One call; the "result" member's JSON text, or throws with the error.
  std::string call(const std::string& method, const std::string& params);

  // One call whose error is a value: ok and the result's JSON text, or the
  // API's error text (message and data). Faults of the transport still throw.
  struct Answer {
    bool ok = false;
    std::string result;
    std::string error;
  };
  Answer tryCall(const std::string& method, const std::string& params);

 private:
  void login();
  // The raw answer of one request.
  std::string post(const std::string& body, bool withToken);

  ZabbixServer server_;
  std::string token_;
  void* curl_ = nullptr;
};

// The import rules of `version` ("7.0", "6.0"): every kind createMissing,
// and with `updateExisting` also hosts, templates, items, discovery rules and
// triggers updateExisting
// (the web dialog's "Update existing").
std::string importRules(const std::string& version, bool updateExisting);

}  // namespace support
