// The monitoring facts in the plan: SNMP interfaces by version, port and
// credential, engines as proxies and groups, unmanage windows as maintenance
// periods, and what the document lacks on the page's lines and the rows.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>

#include "monitoring_fixture.hpp"
#include "zabbix/api_files.hpp"
#include "zabbix/csv.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/polling.hpp"

namespace {

using namespace zabbix;

// Zabbix's reading of a quoted context (CUserMacroParser: the context ends at a
// '"' no '\' comes before; unquoteContext drops a '\' before a '"'), to check
// quotedContext against.
std::optional<std::string> zabbixUnquote(const std::string& q) {
  // A lone quote passes the test on the first character but has no closing one, so anything under
  // two characters is refused first.
  if (q.size() < 2 || q.front() != '"') return std::nullopt;
  size_t end = std::string::npos;
  // The search starts after the opening quote and looks back one byte only, so a quote after two
  // backslashes does not close the context either. In "a\\"b" with its outer quotes, the quote at
  // index 4 is passed over and the one at index 6 is the end.
  for (size_t p = 1; p < q.size(); ++p) {
    if (q[p] == '"' && q[p - 1] != '\\') {
      end = p;
      break;
    }
  }
  // The closing quote has to be the last character. This refuses text after it, and also a form
  // with no closing quote, since npos cannot equal size() - 1 here.
  if (end != q.size() - 1) return std::nullopt;
  std::string out;
  // Reading q[p + 1] stays in range because p stops before the closing quote. Only the backslash
  // directly before a quote is dropped: from a\\"b the first backslash is kept, since another
  // backslash follows it, and the second goes, which gives a\"b.
  for (size_t p = 1; p < end; ++p) {
    if (q[p] == '\\' && q[p + 1] == '"') continue;
    out += q[p];
  }
  return out;
}

// Each name is checked twice: against the exact quoted text, and by reading that text back with
// the reader above. A name that could not come back unchanged has to be refused, not altered.
TEST(ZabbixPolling, QuotedContextsReadBackAsTheNameOrAreRefused) {
  struct Case {
    std::string name;
    const char* quoted;  // nullptr: no quoted form
  } cases[] = {
      {"site-a", "\"site-a\""}, {"Lab \"B\"", "\"Lab \\\"B\\\"\""},
      {"a\\b", "\"a\\b\""},     {"a\\\"b", "\"a\\\\\"b\""},  // a backslash before a quote stays one
      {"}{$X}", "\"}{$X}\""},   {"", "\"\""},
      {"ends\\", nullptr},  // a '\' before the closing quote would escape it
      {"tab\there", nullptr},   {"nul" + std::string(1, '\0'), nullptr},
      {"bad\xff", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto q = quotedContext(c.name);
    // The refused cases leave the loop here, because the comparisons below would build a string
    // from the null pointer.
    if (c.quoted == nullptr) {
      EXPECT_FALSE(q.has_value());
      continue;
    }
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(*q, c.quoted);
    // The reader returns an optional, so a form it rejects compares unequal to the name and fails
    // here too.
    EXPECT_EQ(zabbixUnquote(*q), c.name);
  }
}

// The cases sit on both sides of a 64-character limit for the whole macro. {$SNMP_COMMUNITY:""}
// takes 20 characters, leaving 44 for the name; {$SNMPV3_AUTHPASS:""} takes 21, leaving 43. One
// character more, or a name that has no quoted form, puts the credential's ID in the context
// instead. An empty name gives the macro without a context.
TEST(ZabbixPolling, CredentialMacrosFitTheFieldOrFallBackToTheID) {
  struct Case {
    std::string_view base;
    std::string name;
    int64_t id;
    // Left empty when the name is expected to fit as it is; the loop below then builds the
    // expected macro from the name.
    std::string macro;
  } cases[] = {
      {"{$SNMP_COMMUNITY}", "site-a", 7, "{$SNMP_COMMUNITY:\"site-a\"}"},
      {"{$SNMP_COMMUNITY}", "", 7, "{$SNMP_COMMUNITY}"},
      {"{$SNMP_COMMUNITY}", std::string(44, 'x'), 7,
       "{$SNMP_COMMUNITY:\"" + std::string(44, 'x') + "\"}"},  // 64 characters
      {"{$SNMP_COMMUNITY}", std::string(45, 'x'), 7, "{$SNMP_COMMUNITY:\"orion-credential-7\"}"},
      {"{$SNMPV3_AUTHPASS}", std::string(43, 'x'), 8,
       "{$SNMPV3_AUTHPASS:\"" + std::string(43, 'x') + "\"}"},
      {"{$SNMPV3_AUTHPASS}", std::string(44, 'x'), 8, "{$SNMPV3_AUTHPASS:\"orion-credential-8\"}"},
      {"{$SNMPV3_SECURITYNAME}", std::string(40, 'x'), 9,
       "{$SNMPV3_SECURITYNAME:\"orion-credential-9\"}"},
      // Characters, not bytes: 44 two-byte letters fit.
      {"{$SNMP_COMMUNITY}",
       [] {
         std::string s;
         // Each round adds one letter of two UTF-8 bytes, so the name is 44 characters but 88
         // bytes. A limit counted in bytes would see 108 and fall back to the ID.
         for (int i = 0; i < 44; ++i) s += "\xc3\xa9";
         return s;
       }(),
       7, ""},
      {"{$SNMP_COMMUNITY}", "ends\\", 15, "{$SNMP_COMMUNITY:\"orion-credential-15\"}"},
      {"{$SNMP_COMMUNITY}", "q\"", 3, "{$SNMP_COMMUNITY:\"q\\\"\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string want = c.macro.empty() ? "{$SNMP_COMMUNITY:\"" + c.name + "\"}" : c.macro;
    EXPECT_EQ(credentialMacro(c.base, c.name, c.id), want);
  }
}

// The cases hold that letter case, hyphens, spaces and underscores do not matter, and that a bare
// SHA means SHA1 and a bare AES means AES128. A name that is merely close, such as SHA2 or 3DES,
// has to give no protocol instead of the nearest one.
TEST(ZabbixPolling, OrionMethodNamesAsZabbixProtocols) {
  struct Case {
    const char* orion;
    // An empty string and nullopt differ: the empty string says that no protocol is used, nullopt
    // that the method has no Zabbix counterpart.
    std::optional<std::string_view> auth, priv;
  } cases[] = {
      {"", "", ""},
      {"None", "", ""},
      {"NONE", "", ""},
      {"MD5", "MD5", std::nullopt},
      {"md5", "MD5", std::nullopt},
      {"SHA", "SHA1", std::nullopt},
      {"SHA1", "SHA1", std::nullopt},
      {"SHA-1", "SHA1", std::nullopt},
      {"SHA224", "SHA224", std::nullopt},
      {"SHA-256", "SHA256", std::nullopt},
      {"SHA384", "SHA384", std::nullopt},
      {"SHA 512", "SHA512", std::nullopt},
      {"DES56", std::nullopt, "DES"},
      {"DES", std::nullopt, "DES"},
      {"AES", std::nullopt, "AES128"},
      {"AES128", std::nullopt, "AES128"},
      {"aes_192", std::nullopt, "AES192"},
      {"AES256", std::nullopt, "AES256"},
      {"AES192C", std::nullopt, "AES192C"},
      {"AES256C", std::nullopt, "AES256C"},
      {"3DES", std::nullopt, std::nullopt},
      {"SHA2", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orion);
    // Every name goes through both functions, so an authentication method offered as a privacy
    // method has to be refused, and the other way round.
    EXPECT_EQ(authProtocolOf(c.orion), c.auth);
    EXPECT_EQ(privProtocolOf(c.orion), c.priv);
  }
}

// Finds a node's plan by its Orion ID. HostPlan::node is an index into the estate's node list, not
// an ID, so e has to be the estate that p was made from. The result refers into p and lasts only
// as long as p does. An unknown ID throws, which fails the test that asked.
const HostPlan& hostOf(const Plan& p, const estate::Estate& e, int64_t id) {
  for (const HostPlan& h : p.nodes) {
    if ((*e.Nodes)[h.node].ID == id) return h;
  }
  throw std::runtime_error("no node " + std::to_string(id));
}

// True when at least one of the row's reasons contains the text, so the tests can quote a telling
// part and leave the rest of the wording free.
bool noted(const HostPlan& h, std::string_view part) {
  return std::any_of(h.why.begin(), h.why.end(),
                     [&](std::string_view w) { return w.find(part) != std::string_view::npos; });
}

// The SNMP details expected for one node. With a version set, an empty string is itself an
// expectation: the field must be empty. With version 0 only the absence of details is checked, and
// the fields in between are ignored.
struct Interface {
  int64_t id;
  int version;  // 0: not set (today's interface)
  const char* port;
  const char* community;
  const char* securityName;
  const char* contextName;
  const char* level;
  const char* auth;
  const char* authPass;
  const char* priv;
  const char* privPass;
  const char* note;  // a part of a note on the row, or ""
};

// Community strings and passphrases are expected as macros, with the credential's name as context,
// or its ID where the name does not serve. A user name stands as it is when the document has
// usable details, as for node 5; otherwise, as for nodes 8, 18 and 21, user name and context
// become macros too and the level and protocols are AUTHPRIV, SHA1 and AES128. Without a known
// credential, as for node 9, the macros carry no context.
const Interface kInterfaces[] = {
    {1, 1, "161", "{$SNMP_COMMUNITY:\"public-ro\"}", "", "", "", "", "", "", "", ""},
    {2, 2, "1161", "{$SNMP_COMMUNITY:\"site-a\"}", "", "", "", "", "", "", "", ""},
    {3, 2, "161", "{$SNMP_COMMUNITY:\"Lab \\\"B\\\" \\ net\"}", "", "", "", "", "", "", "", ""},
    {4, 2, "161", "{$SNMP_COMMUNITY}", "", "", "", "", "", "", "",
     "SNMP port \"abc\" is not a port: 161"},
    {5, 3, "161", "", "ops", "", "AUTHPRIV", "SHA1", "{$SNMPV3_AUTHPASS:\"v3-ops\"}", "AES128",
     "{$SNMPV3_PRIVPASS:\"v3-ops\"}", ""},
    {6, 3, "16100", "", "mon", "ctx1", "AUTHNOPRIV", "MD5", "{$SNMPV3_AUTHPASS:\"v3-mon\"}", "", "",
     ""},
    {7, 3, "161", "", "ro", "", "NOAUTHNOPRIV", "", "", "", "", ""},
    {8, 3, "161", "", "{$SNMPV3_SECURITYNAME:\"v3-locked\"}", "{$SNMPV3_CONTEXTNAME:\"v3-locked\"}",
     "AUTHPRIV", "SHA1", "{$SNMPV3_AUTHPASS:\"v3-locked\"}", "AES128",
     "{$SNMPV3_PRIVPASS:\"v3-locked\"}", "not in the document: every field a macro"},
    {9, 3, "161", "", "{$SNMPV3_SECURITYNAME}", "{$SNMPV3_CONTEXTNAME}", "AUTHPRIV", "SHA1",
     "{$SNMPV3_AUTHPASS}", "AES128", "{$SNMPV3_PRIVPASS}", "credential unknown not in"},
    {10, 2, "65535", "{$SNMP_COMMUNITY:\"orion-credential-14\"}", "", "", "", "", "", "", "", ""},
    {11, 0, "", "", "", "", "", "", "", "", "", ""},
    {12, 0, "", "", "", "", "", "", "", "", "", ""},
    {17, 3, "161", "", "strong", "", "AUTHPRIV", "SHA256", "{$SNMPV3_AUTHPASS:\"v3-strong\"}",
     "AES256", "{$SNMPV3_PRIVPASS:\"v3-strong\"}", ""},
    {18, 3, "161", "", "{$SNMPV3_SECURITYNAME:\"v3-3des\"}", "{$SNMPV3_CONTEXTNAME:\"v3-3des\"}",
     "AUTHPRIV", "SHA1", "{$SNMPV3_AUTHPASS:\"v3-3des\"}", "AES128",
     "{$SNMPV3_PRIVPASS:\"v3-3des\"}", "privacy method \"3DES\" has no Zabbix protocol"},
    {19, 2, "161", "{$SNMP_COMMUNITY:\"orion-credential-15\"}", "", "", "", "", "", "", "",
     "engine 9 is not among Orion's engines"},
    {20, 0, "", "", "", "", "", "", "", "", "", "no polling facts for this node"},
    {21, 3, "161", "", "{$SNMPV3_SECURITYNAME:\"v3-brace\"}", "{$SNMPV3_CONTEXTNAME:\"v3-brace\"}",
     "AUTHPRIV", "SHA1", "{$SNMPV3_AUTHPASS:\"v3-brace\"}", "AES128",
     "{$SNMPV3_PRIVPASS:\"v3-brace\"}", "user name or context holds '{'"},
};

TEST(ZabbixPolling, EachNodesInterfaceAsOrionPollsIt) {
  const auto e = zabbix_test::monitoredEstate();
  // One table serves both versions: the interface details must not depend on the Zabbix version.
  for (Version v : {Version::V70, Version::V60}) {
    auto p = makePlan(e, zabbix_test::planOptions(v));
    ASSERT_TRUE(p) << p.error().text;
    for (const Interface& want : kInterfaces) {
      SCOPED_TRACE(want.id);
      const HostPlan& h = hostOf(*p, e, want.id);
      const SnmpDetails& d = h.snmp;
      if (want.version == 0) {
        EXPECT_FALSE(d.set);
      } else {
        // Stops the test when no details are set, so that the field comparisons below do not each
        // report the same cause.
        ASSERT_TRUE(d.set);
        EXPECT_EQ(d.version, want.version);
        EXPECT_EQ(d.port, want.port);
        EXPECT_EQ(d.community, want.community);
        EXPECT_EQ(d.securityName, want.securityName);
        EXPECT_EQ(d.contextName, want.contextName);
        EXPECT_EQ(d.securityLevel, want.level);
        EXPECT_EQ(d.authProtocol, want.auth);
        EXPECT_EQ(d.authPassphrase, want.authPass);
        EXPECT_EQ(d.privProtocol, want.priv);
        EXPECT_EQ(d.privPassphrase, want.privPass);
      }
      // An empty note leaves the row's reasons unchecked; it does not claim that there are none.
      if (*want.note != '\0') {
        EXPECT_TRUE(noted(h, want.note)) << testing::PrintToString(h.why);
      }
    }
    // Node 11 has no SNMP details in the table because its interface is of the agent kind.
    EXPECT_EQ(hostOf(*p, e, 11).iface, InterfaceKind::Agent);
    // The macros to set: one per credential context, the plain one for the rest.
    std::vector<std::string> subjects;
    for (const Note& n : p->macros) subjects.push_back(n.subject);
    for (const char* m : {"{$SNMP_COMMUNITY}", "{$SNMP_COMMUNITY:\"site-a\"}",
                          "{$SNMPV3_PRIVPASS:\"v3-ops\"}", "{$SNMPV3_SECURITYNAME:\"v3-locked\"}"})
      EXPECT_NE(std::find(subjects.begin(), subjects.end(), m), subjects.end()) << m;
    // The lookup above already fails if this macro is absent, so the loop only has to check its
    // count: node 2 and the four nodes 13 to 16 share the credential, which makes 5 hosts.
    for (const Note& n : p->macros) {
      if (n.subject == "{$SNMP_COMMUNITY:\"site-a\"}") {
        EXPECT_EQ(n.hosts, 5u);  // 2, 13-16
      }
    }
  }
}

TEST(ZabbixPolling, TheImportFileAndMappingWriteTheInterface) {
  const auto e = zabbix_test::monitoredEstate();
  auto p = makePlan(e, zabbix_test::planOptions(Version::V70));
  ASSERT_TRUE(p);
  const std::string file = importFile(e, *p, 1);
  // The elements kept in byHost point into the document this parser owns, so it has to outlive
  // them and must not parse anything else in the meantime.
  simdjson::dom::parser parser;
  simdjson::dom::element doc = parser.parse(file);
  std::map<std::string, simdjson::dom::element> byHost;
  for (auto h : doc["zabbix_export"]["hosts"].get_array())
    byHost[std::string(h["host"].get_string().value())] = h;
  // Gives the details of a host's first interface; at() throws for a host name the file does not
  // have.
  auto details = [&](const char* host) { return byHost.at(host)["interfaces"].at(0)["details"]; };
  EXPECT_EQ(details("v1-public")["version"].get_string().value(), "SNMPV1");
  EXPECT_EQ(byHost.at("v2-site-a")["interfaces"].at(0)["port"].get_string().value(), "1161");
  auto v3 = details("v3-authnopriv");
  EXPECT_EQ(v3["version"].get_string().value(), "SNMPV3");
  EXPECT_EQ(v3["securitylevel"].get_string().value(), "AUTHNOPRIV");
  EXPECT_EQ(v3["authprotocol"].get_string().value(), "MD5");
  // Fields that do not apply are expected to be left out, not written empty: this host
  // authenticates without privacy, and SNMPv3 has no community.
  EXPECT_TRUE(v3["privprotocol"].error() == simdjson::NO_SUCH_FIELD);
  EXPECT_TRUE(v3["community"].error() == simdjson::NO_SUCH_FIELD);
  EXPECT_EQ(details("v2-nofacts")["community"].get_string().value(), "{$SNMP_COMMUNITY}");
  // Without --zabbix-proxies no host names a proxy.
  EXPECT_EQ(file.find("\"proxy"), std::string::npos);
  EXPECT_EQ(file.find("monitored_by"), std::string::npos);

  // The mapping has to show the ports Orion polls, here two that differ from the usual 161, so
  // that it agrees with the import file.
  const std::string csv = mappingCsv(e, *p);
  EXPECT_NE(csv.find("snmp 10.0.0.3:1161"), std::string::npos);
  EXPECT_NE(csv.find("snmp 10.0.0.7:16100"), std::string::npos);
}

// Runs the same estate with proxies asked for. In 7.0 the hosts of pooled engines go to the pool's
// proxy group; 6.0 has no proxy groups, so the same hosts go to the proxy of their own engine.
TEST(ZabbixPolling, EnginesBecomeProxiesAndPoolsProxyGroupsIn70) {
  const auto e = zabbix_test::monitoredEstate();
  struct Want {
    int64_t node;
    const char* proxy;  // "" none
    const char* group;  // "" none
  };
  for (Version v : {Version::V70, Version::V60}) {
    SCOPED_TRACE(versionText(v));
    const bool v70 = v == Version::V70;
    auto p = makePlan(e, zabbix_test::planOptions(v, true));
    ASSERT_TRUE(p);
    const auto& mp = p->monitoring;
    // Four engines give three proxies: node 1's engine, the main one, gets none, and its hosts
    // name neither a proxy nor a group.
    ASSERT_EQ(mp.proxies.size(), 3u);
    EXPECT_EQ(mp.proxies[0].name, "poller-east");
    EXPECT_EQ(mp.proxies[1].name, "poller-west-a");
    EXPECT_EQ(mp.proxies[2].name, "poller-west-b");
    ASSERT_EQ(mp.groups.size(), v70 ? 1u : 0u);
    if (v70) {
      EXPECT_EQ(mp.groups[0].name, "West pool");
    }
    // A host names a proxy or a group, not both. Node 10 therefore moves from poller-west-a in 6.0
    // to West pool in 7.0, while node 5, outside the pool, has poller-east in both.
    const Want wants[] = {
        {1, "", ""},
        {5, "poller-east", ""},
        {13, "poller-east", ""},
        {10, v70 ? "" : "poller-west-a", v70 ? "West pool" : ""},
        {11, v70 ? "" : "poller-west-b", v70 ? "West pool" : ""},
        {19, "", ""},  // an engine Orion does not list
    };
    for (const Want& w : wants) {
      SCOPED_TRACE(w.node);
      const HostPlan& h = hostOf(*p, e, w.node);
      // SIZE_MAX is the index that stands for none, so it has to be tested before it is used to
      // index the list.
      EXPECT_EQ(h.proxy == SIZE_MAX ? "" : mp.proxies[h.proxy].name, w.proxy);
      EXPECT_EQ(h.proxyGroup == SIZE_MAX ? "" : mp.groups[h.proxyGroup].name, w.group);
    }
    // Engine rows: the hosts of the plan on each.
    ASSERT_EQ(mp.engines.size(), 4u);
    // The four counts add up to 19 of the nodes 1 to 21. Node 19 names an engine that is not
    // listed and node 20 has no polling row, so neither is counted.
    EXPECT_EQ(mp.engines[0].hosts, 5u);  // 1-4, 21; 20 has no polling row
    EXPECT_EQ(mp.engines[1].hosts, 7u);  // 5-9, 13, 14
    EXPECT_EQ(mp.engines[2].hosts, 5u);  // 10, 15-18
    EXPECT_EQ(mp.engines[3].hosts, 2u);

    const std::string file = importFile(e, *p, 1);
    // In 7.0 the monitored_by field says which kind of reference follows. 6.0 has no such field
    // and names the proxy alone.
    if (v70) {
      EXPECT_NE(file.find(R"("monitored_by":"PROXY_GROUP","proxy_group":{"name":"West pool"})"),
                std::string::npos);
      EXPECT_NE(file.find(R"("monitored_by":"PROXY","proxy":{"name":"poller-east"})"),
                std::string::npos);
    } else {
      EXPECT_NE(file.find(R"("proxy":{"name":"poller-west-b"})"), std::string::npos);
      EXPECT_EQ(file.find("monitored_by"), std::string::npos);
    }
    simdjson::dom::parser parser;
    const std::string proxies = proxiesFile(*p);
    simdjson::dom::element doc = parser.parse(proxies);
    EXPECT_EQ(doc["proxy_groups"].get_array().size(), v70 ? 1u : 0u);
    // Index 1 is poller-west-a, the first proxy that belongs to the pool; index 0, poller-east,
    // has no group to refer to.
    auto first = doc["proxies"].at(1);
    if (v70) {
      EXPECT_EQ(first["name"].get_string().value(), "poller-west-a");
      // The group's ID is unknown until Zabbix creates the group, so the file holds a reference in
      // its place. A proxy in a group also needs a local address, which is why the next line looks
      // for the engine's IP.
      EXPECT_EQ(first["proxy_groupid"]["$ref"].get_string().value(), "proxygroup");
      EXPECT_EQ(first["local_address"].get_string().value(), "10.1.0.3");
    } else {
      EXPECT_EQ(first["host"].get_string().value(), "poller-west-a");
      EXPECT_EQ(first["status"].get_int64().value(), 5);
    }
    // The main engine is listed here as well, although it has no proxy.
    EXPECT_EQ(doc["engines"].get_array().size(), 4u);
  }
}

// A pool with the main engine makes no group; an engine already in a group
// stays in it; an engine without an address a group takes gets no group.
TEST(ZabbixPolling, PoolsThatMakeNoGroupSaySo) {
  auto e = zabbix_test::monitoredEstate();
  (*e.Monitoring->Engines)[1].IP = "";  // poller-east
  // One pool for each case: withMain holds engine 1, the main one; again holds engine 3, which
  // West pool already has; noAddress holds only engine 2, whose address was emptied above.
  estate::EnginePool withMain, again, noAddress;
  withMain.ID = 2;
  withMain.Name = "Main pair";
  withMain.EngineIDs = {1, 2};
  again.ID = 3;
  again.Name = "Again";
  again.EngineIDs = {3};
  noAddress.ID = 4;
  noAddress.Name = "East";
  noAddress.EngineIDs = {2};
  // The new pools are added behind West pool, so engine 3 already has its group when the pool
  // named Again is reached.
  e.Monitoring->EnginePools->push_back(withMain);
  e.Monitoring->EnginePools->push_back(again);
  e.Monitoring->EnginePools->push_back(noAddress);
  // Proxies and groups are worked out in the plan even when the options do not ask for them; the
  // import file is what then leaves them out.
  auto p = makePlan(e, zabbix_test::planOptions(Version::V70));
  ASSERT_TRUE(p);
  const auto& mp = p->monitoring;
  ASSERT_EQ(mp.groups.size(), 1u);  // West pool alone
  // mp.engines follows the order of the estate's engines, so index 1 is engine 2, which is in two
  // of the added pools and gets a group from neither.
  EXPECT_EQ(mp.engines[1].group, SIZE_MAX);
  EXPECT_NE(mp.engines[1].why.find("with the main engine"), std::string::npos);
  EXPECT_EQ(mp.engines[2].group, 0u);
  EXPECT_EQ(mp.engines[0].proxy, SIZE_MAX);
  // Losing the group does not cost the engine its proxy: node 5 still has poller-east, at index 0.
  EXPECT_EQ(hostOf(*p, e, 5).proxy, 0u);
}

// Nodes whose windows end at the same moment share one maintenance, and each further end gets its
// own. Here two hosts share the first end and one has the second. Node 16 gets no period, because
// its window ends too close to the extraction or before it.
TEST(ZabbixPolling, UnmanageWindowsWithAnEndBecomeOnePeriodPerEnd) {
  const auto e = zabbix_test::monitoredEstate();
  auto p = makePlan(e, zabbix_test::planOptions(Version::V70));
  ASSERT_TRUE(p);
  const auto& ms = p->monitoring.maintenances;
  ASSERT_EQ(ms.size(), 2u);
  // A period starts at the extraction, so its length is the time that was left then: 10 days, or
  // 864,000 seconds, for the first.
  EXPECT_EQ(ms[0].since, zabbix_test::kExtracted);
  EXPECT_EQ(ms[0].till, zabbix_test::kExtracted + 10 * 86400);
  EXPECT_EQ(ms[0].name, "Orion unmanaged until 2027-01-12T10:00:00Z");
  ASSERT_EQ(ms[0].hosts.size(), 2u);
  // The maintenance holds indexes into the plan's nodes, not Orion IDs.
  EXPECT_EQ(p->nodes[ms[0].hosts[1]].host, "unmanaged-b");
  ASSERT_EQ(ms[1].hosts.size(), 1u);
  EXPECT_EQ(hostOf(*p, e, 13).status, HostStatus::Disabled);  // disabled as before
  EXPECT_TRUE(noted(hostOf(*p, e, 16), "before or within five minutes of the extraction"));
  simdjson::dom::parser parser;
  const std::string text = maintenanceFile(*p);
  simdjson::dom::element doc = parser.parse(text);
  auto m = doc["maintenances"].at(0);
  EXPECT_EQ(m["maintenance_type"].get_int64().value(), 1);
  // Zabbix assigns host IDs at import, so the file refers to the host by name and leaves the ID to
  // be looked up.
  EXPECT_EQ(m["hosts"].at(0)["hostid"]["$ref"].get_string().value(), "host");
  EXPECT_EQ(m["hosts"].at(0)["hostid"]["name"].get_string().value(), "unmanaged-a");
  EXPECT_EQ(m["timeperiods"].at(0)["period"].get_int64().value(), 10 * 86400);
}

TEST(ZabbixPolling, ALongWindowIsCutToTheVersionsLongestPeriod) {
  auto e = zabbix_test::monitoredEstate();
  // Moves the end of node 15's window to 2000 days, or 172,800,000 seconds, after the extraction,
  // which is beyond the longest period. Its maintenance stays the second one, since it still ends
  // last.
  for (auto& np : *e.Monitoring->Nodes) {
    if (np.NodeID == 15)
      np.UnmanageUntil = base::formatRFC3339(base::Time{zabbix_test::kExtracted + 2000 * 86400});
  }
  auto p = makePlan(e, zabbix_test::planOptions(Version::V70));
  ASSERT_TRUE(p);
  simdjson::dom::parser parser;
  const std::string text = maintenanceFile(*p);
  simdjson::dom::element doc = parser.parse(text);
  EXPECT_EQ(doc["maintenances"].at(1)["timeperiods"].at(0)["period"].get_int64().value(),
            maintenancePeriodMax(Version::V70));
  // The shortened period ends before Orion's window does, so the row has to say so.
  EXPECT_TRUE(noted(hostOf(*p, e, 15), "the period ends earlier"));
}

// The page gets a line for the limitation and one for each missing part. The rows get the
// limitation throughout, since it may hide nodes from the whole document, but a missing part only
// where it bears on that node.
TEST(ZabbixPolling, LimitationsAndMissingPartsAreNamedOnThePageLinesAndTheRows) {
  auto e = zabbix_test::monitoredEstate();
  e.Monitoring->Account->Limitations = {{3, "Vendor = 'Cisco'"}};
  e.Monitoring->Missing = {
      {"Orion.SNMPv3Credentials", "not read: the account lacks node management."},
      {"Orion.Nodes.UnManageUntil", "no such column"},
      {"Orion.Something", "not in this version"}};
  auto p = makePlan(e, zabbix_test::planOptions(Version::V70));
  ASSERT_TRUE(p);
  const auto& lines = p->monitoring.partial;
  // One limitation and three missing parts make four lines, the limitation first. The check is
  // fatal because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("limitation 3 (Vendor = 'Cisco')"), std::string::npos);
  // The stored reason begins with "not read:", which the page line replaces with "could not be
  // read:" so that the words are not repeated.
  EXPECT_EQ(lines[1],
            "Orion.SNMPv3Credentials could not be read: the account lacks node management.");
  EXPECT_TRUE(noted(hostOf(*p, e, 1), "limitation 3: nodes outside it"));
  EXPECT_TRUE(noted(hostOf(*p, e, 12), "limitation 3"));
  // Only on the SNMPv3 rows whose details the document lacks.
  EXPECT_TRUE(noted(hostOf(*p, e, 8), "Orion.SNMPv3Credentials SNMPv3 details not read"));
  // Node 5 is on SNMPv3 but its details are in the document, and node 2 uses a community, so
  // neither lacks anything from this part.
  EXPECT_FALSE(noted(hostOf(*p, e, 5), "Orion.SNMPv3Credentials"));
  EXPECT_FALSE(noted(hostOf(*p, e, 2), "Orion.SNMPv3Credentials"));
  EXPECT_TRUE(noted(hostOf(*p, e, 13), "Orion.Nodes.UnManageUntil"));
  EXPECT_FALSE(noted(hostOf(*p, e, 1), "Orion.Nodes.UnManageUntil"));
  // A part that no row depends on is named on the page alone.
  EXPECT_FALSE(noted(hostOf(*p, e, 1), "Orion.Something"));
  EXPECT_EQ(partialLines(*e.Monitoring), lines);
}

// Proxies are asked for here, yet without monitoring facts there is nothing to make them from: no
// host may have SNMP details of its own or a proxy, and the import file must mention neither
// SNMPv3 nor a proxy.
TEST(ZabbixPolling, WithoutTheMemberNothingChanges) {
  auto e = zabbix_test::monitoredEstate();
  auto with = makePlan(e, zabbix_test::planOptions(Version::V70, true));
  e.Monitoring.reset();
  auto without = makePlan(e, zabbix_test::planOptions(Version::V70, true));
  ASSERT_TRUE(with && without);
  EXPECT_FALSE(without->monitoring.present);
  for (const HostPlan& h : without->nodes) {
    EXPECT_FALSE(h.snmp.set);
    EXPECT_EQ(h.proxy, SIZE_MAX);
  }
  const std::string file = importFile(e, *without, 1);
  EXPECT_EQ(file.find("SNMPV3"), std::string::npos);
  EXPECT_EQ(file.find("\"proxy\""), std::string::npos);
  // The plain community macro is still needed without the facts, so the list must not be empty;
  // the check is fatal because the next line reads its first entry.
  ASSERT_FALSE(without->macros.empty());
  EXPECT_EQ(without->macros[0].subject, "{$SNMP_COMMUNITY}");
}

}  // namespace
