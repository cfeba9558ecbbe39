// What the Zabbix server holds of what a draft names, read with read-only
// calls, and how a host there differs from the draft's.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "push/api.hpp"
#include "push/draft.hpp"

namespace push {

struct ServerInterface {
  std::string id;
  DraftInterface iface;
  bool main = false;
};

struct ServerHost {
  std::string id, host, name, description, nodeId;
  int status = 0;
  std::vector<std::string> groups, templates;
  std::vector<ServerInterface> interfaces;
  std::vector<std::pair<std::string, std::string>> tags, macros;
  std::string proxyId, proxyGroupId;
};

struct ServerState {
  int major = 7;
  std::map<std::string, ServerHost> hosts;  // by technical name (the first made)
  // Further hosts of a name already in `hosts` (Zabbix does not keep names
  // unique: two imports of one host at once make it twice), by that name.
  std::map<std::string, std::vector<ServerHost>> copies;
  std::map<std::string, std::string> groups;       // host group name to id
  std::map<std::string, std::string> templates;    // technical name to id
  std::map<std::string, std::string> proxies;      // name to id
  std::map<std::string, std::string> proxyGroups;  // name to id (7.0)
};

// Reads the hosts of the draft's names and every template, host group and
// proxy they name.
base::Result<ServerState> readState(const base::Context& ctx, Api& api, const Draft& d, int major);

// name -> id of every object of `method` whose `field` is one of `names`
// (asked in slices of a few hundred names).
base::Status idsByName(const base::Context& ctx, Api& api, std::string_view method,
                       std::string_view idField, std::string_view field,
                       const std::vector<std::string>& names,
                       std::map<std::string, std::string>& out);

// Every host tagged orion.node_id (tarnwick's), by technical name.
base::Result<std::vector<ServerHost>> tarnwickHosts(const base::Context& ctx, Api& api, int major);

// What differs between the draft's host and the server's, each one short
// text ("status: disabled, not enabled"); empty when the server's host
// carries everything the draft says (extra template links, tags and macros of
// the server's are kept and not counted).
std::vector<std::string> differences(const DraftHost& want, const ServerHost& have,
                                     const ServerState& s);

// The interface as mapping.csv writes it: "snmp 10.0.0.1:161".
std::string interfaceText(const DraftInterface& i);

}  // namespace push
