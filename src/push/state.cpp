/*
 * Reads from the Zabbix API what exists for a draft and compares it host by host. readState asks
 * for hosts, templates, groups and proxies in turn, hostOf turns the host objects into ServerHost,
 * and differences needs the resulting ServerState to translate the draft's proxy names into the
 * ids a host carries. Field names depend on the major version, so requests and the code that reads
 * the answers must branch alike. The first failed call ends a read with its error.
 */
#include "push/state.hpp"

#include <simdjson.h>

#include <algorithm>
#include <set>

#include "json/writer.hpp"

namespace push {
namespace {

namespace dom = simdjson::dom;

// 1200 names go out as three calls: 0 to 499, 500 to 999 and 1000 to 1199.
constexpr size_t kNamesPerCall = 500;

// Accepts a string or an integer and returns either as text; a missing key or another type gives
// the empty text, so callers cannot tell absent from empty.
std::string str(dom::element e, std::string_view key) {
  std::string_view v;
  if (!e[key].get(v)) return std::string(v);
  int64_t n = 0;
  if (!e[key].get(n)) return std::to_string(n);
  return {};
}

// Covers the names from `from` up to but not including `to`.
std::string nameList(const std::vector<std::string>& names, size_t from, size_t to) {
  std::string out = "[";
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += ",";
    json::appendString(out, names[i]);
  }
  return out + "]";
}

// A list missing from the answer leaves its vector empty instead of failing, so hostOutput must
// ask for every field read here, under the name of the same version.
ServerHost hostOf(dom::element h, int major) {
  ServerHost x;
  x.id = str(h, "hostid");
  x.host = str(h, "host");
  x.name = str(h, "name");
  x.description = str(h, "description");
  x.status = str(h, "status") == "1" ? 1 : 0;
  x.proxyId = str(h, major >= 7 ? "proxyid" : "proxy_hostid");
  // Zabbix writes 0 for no proxy; clearing it lets empty mean none.
  if (x.proxyId == "0") x.proxyId.clear();
  x.proxyGroupId = str(h, "proxy_groupid");
  if (x.proxyGroupId == "0") x.proxyGroupId.clear();
  dom::array a;
  if (!h[major >= 7 ? "hostgroups" : "groups"].get(a)) {
    for (dom::element g : a) x.groups.push_back(str(g, "name"));
  }
  if (!h["parentTemplates"].get(a)) {
    for (dom::element t : a) x.templates.push_back(str(t, "host"));
  }
  if (!h["interfaces"].get(a)) {
    for (dom::element i : a) {
      ServerInterface si;
      si.id = str(i, "interfaceid");
      si.iface.type = std::atoi(str(i, "type").c_str());
      si.iface.ip = str(i, "ip");
      si.iface.dns = str(i, "dns");
      si.iface.port = str(i, "port");
      si.iface.useIp = str(i, "useip") == "1";
      si.main = str(i, "main") == "1";
      x.interfaces.push_back(std::move(si));
    }
  }
  if (!h["tags"].get(a)) {
    for (dom::element t : a) {
      x.tags.emplace_back(str(t, "tag"), str(t, "value"));
      // When the tag is there twice, the first value that is not empty becomes the node id; both
      // tags are still kept in the list.
      if (x.tags.back().first == "orion.node_id" && x.nodeId.empty())
        x.nodeId = x.tags.back().second;
    }
  }
  if (!h["macros"].get(a)) {
    for (dom::element m : a) x.macros.emplace_back(str(m, "macro"), str(m, "value"));
  }
  return x;
}

// Returns members without the enclosing braces, so that callers can add a filter or tags before
// they close the object.
std::string hostOutput(int major) {
  std::string o = "\"output\":[\"hostid\",\"host\",\"name\",\"description\",\"status\",";
  o += major >= 7 ? "\"proxyid\",\"proxy_groupid\",\"monitored_by\"]" : "\"proxy_hostid\"]";
  o += major >= 7 ? ",\"selectHostGroups\":[\"name\"]" : ",\"selectGroups\":[\"name\"]";
  o += ",\"selectParentTemplates\":[\"host\"],\"selectInterfaces\":[\"interfaceid\",\"type\","
       "\"ip\",\"dns\",\"port\",\"useip\",\"main\"],\"selectTags\":[\"tag\",\"value\"],"
       "\"selectMacros\":[\"macro\",\"value\"]";
  return o;
}

}  // namespace

