// Running the import again, and importing beside what a Zabbix already holds,
// with the rules the README and the page give (everything createMissing,
// nothing updateExisting), against both real servers:
// - two Orion estates whose custom pollers share a name but poll different
//   OIDs import one after the other, and each host keeps its own OID;
// - an item and a host an administrator changed through the API keep the
//   change when the same files are imported again;
// - what the README says of the importer: template links of a file reach an
//   existing host of the same name even without hosts updateExisting, and
//   "Update existing" puts a changed template item and host back and drops
//   the host's own macros and proxy.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "estate/document_json.hpp"
#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "zabbix/server_case.hpp"

namespace {

using support::ZabbixApi;

// One site's estate: one SNMP node and a gauge poller named "cpu" on it.
std::string siteEstate(int64_t nodeID, const std::string& caption, const std::string& pollerID,
                       const std::string& oid) {
  auto n = zabbix_test::node(nodeID, caption);
  n.IPAddress = "10.66.0." + std::to_string(nodeID);
  auto e = zabbix_test::estateOf({n});
  e.Source.Product = "Orion";
  e.Source.Version = "2023.4.2";
  e.CustomPollers = std::vector<estate::CustomPoller>{zabbix_test::poller(
      pollerID, "cpu", oid, "Node", "Gauge", "%", std::vector<int64_t>{nodeID})};
  return estate::encodeEstate(e);
}

// The one import file analyze --zabbix writes for `estate`.
std::string draft(const support::TempDir& dir, const std::string& name, const std::string& estate,
                  const std::string& version) {
  support::writeFile(dir.file(name + ".json"), estate);
  auto r = support::tarnwick({"analyze", "--in", dir.file(name + ".json"), "--out", dir.file(name),
                              "--zabbix", "--zabbix-version", version});
  EXPECT_EQ(r.status, 0) << r.err;
  return support::readFile(dir.file(name) + "/zabbix/hosts-0001.json");
}

struct PollerItem {
  std::string id, oid, delay;
};

// The custom pollers' items on each host (not the templates'), by host name.
std::map<std::string, std::vector<PollerItem>> hostItems(ZabbixApi& api) {
  std::string r =
      api.call("item.get", R"({"output":["itemid","key_","snmp_oid","delay"],"templated":false,)"
                           R"("selectHosts":["host"],"search":{"key_":"orion.poller["},)"
                           R"("startSearch":true})");
  std::map<std::string, std::vector<PollerItem>> out;
  simdjson::dom::parser p;
  simdjson::dom::array items;
  EXPECT_EQ(p.parse(r).get_array().get(items), simdjson::SUCCESS) << r;
  for (auto i : items) {
    std::string_view host = i["hosts"].at(0)["host"].get_string();
    out[std::string(host)].push_back({std::string(std::string_view(i["itemid"].get_string())),
                                      std::string(std::string_view(i["snmp_oid"].get_string())),
                                      std::string(std::string_view(i["delay"].get_string()))});
  }
  return out;
}

// The one item of the generated templates: its ID, OID and interval.
PollerItem templateItem(ZabbixApi& api) {
  std::string r =
      api.call("item.get", R"({"output":["itemid","snmp_oid","delay"],"templated":true,)"
                           R"("search":{"key_":"orion.poller["},"startSearch":true})");
  simdjson::dom::parser p;
  simdjson::dom::array items;
  EXPECT_EQ(p.parse(r).get_array().get(items), simdjson::SUCCESS) << r;
  EXPECT_EQ(items.size(), 1u) << r;
  if (items.size() == 0) return {};
  auto i = items.at(0);
  return {std::string(std::string_view(i["itemid"].get_string())),
          std::string(std::string_view(i["snmp_oid"].get_string())),
          std::string(std::string_view(i["delay"].get_string()))};
}

const support::ZabbixHost* hostNamed(const std::vector<support::ZabbixHost>& hosts,
                                     const std::string& name) {
  for (const auto& h : hosts) {
    if (h.host == name) return &h;
  }
  return nullptr;
}

class ZabbixRerun : public ZabbixServerCase {
 protected:
  support::TempDir dir_;
};

// Scalars (an instance .0): each poller is one item of its template.
constexpr const char* kOidA = "1.3.6.1.4.1.2021.11.11.0";
constexpr const char* kOidB = "1.3.6.1.4.1.2021.11.9.0";
constexpr const char* kOidFixed = "1.3.6.1.4.1.2021.11.10.0";

TEST_P(ZabbixRerun, TwoEstatesWithPollersOfOneNameKeepTheirOwnOids) {
  const std::string a = draft(dir_, "a", siteEstate(1, "site-a-sw", "7", kOidA), GetParam());
  const std::string b = draft(dir_, "b", siteEstate(1, "site-b-sw", "7", kOidB), GetParam());
  ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(a), "");
  ASSERT_EQ(api.importFile(b), "");
  auto items = hostItems(api);
  ASSERT_EQ(items["site-a-sw"].size(), 1u);
  ASSERT_EQ(items["site-b-sw"].size(), 1u);
  EXPECT_EQ(items["site-a-sw"][0].oid, kOidA);
  EXPECT_EQ(items["site-b-sw"][0].oid, kOidB);
  // And again in the other order of a re-run: nothing moves.
  ASSERT_EQ(api.importFile(a), "");
  items = hostItems(api);
  EXPECT_EQ(items["site-a-sw"].at(0).oid, kOidA);
  EXPECT_EQ(items["site-b-sw"].at(0).oid, kOidB);
  std::string t =
      api.call("template.get", R"({"output":["host","name"],)"
                               R"("search":{"host":"Orion poller "},"startSearch":true})");
  EXPECT_EQ(std::count(t.begin(), t.end(), '{'), 2) << t;
}

TEST_P(ZabbixRerun, AReimportLeavesWhatAnAdministratorChanged) {
  const std::string file = draft(dir_, "a", siteEstate(1, "site-a-sw", "7", kOidA), GetParam());
  ZabbixApi api(server_);
  ASSERT_EQ(api.importFile(file), "");
  // The administrator fixes the poller's item (another instance, a shorter
  // interval) and the host's description.
  const PollerItem item = templateItem(api);
  ASSERT_FALSE(item.id.empty());
  EXPECT_EQ(item.oid, kOidA);
  api.call("item.update",
           R"({"itemid":")" + item.id + R"(","snmp_oid":")" + kOidFixed + R"(","delay":"1m"})");
  const auto listed = api.hosts();
  const support::ZabbixHost* before = hostNamed(listed, "site-a-sw");
  ASSERT_NE(before, nullptr);
  const std::string hostID = before->id;
  // ... and puts the host behind a proxy.
  const bool v6 = GetParam() == "6.0";
  std::string proxy = api.call("proxy.create", v6 ? R"({"host":"site-proxy","status":5})"
                                                  : R"({"name":"site-proxy","operating_mode":0})");
  const size_t at = proxy.find("\"proxyids\":[\"") + 13;
  const std::string proxyID = proxy.substr(at, proxy.find('"', at) - at);
  const std::string proxyField = v6 ? "proxy_hostid" : "proxyid";
  api.call("host.update",
           R"({"hostid":")" + hostID + R"(",")" + proxyField + R"(":")" + proxyID +
               (v6 ? R"(")" : R"(","monitored_by":1)") +
               R"(,"description":"fixed by hand","macros":[{"macro":"{$SITE}","value":"x"}]})");
  const std::string proxyOf =
      R"({"output":[")" + proxyField + R"("],"hostids":[")" + hostID + R"("]})";
  ASSERT_NE(api.call("host.get", proxyOf).find(proxyID), std::string::npos);

  ASSERT_EQ(api.importFile(file), "");
  const PollerItem after = templateItem(api);
  EXPECT_EQ(after.oid, kOidFixed);
  EXPECT_EQ(after.delay, "1m");
  auto items = hostItems(api);
  ASSERT_EQ(items["site-a-sw"].size(), 1u);
  EXPECT_EQ(items["site-a-sw"][0].oid, kOidFixed);
  const auto hosts = api.hosts();
  const support::ZabbixHost* h = hostNamed(hosts, "site-a-sw");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->description, "fixed by hand");
  const std::string macros = R"({"output":["macro"],"hostids":[")" + hostID + R"("]})";
  EXPECT_NE(api.call("usermacro.get", macros).find("{$SITE}"), std::string::npos);
  EXPECT_NE(api.call("host.get", proxyOf).find("\"" + proxyID + "\""), std::string::npos);

  // What the README warns of: "Update existing" puts both back.
  ASSERT_EQ(api.importFile(file, support::importRules(GetParam(), true)), "");
  EXPECT_EQ(templateItem(api).oid, kOidA);
  const auto again = api.hosts();
  const support::ZabbixHost* updated = hostNamed(again, "site-a-sw");
  ASSERT_NE(updated, nullptr);
  EXPECT_NE(updated->description, "fixed by hand");
  EXPECT_EQ(api.call("usermacro.get", macros).find("{$SITE}"), std::string::npos)
      << "Update existing kept a host's own macro: say so in the README";
  EXPECT_EQ(api.call("host.get", proxyOf).find("\"" + proxyID + "\""), std::string::npos)
      << "Update existing kept the host's proxy: say so in the README";
}

