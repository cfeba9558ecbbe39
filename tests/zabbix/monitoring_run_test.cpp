// The monitoring facts against the real servers: the import file of an estate
// with every SNMP version, credential, port and engine case imports, and
// host.get shows each interface's version, port, community or SNMPv3 fields
// as the plan says; the proxies (7.0: and the proxy group) of proxies.json
// are taken by proxy.create (proxygroup.create) once their refs are resolved,
// after which every host is monitored by its plan's proxy or group; the
// periods of maintenance.json are taken by maintenance.create; the macros the
// page tells to set, contexts and all, are taken by usermacro.createglobal.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <iostream>
#include <map>
#include <set>
#include <string>

#include "estate/document_json.hpp"
#include "monitoring_fixture.hpp"
#include "support/json_text.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "zabbix/api_files.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/server_case.hpp"

namespace {

using support::ZabbixApi;
using zabbix::HostPlan;

// `v` as JSON text, each {"$ref": KIND, "name": NAME} replaced by the ID that
// `ids` holds for KIND and NAME (as push sends it).
using Ids = std::map<std::pair<std::string, std::string>, std::string>;
std::string resolved(simdjson::dom::element v, const Ids& ids) {
  using simdjson::dom::element_type;
  switch (v.type()) {
    case element_type::OBJECT: {
      simdjson::dom::object o = v.get_object();
      std::string_view kind;
      if (o["$ref"].get(kind) == simdjson::SUCCESS) {
        const std::string name(o["name"].get_string().value());
        auto it = ids.find({std::string(kind), name});
        if (it == ids.end()) throw std::runtime_error("unresolved ref " + name);
        return support::jsonQuote(it->second);
      }
      std::string out = "{";
      for (auto [k, x] : o) {
        if (out.size() > 1) out += ",";
        out += support::jsonQuote(std::string(k)) + ":" + resolved(x, ids);
      }
      return out + "}";
    }
    case element_type::ARRAY: {
      std::string out = "[";
      for (auto x : v.get_array()) {
        if (out.size() > 1) out += ",";
        out += resolved(x, ids);
      }
      return out + "]";
    }
    case element_type::STRING:
      return support::jsonQuote(std::string(v.get_string().value()));
    default:
      return simdjson::minify(v);
  }
}

std::string text(simdjson::dom::element o, const char* k) {
  std::string_view s;
  if (o[k].get(s) != simdjson::SUCCESS) return "";
  return std::string(s);
}

// The API's numbers for the import format's names.
std::string number(std::string_view name) {
  static const std::map<std::string_view, std::string> kNumbers{
      {"SNMPV1", "1"},     {"SNMPV2", "2"},   {"SNMPV3", "3"}, {"NOAUTHNOPRIV", "0"},
      {"AUTHNOPRIV", "1"}, {"AUTHPRIV", "2"}, {"MD5", "0"},    {"SHA1", "1"},
      {"SHA224", "2"},     {"SHA256", "3"},   {"SHA384", "4"}, {"SHA512", "5"},
      {"DES", "0"},        {"AES128", "1"},   {"AES192", "2"}, {"AES256", "3"},
      {"AES192C", "4"},    {"AES256C", "5"}};
  auto it = kNumbers.find(name);
  return it == kNumbers.end() ? "?" : it->second;
}

class ZabbixMonitoring : public ZabbixServerCase {};

// The proxy groups and proxies of proxies.json made through the API, refs
// resolved: their IDs by kind and name.
Ids createProxies(ZabbixApi& api, const std::string& proxies, bool v70) {
  Ids ids;
  simdjson::dom::parser parser;
  simdjson::dom::element pf = parser.parse(proxies);
  for (auto g : pf["proxy_groups"].get_array()) {
    auto a = api.tryCall("proxygroup.create", resolved(g, ids));
    EXPECT_TRUE(a.ok) << a.error;
    if (!a.ok) continue;
    simdjson::dom::parser idp;
    ids[{"proxygroup", text(g, "name")}] =
        std::string(idp.parse(a.result)["proxy_groupids"].at(0).get_string().value());
  }
  for (auto x : pf["proxies"].get_array()) {
    auto a = api.tryCall("proxy.create", resolved(x, ids));
    EXPECT_TRUE(a.ok) << a.error;
    if (!a.ok) continue;
    simdjson::dom::parser idp;
    ids[{"proxy", text(x, v70 ? "name" : "host")}] =
        std::string(idp.parse(a.result)["proxyids"].at(0).get_string().value());
  }
  return ids;
}

struct Checked {
  size_t hosts = 0, proxied = 0, notV2c161 = 0;
};

// Every host of the plan as host.get shows it: its interface's version, port,
// community or SNMPv3 fields, and what monitors it.
Checked expectHostsAsPlanned(ZabbixApi& api, const zabbix::Plan& p, Ids& ids) {
  const bool v70 = p.version == zabbix::Version::V70;
  Checked c;
  const std::string got =
      api.call("host.get", v70 ? R"({"output":["host","monitored_by","proxyid","proxy_groupid"],)"
                                 R"("selectInterfaces":["type","port","details"]})"
                               : R"({"output":["host","proxy_hostid"],)"
                                 R"("selectInterfaces":["type","port","details"]})");
  simdjson::dom::parser hp;
  std::map<std::string, simdjson::dom::element> byHost;
  for (auto h : hp.parse(got).get_array()) byHost[text(h, "host")] = h;
  for (const auto& [name, h] : byHost) ids[{"host", name}] = text(h, "hostid");
  for (size_t i : p.hosts) {
    const HostPlan& h = p.nodes[i];
    SCOPED_TRACE(std::string(h.host));
    EXPECT_EQ(byHost.count(std::string(h.host)), 1u);
    if (byHost.count(std::string(h.host)) == 0) continue;
    auto host = byHost[std::string(h.host)];
    simdjson::dom::element iface = host["interfaces"].at(0);
    if (h.iface == zabbix::InterfaceKind::Snmp) {
      EXPECT_EQ(text(iface, "type"), "2");
      const auto& d = h.snmp;
      simdjson::dom::element det = iface["details"];
      if (!d.set) {
        EXPECT_EQ(text(iface, "port"), "161");
        EXPECT_EQ(text(det, "version"), "2");
        EXPECT_EQ(text(det, "community"), "{$SNMP_COMMUNITY}");
      } else {
        EXPECT_EQ(text(iface, "port"), d.port);
        EXPECT_EQ(text(det, "version"), std::to_string(d.version));
        EXPECT_EQ(text(det, "bulk"), "1");
        if (d.version != 3) {
          EXPECT_EQ(text(det, "community"), d.community);
        } else {
          EXPECT_EQ(text(det, "securityname"), d.securityName);
          EXPECT_EQ(text(det, "contextname"), d.contextName);
          EXPECT_EQ(text(det, "securitylevel"), number(d.securityLevel));
          if (!d.authProtocol.empty()) {
            EXPECT_EQ(text(det, "authprotocol"), number(d.authProtocol));
            EXPECT_EQ(text(det, "authpassphrase"), d.authPassphrase);
          }
          if (!d.privProtocol.empty()) {
            EXPECT_EQ(text(det, "privprotocol"), number(d.privProtocol));
            EXPECT_EQ(text(det, "privpassphrase"), d.privPassphrase);
          }
        }
      }
    } else {
      EXPECT_EQ(text(iface, "type"), "1");
      EXPECT_EQ(text(iface, "port"), "10050");
    }
    // Monitored by the plan's proxy or group, or the server.
    const auto& mp = p.monitoring;
    if (v70) {
      if (h.proxyGroup != SIZE_MAX) {
        EXPECT_EQ(text(host, "monitored_by"), "2");
        EXPECT_EQ(text(host, "proxy_groupid"), (ids[{"proxygroup", mp.groups[h.proxyGroup].name}]));
      } else if (h.proxy != SIZE_MAX) {
        EXPECT_EQ(text(host, "monitored_by"), "1");
        EXPECT_EQ(text(host, "proxyid"), (ids[{"proxy", mp.proxies[h.proxy].name}]));
      } else {
        EXPECT_EQ(text(host, "monitored_by"), "0");
      }
    } else {
      const std::string want = h.proxy == SIZE_MAX ? "0" : ids[{"proxy", mp.proxies[h.proxy].name}];
      EXPECT_EQ(text(host, "proxy_hostid"), want);
    }
    c.proxied += h.proxy != SIZE_MAX || h.proxyGroup != SIZE_MAX;
    c.notV2c161 += h.snmp.set && (h.snmp.version != 2 || h.snmp.port != "161");
    ++c.hosts;
  }
  return c;
}

TEST_P(ZabbixMonitoring, InterfacesProxiesAndMaintenanceAsThePlanSays) {
  const bool v70 = server_.version == "7.0";
  const auto e = zabbix_test::monitoredEstate();
  auto p = zabbix::makePlan(
      e, zabbix_test::planOptions(v70 ? zabbix::Version::V70 : zabbix::Version::V60, true));
  ASSERT_TRUE(p) << p.error().text;
  ZabbixApi api(server_);
  // The proxy groups and proxies first: the import names them.
  Ids ids = createProxies(api, zabbix::proxiesFile(*p), v70);
  ASSERT_EQ(ids.size(), v70 ? 4u : 3u);
  ASSERT_EQ(zabbix::fileCount(*p), 1u);
  ASSERT_EQ(api.importFile(zabbix::importFile(e, *p, 1)), "");
  const Checked c = expectHostsAsPlanned(api, *p, ids);
  EXPECT_EQ(c.hosts, 21u);
  EXPECT_EQ(c.proxied, 14u);  // engines 2, 3 and 4

  // The maintenance periods, their hosts resolved by name.
  const std::string maintenance = zabbix::maintenanceFile(*p);
  simdjson::dom::parser mpr;
  simdjson::dom::element mf = mpr.parse(maintenance);
  size_t periods = 0;
  for (auto m : mf["maintenances"].get_array()) {
    auto a = api.tryCall("maintenance.create", resolved(m, ids));
    EXPECT_TRUE(a.ok) << a.error;
    ++periods;
  }
  EXPECT_EQ(periods, 2u);
  const std::string made = api.call(
      "maintenance.get", R"({"output":["name","maintenance_type"],"selectHosts":["host"]})");
  EXPECT_NE(made.find("\"unmanaged-b\""), std::string::npos) << made;

  // The macros the page tells to set, with their contexts.
  size_t macros = 0;
  for (const auto& n : p->macros) {
    // (The stock data holds {$SNMP_COMMUNITY} already.)
    if (!n.subject.starts_with("{$") || n.subject == "{$SNMP_COMMUNITY}") continue;
    auto a = api.tryCall("usermacro.createglobal",
                         "{\"macro\":" + support::jsonQuote(n.subject) + ",\"value\":\"x\"}");
    EXPECT_TRUE(a.ok) << n.subject << ": " << a.error;
    ++macros;
  }
  EXPECT_GT(macros, 10u);
}

// The first `count` nodes of a generated estate (tools/estate_gen
// --monitoring) with their interfaces, volumes and polling facts.
estate::Estate firstNodes(estate::Estate e, size_t count) {
  base::BlockList<estate::Node> nodes;
  std::set<int64_t> ids;
  for (size_t i = 0; i < count && i < e.Nodes->size(); ++i) {
    nodes.push_back((*e.Nodes)[i]);
    ids.insert((*e.Nodes)[i].ID);
  }
  e.Nodes = std::move(nodes);
  auto keep = [&](auto& list) {
    if (!list) return;
    std::remove_reference_t<decltype(*list)> kept;
    for (const auto& x : *list) {
      if (ids.count(x.NodeID) != 0) kept.push_back(x);
    }
    list = std::move(kept);
  };
  keep(e.Interfaces);
  keep(e.Volumes);
  keep(e.DeviceInventory);
  keep(e.Monitoring->Nodes);
  e.AlertDefinitions = std::nullopt;
  return e;
}

// A generated estate's first 300 nodes, drafted by the binary with
// --zabbix-proxies: with the proxies of its proxies.json made, its file
// imports, every host is as the plan of that document says, and its
// maintenance periods are taken.
TEST_P(ZabbixMonitoring, AGeneratedEstateImportsAsThePlanSays) {
  const bool v70 = server_.version == "7.0";
  const std::string gen = std::string(BUILD_DIR) + "/tools/estate_gen/estate_gen";
  if (!support::exists(gen)) GTEST_SKIP() << "no " << gen;
  support::TempDir dir;
  auto r = support::run(gen, {"--monitoring", "--out", dir.file("full.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string small;
  {
    auto full = estate::decodeEstate(support::readFile(dir.file("full.json")));
    ASSERT_TRUE(full) << full.error().text;
    small = estate::encodeEstate(firstNodes(std::move(*full), 300));
  }
  support::writeFile(dir.file("small.json"), small);
  r = support::tarnwick({"analyze", "--in", dir.file("small.json"), "--out", dir.file("out"),
                         "--zabbix", "--zabbix-version", server_.version, "--zabbix-proxies"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto e = estate::decodeEstate(small);
  ASSERT_TRUE(e);
  auto p = zabbix::makePlan(
      *e, zabbix_test::planOptions(v70 ? zabbix::Version::V70 : zabbix::Version::V60, true));
  ASSERT_TRUE(p);

  ZabbixApi api(server_);
  const std::string zdir = dir.file("out") + "/zabbix/";
  Ids ids = createProxies(api, support::readFile(zdir + "proxies.json"), v70);
  ASSERT_EQ(zabbix::fileCount(*p), 1u);
  ASSERT_EQ(api.importFile(support::readFile(zdir + "hosts-0001.json")), "");
  const Checked c = expectHostsAsPlanned(api, *p, ids);
  EXPECT_EQ(c.hosts, p->hosts.size());
  EXPECT_GT(c.proxied, 0u);
  EXPECT_GT(c.notV2c161, 0u);
  // Every SNMP version is among them.
  std::set<int> versions;
  for (size_t i : p->hosts) {
    if (p->nodes[i].snmp.set) versions.insert(p->nodes[i].snmp.version);
  }
  EXPECT_EQ(versions, (std::set<int>{1, 2, 3}));
  simdjson::dom::parser mpr;
  const std::string maintenance = support::readFile(zdir + "maintenance.json");
  simdjson::dom::element mf = mpr.parse(maintenance);
  for (auto m : mf["maintenances"].get_array()) {
    auto a = api.tryCall("maintenance.create", resolved(m, ids));
    EXPECT_TRUE(a.ok) << a.error;
  }
  std::cout << "generated estate, first 300 nodes, Zabbix " << server_.version << ": " << c.hosts
            << " hosts, " << c.notV2c161 << " not SNMPv2c on 161, " << c.proxied
            << " on a proxy or group, " << mf["maintenances"].get_array().size()
            << " maintenance periods\n";
}

// What the README and the page say: a file whose hosts name a proxy that does
// not exist is refused whole; without --zabbix-proxies it needs none.
TEST_P(ZabbixMonitoring, AnImportNamingAMissingProxyFailsWhole) {
  const auto version = server_.version == "7.0" ? zabbix::Version::V70 : zabbix::Version::V60;
  const auto e = zabbix_test::monitoredEstate();
  auto linked = zabbix::makePlan(e, zabbix_test::planOptions(version, true));
  ASSERT_TRUE(linked);
  ZabbixApi api(server_);
  EXPECT_NE(api.importFile(zabbix::importFile(e, *linked, 1)), "");
  EXPECT_EQ(api.count("host.get"), 1);
  auto plain = zabbix::makePlan(e, zabbix_test::planOptions(version));
  ASSERT_TRUE(plain);
  EXPECT_EQ(api.importFile(zabbix::importFile(e, *plain, 1)), "");
  EXPECT_EQ(api.count("host.get"), 22);
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixMonitoring, ::testing::Values("7.0", "6.0"),
                         zabbixCaseName);

}  // namespace