// Adds to `out` without clearing it. A name the server does not know is left out, which is no
// error here, and an empty list of names makes no call.
base::Status idsByName(const base::Context& ctx, Api& api, std::string_view method,
                       std::string_view idField, std::string_view field,
                       const std::vector<std::string>& names,
                       std::map<std::string, std::string>& out) {
  dom::parser parser;
  for (size_t from = 0; from < names.size(); from += kNamesPerCall) {
    size_t to = std::min(names.size(), from + kNamesPerCall);
    std::string p = "{\"output\":[";
    json::appendString(p, idField);
    p += ",";
    json::appendString(p, field);
    p += "],\"filter\":{";
    json::appendString(p, field);
    p += ":" + nameList(names, from, to) + "}}";
    auto r = api.result(ctx, method, p);
    if (!r) return std::unexpected(r.error());
    dom::array a;
    if (parser.parse(*r).get(a)) return base::fail(std::string(method) + ": not a list");
    for (dom::element e : a) out[str(e, field)] = str(e, idField);
  }
  return {};
}

namespace {

bool contains(const std::vector<std::string>& list, const std::string& x) {
  return std::find(list.begin(), list.end(), x) != list.end();
}

}  // namespace

std::string interfaceText(const DraftInterface& i) {
  std::string kind = i.type == 2 ? "snmp" : i.type == 1 ? "agent" : i.type == 3 ? "ipmi" : "jmx";
  std::string addr = i.useIp ? i.ip : i.dns;
  // The brackets keep the colons of an IPv6 address apart from the one before the port.
  if (i.useIp && addr.find(':') != std::string::npos) addr = "[" + addr + "]";
  return kind + " " + addr + ":" + i.port;
}

base::Result<ServerState> readState(const base::Context& ctx, Api& api, const Draft& d, int major) {
  ServerState s;
  s.major = major;
  std::vector<std::string> names;
  std::set<std::string> groups, proxies, proxyGroups;
  for (const auto& h : d.hosts) {
    names.push_back(h.host);
    groups.insert(h.groups.begin(), h.groups.end());
    if (!h.proxy.empty()) proxies.insert(h.proxy);
    if (!h.proxyGroup.empty()) proxyGroups.insert(h.proxyGroup);
  }
  dom::parser parser;
  for (size_t from = 0; from < names.size(); from += kNamesPerCall) {
    size_t to = std::min(names.size(), from + kNamesPerCall);
    std::string p =
        "{" + hostOutput(major) + ",\"filter\":{\"host\":" + nameList(names, from, to) + "}}";
    auto r = api.result(ctx, "host.get", p);
    if (!r) return std::unexpected(r.error());
    dom::array a;
    if (parser.parse(*r).get(a)) return base::fail("host.get: not a list");
    for (dom::element e : a) {
      ServerHost h = hostOf(e, major);
      // Hosts of one name may arrive in any order: with ids 12, 10 and 15, 12 is stored first, 10
      // then takes its place and 12 moves to the copies, and 15 joins it there. The ids are
      // compared as numbers, since as text "9" would sort after "10".
      auto it = s.hosts.find(h.host);
      if (it == s.hosts.end()) {
        s.hosts[h.host] = std::move(h);
        continue;
      }
      // The first made (the lowest id) is the host; the others are copies.
      if (std::stoll(h.id) < std::stoll(it->second.id)) std::swap(h, it->second);
      s.copies[h.host].push_back(std::move(h));
    }
  }
  // Templates the hosts link to and generated ones are looked up together; one not yet on the
  // server is simply absent from the map.
  std::vector<std::string> templates = d.linked;
  templates.insert(templates.end(), d.generated.begin(), d.generated.end());
  if (auto st = idsByName(ctx, api, "template.get", "templateid", "host", templates, s.templates);
      !st)
    return std::unexpected(st.error());
  if (auto st = idsByName(ctx, api, "hostgroup.get", "groupid", "name",
                          std::vector<std::string>(groups.begin(), groups.end()), s.groups);
      !st)
    return std::unexpected(st.error());
  // Every proxy: the files may name them in proxies.json only.
  {
    std::string field = major >= 7 ? "name" : "host";
    auto r = api.result(ctx, "proxy.get", "{\"output\":[\"proxyid\",\"" + field + "\"]}");
    if (!r) return std::unexpected(r.error());
    dom::array a;
    if (parser.parse(*r).get(a)) return base::fail("proxy.get: not a list");
    for (dom::element e : a) s.proxies[str(e, field)] = str(e, "proxyid");
  }
  // Below 7 the map stays empty, so differences reports any proxy group a draft host names.
  if (major >= 7) {
    auto r = api.result(ctx, "proxygroup.get", "{\"output\":[\"proxy_groupid\",\"name\"]}");
    if (!r) return std::unexpected(r.error());
    dom::array a;
    if (parser.parse(*r).get(a)) return base::fail("proxygroup.get: not a list");
    for (dom::element e : a) s.proxyGroups[str(e, "name")] = str(e, "proxy_groupid");
  }
  return s;
}