// A host the files did not create, of the same name as one of theirs: with
// hosts createMissing only, its interfaces, groups, description and tags stay,
// but the file's template links are added to it (templateLinkage createMissing
// applies to existing hosts too). So no import rules alone leave a foreign
// host untouched, as the README says.
TEST_P(ZabbixRerun, TemplateLinksReachAForeignHostOfTheSameName) {
  const std::string file = draft(dir_, "a", siteEstate(1, "site-a-sw", "7", kOidA), GetParam());
  ZabbixApi api(server_);
  std::string group = api.call("hostgroup.create", R"({"name":"Theirs"})");
  const size_t at = group.find("\"groupids\":[\"") + 13;
  const std::string groupID = group.substr(at, group.find('"', at) - at);
  api.call("host.create",
           R"({"host":"site-a-sw","description":"theirs","groups":[{"groupid":")" + groupID +
               R"("}],"interfaces":[{"type":2,"main":1,"useip":1,"ip":"192.0.2.9","dns":"",)"
               R"("port":"1161","details":{"version":2,"community":"theirs","bulk":1}}],)"
               R"("tags":[{"tag":"owner","value":"them"}]})");
  ASSERT_EQ(api.importFile(file), "");
  const auto hosts = api.hosts();
  const support::ZabbixHost* h = hostNamed(hosts, "site-a-sw");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->description, "theirs");
  EXPECT_EQ(h->groups, std::vector<std::string>{"Theirs"});
  ASSERT_EQ(h->interfaces.size(), 1u);
  EXPECT_EQ(h->interfaces[0].ip, "192.0.2.9");
  EXPECT_EQ(h->interfaces[0].port, "1161");
  EXPECT_EQ(h->tags, (std::vector<std::pair<std::string, std::string>>{{"owner", "them"}}));
  // The links the file names were added all the same.
  auto templates = h->templates;
  std::sort(templates.begin(), templates.end());
  EXPECT_FALSE(templates.empty());
  EXPECT_NE(std::find_if(templates.begin(), templates.end(),
                         [](const std::string& t) { return t.starts_with("Orion poller cpu_"); }),
            templates.end())
      << "the importer no longer links a file's templates to an existing host: say so in the "
         "README";
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixRerun, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace
