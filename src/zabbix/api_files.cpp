/*
 * Builds the two JSON texts for the API by streaming keys and values from the plan into a writer,
 * in the order they appear in the output. Both functions only read the plan and return the text
 * with a closing newline; storing it is left to the caller. The plan links proxies, groups and
 * nodes by index into its vectors, and these indexes are turned into names on the way out, so each
 * must be in range or be tested for SIZE_MAX first.
 */
#include "zabbix/api_files.hpp"

#include <algorithm>

#include "json/writer.hpp"

namespace zabbix {
namespace {

void member(json::Writer& w, std::string_view k, std::string_view v) {
  w.key(k);
  w.string(v);
}

// With "hostid", "host" and "sw1" this writes "hostid": {"$ref": "host", "name": "sw1"}. The
// caller must have an object open.
void ref(json::Writer& w, std::string_view k, std::string_view kind, std::string_view name) {
  w.key(k);
  w.beginObject();
  member(w, "$ref", kind);
  member(w, "name", name);
  w.endObject();
}

}  // namespace

std::string proxiesFile(const Plan& p) {
  const auto& mp = p.monitoring;
  const bool v70 = p.version == Version::V70;
  json::Writer w(true);
  w.beginObject();
  w.key("proxy_groups");
  w.beginArray();
  // For any other version the array is still opened and closed but stays empty, so both versions'
  // files have the same three top-level keys.
  if (v70) {
    for (const auto& g : mp.groups) {
      w.beginObject();
      member(w, "name", g.name);
      member(w, "failover_delay", "1m");
      member(w, "min_online", "1");
      member(w, "description",
             "Made by tarnwick from the Orion HA pool " + std::to_string(g.pool) + ".");
      w.endObject();
    }
  }
  w.endArray();
  w.key("proxies");
  w.beginArray();
  for (const auto& x : mp.proxies) {
    w.beginObject();
    // Active: the proxy connects to the server, as an Orion engine reports to
    // the main one.
    if (v70) {
      member(w, "name", x.name);
      w.key("operating_mode");
      w.integer(0);
    } else {
      member(w, "host", x.name);
      w.key("status");
      w.integer(5);
    }
    member(w, "description",
           "Made by tarnwick from the Orion polling engine " + std::to_string(x.engine) + ".");
    // SIZE_MAX marks a proxy without a group and must be ruled out before x.group is used as an
    // index.
    if (v70 && x.group != SIZE_MAX) {
      ref(w, "proxy_groupid", "proxygroup", mp.groups[x.group].name);
      member(w, "local_address", x.address);
      member(w, "local_port", kProxyPort);
    }
    w.endObject();
  }
  w.endArray();
  w.key("engines");
  w.beginArray();
  for (const auto& g : mp.engines) {
    w.beginObject();
    w.key("engine_id");
    w.integer(g.id);
    member(w, "name", g.name);
    member(w, "server_type", g.type);
    w.key("nodes");
    w.integer(g.nodes);
    w.key("interfaces");
    w.integer(g.interfaces);
    w.key("volumes");
    w.integer(g.volumes);
    w.key("hosts");
    w.integer(int64_t(g.hosts));
    // An engine in a group names its proxy as well, and g.proxy is used here without a test, so a
    // group implies a valid proxy index.
    if (v70 && g.group != SIZE_MAX) {
      member(w, "monitored_by", "proxy_group");
      member(w, "proxy_group", mp.groups[g.group].name);
      member(w, "proxy", mp.proxies[g.proxy].name);
    } else if (g.proxy != SIZE_MAX) {
      member(w, "monitored_by", "proxy");
      member(w, "proxy", mp.proxies[g.proxy].name);
    } else {
      member(w, "monitored_by", "server");
    }
    if (!g.why.empty()) member(w, "note", g.why);
    w.endObject();
  }
  w.endArray();
  w.endObject();
  w.out() += '\n';
  return std::move(w.out());
}

std::string maintenanceFile(const Plan& p) {
  const int64_t most = maintenancePeriodMax(p.version);
  json::Writer w(true);
  w.beginObject();
  w.key("maintenances");
  w.beginArray();
  for (const auto& m : p.monitoring.maintenances) {
    w.beginObject();
    member(w, "name", m.name);
    // No data collection: Orion polls no unmanaged node.
    w.key("maintenance_type");
    w.integer(1);
    member(w, "description",
           "Made by tarnwick: the Orion unmanage window of " + std::to_string(m.hosts.size()) +
               (m.hosts.size() == 1 ? " node" : " nodes") +
               ", from the extraction to its end. The hosts are imported disabled, as Orion's "
               "unmanaged nodes are: enabled, they stay without data collection until then.");
    w.key("active_since");
    w.integer(m.since);
    w.key("active_till");
    w.integer(m.till);
    w.key("hosts");
    w.beginArray();
    for (size_t i : m.hosts) {
      w.beginObject();
      ref(w, "hostid", "host", p.nodes[i].host);
      w.endObject();
    }
    w.endArray();
    w.key("timeperiods");
    w.beginArray();
    w.beginObject();
    w.key("timeperiod_type");
    w.integer(0);
    w.key("start_date");
    w.integer(m.since);
    w.key("period");
    // One period covers the whole window unless the version's limit is shorter: with since 1000,
    // till 5000 and a limit of 3000, the period is 3000 while active_till stays 5000.
    w.integer(std::min(m.till - m.since, most));
    w.endObject();
    w.endArray();
    w.endObject();
  }
  w.endArray();
  w.endObject();
  w.out() += '\n';
  return std::move(w.out());
}

}  // namespace zabbix