// Unlike readState, this does not fold hosts of one name together: copies appear as entries of
// their own, in the order of the answer.
base::Result<std::vector<ServerHost>> tarnwickHosts(const base::Context& ctx, Api& api, int major) {
  std::vector<ServerHost> out;
  dom::parser parser;
  std::string p = "{" + hostOutput(major) +
                  ",\"evaltype\":0,\"tags\":[{\"tag\":\"orion.node_id\",\"operator\":4}]}";
  auto r = api.result(ctx, "host.get", p);
  if (!r) return std::unexpected(r.error());
  dom::array a;
  if (parser.parse(*r).get(a)) return base::fail("host.get: not a list");
  for (dom::element e : a) out.push_back(hostOf(e, major));
  return out;
}

// Checks one way only: what the draft wants must be on the server. Extra groups there are not
// counted either, and the description is not compared.
std::vector<std::string> differences(const DraftHost& want, const ServerHost& have,
                                     const ServerState& s) {
  std::vector<std::string> out;
  if (want.name != have.name)
    out.push_back("visible name \"" + have.name + "\", not \"" + want.name + "\"");
  if (want.status != have.status)
    out.push_back(std::string("status ") + (have.status ? "disabled" : "enabled") + ", not " +
                  (want.status ? "disabled" : "enabled"));
  const ServerInterface* main = nullptr;
  for (const auto& i : have.interfaces) {
    // An interface of another type, or one that is not the main one of its type, does not count as
    // a match.
    if (i.iface.type == want.iface.type && i.main) main = &i;
  }
  const std::string wantIf = interfaceText(want.iface);
  if (main == nullptr) {
    // The text up to the first space is the kind, so the message starts with "no snmp interface"
    // for type 2.
    out.push_back("no " + wantIf.substr(0, wantIf.find(' ')) + " interface, not " + wantIf);
  } else {
    const auto& g = main->iface;
    // Only the address in use is compared: with useIp set, a different DNS name on the server is
    // no difference.
    bool same = g.useIp == want.iface.useIp && g.port == want.iface.port &&
                (want.iface.useIp ? g.ip == want.iface.ip : g.dns == want.iface.dns);
    if (!same) out.push_back("interface " + interfaceText(g) + ", not " + wantIf);
  }
  for (const auto& g : want.groups) {
    if (!contains(have.groups, g)) out.push_back("not in group " + g);
  }
  for (const auto& t : want.templates) {
    if (!contains(have.templates, t)) out.push_back("template " + t + " not linked");
  }
  // Name and value must both match, so a tag with the right name and another value is reported as
  // missing.
  for (const auto& t : want.tags) {
    if (std::find(have.tags.begin(), have.tags.end(), t) == have.tags.end())
      out.push_back("tag " + t.first + "=" + t.second + " missing");
  }
  // Macros are matched by name alone, so another value is not reported. Zabbix does not give back
  // the value of a secret macro, which leaves nothing to compare for those.
  for (const auto& m : want.macros) {
    bool found = false;
    for (const auto& h : have.macros) found = found || h.first == m.first;
    if (!found) out.push_back("macro " + m.first + " missing");
  }
  // The host carries an id and the draft a name, hence the lookup; a proxy the server does not
  // know counts as a difference. A draft without a proxy accepts whatever the server has.
  if (!want.proxy.empty()) {
    auto it = s.proxies.find(want.proxy);
    if (it == s.proxies.end() || it->second != have.proxyId)
      out.push_back("not monitored by proxy " + want.proxy);
  }
  if (!want.proxyGroup.empty()) {
    auto it = s.proxyGroups.find(want.proxyGroup);
    if (it == s.proxyGroups.end() || it->second != have.proxyGroupId)
      out.push_back("not monitored by proxy group " + want.proxyGroup);
  }
  return out;
}

}  // namespace push
