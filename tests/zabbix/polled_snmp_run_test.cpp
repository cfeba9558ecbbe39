// How Orion polls each node, carried into Zabbix and polled for real: a
// hand-written estate whose nodes are test hosts (network namespaces running
// snmpd) with the monitoring member's facts (SNMP version, port, read
// credential by name) and the interfaces Orion monitors, drafted by
// `analyze --zabbix --zabbix-version 6.0`, imported through the polling 6.0
// server's frontend, the credentials' macros set once by API (a community per
// credential name, v3 passphrases as secret macros), then polled: every host
// is available and its items have values, and the interface discovery makes
// items only for the interfaces Orion monitored. Skipped unless the poller's
// frontend is named and the test runs as root.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/json_text.hpp"
#include "support/polled_estate.hpp"
#include "support/run.hpp"
#include "support/zabbix_mapping.hpp"
#include "support/zabbix_poller.hpp"

namespace {

using namespace std::chrono_literals;

// The one import file `analyze --zabbix --zabbix-version 6.0` writes for the
// estate; empty when the run or the folder fails.
std::string drafted(const std::string& estate) {
  support::TempDir dir;
  support::writeFile(dir.file("estate.json"), estate);
  auto r = support::tarnwick({"analyze", "--in", dir.file("estate.json"), "--out", dir.file("out"),
                              "--zabbix", "--zabbix-version", "6.0"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto files = support::importFiles(dir.file("out") + "/zabbix");
  EXPECT_EQ(files.size(), 1u);
  return files.size() == 1 ? support::readFile(files[0]) : std::string();
}

// A host's SNMP interface in the import file: its port and details.
struct FileInterface {
  std::string port;
  std::map<std::string, std::string> details;
};

std::map<std::string, FileInterface> fileInterfaces(const std::string& file) {
  std::map<std::string, FileInterface> out;
  simdjson::dom::parser parser;
  simdjson::dom::element doc = parser.parse(file);
  for (simdjson::dom::element h : doc["zabbix_export"]["hosts"].get_array()) {
    std::string host{std::string_view(h["host"])};
    simdjson::dom::array interfaces;
    if (h["interfaces"].get(interfaces) != simdjson::SUCCESS) continue;
    for (simdjson::dom::element i : interfaces) {
      std::string_view type;
      if (i["type"].get(type) != simdjson::SUCCESS || type != "SNMP") continue;
      FileInterface f;
      std::string_view port;
      f.port = i["port"].get(port) == simdjson::SUCCESS ? std::string(port) : "161";
      simdjson::dom::object details;
      if (i["details"].get(details) == simdjson::SUCCESS) {
        for (auto [k, v] : details) {
          std::string_view s;
          if (v.get(s) == simdjson::SUCCESS) f.details[std::string(k)] = std::string(s);
        }
      }
      out[host] = f;
    }
  }
  return out;
}

// A host's macros in the import file, by name.
std::map<std::string, std::string> hostMacros(const std::string& file, const std::string& host) {
  std::map<std::string, std::string> out;
  simdjson::dom::parser parser;
  simdjson::dom::element doc = parser.parse(file);
  for (simdjson::dom::element h : doc["zabbix_export"]["hosts"].get_array()) {
    if (std::string_view(h["host"]) != host) continue;
    simdjson::dom::array macros;
    if (h["macros"].get(macros) != simdjson::SUCCESS) continue;
    for (simdjson::dom::element m : macros) {
      std::string_view value;
      out[std::string(std::string_view(m["macro"]))] =
          m["value"].get(value) == simdjson::SUCCESS ? std::string(value) : "";
    }
  }
  return out;
}

bool isMacro(const std::string& s) {
  return s.size() > 4 && s.rfind("{$", 0) == 0 && s.back() == '}';
}

// A user macro set to `value`: the host's own macro of that name where the
// import gave the host one (it would hide a global one), else a global macro.
void setMacro(support::ZabbixApi& api, const std::string& host, const std::string& macro,
              const std::string& value, bool secret) {
  simdjson::dom::parser parser;
  std::string found =
      api.call("usermacro.get", R"({"output":["hostmacroid"],"filter":{"macro":)" +
                                    support::jsonQuote(macro) + R"(},"hostids":[")" +
                                    support::polledHost(api, host).id + R"("]})");
  std::string id;
  for (simdjson::dom::element e : parser.parse(found).get_array())
    id = std::string(std::string_view(e["hostmacroid"]));
  if (id.empty()) {
    support::setGlobalMacro(api, macro, value, secret);
    return;
  }
  api.call("usermacro.update", R"({"hostmacroid":")" + id + R"(","value":)" +
                                   support::jsonQuote(value) + R"(,"type":)" +
                                   (secret ? "1" : "0") + "}");
}

// IF-MIB's 64-bit counters: ifXTable's columns 6 to 13 (ifHCInOctets ...
// ifHCOutBroadcastPkts).
bool counter64(const std::string& oid) {
  const std::string column = "1.3.6.1.2.1.31.1.1.1.";
  if (oid.rfind(column, 0) != 0 || oid.size() == column.size()) return false;
  const int n = std::stoi(oid.substr(column.size()));
  return n >= 6 && n <= 13;
}

const support::PolledItem* itemOf(const support::PolledHost& h, const std::string& key) {
  for (const support::PolledItem& i : h.items)
    if (i.key == key) return &i;
  return nullptr;
}

// --- every SNMP version and an odd port ------------------------------------

constexpr const char* kAuth = "tw-auth-8b3e51d0c2";
constexpr const char* kPriv = "tw-priv-04f6a9e7d1";

struct Case {
  const char* caption;  // the node's caption: the host's name in Zabbix
  const char* name;     // the test host
  support::SnmpKind kind;
  int port;
  int orionVersion;
  int64_t credential;
  const char* secret;  // the community, or the v3 user name
  const char* fileVersion;
};

const Case kCases[] = {
    {"polled-v2c", "p1", support::SnmpKind::V2c, 161, 2, 31, "tw-site-a-6d02", "SNMPV2"},
    {"polled-v3", "p2", support::SnmpKind::V3, 161, 3, 32, "twmonitor", "SNMPV3"},
    {"polled-v1", "p3", support::SnmpKind::V1, 161, 1, 33, "tw-legacy-19c4", "SNMPV1"},
    {"polled-odd-port", "p4", support::SnmpKind::V2c, 1161, 2, 34, "tw-site-b-7e55", "SNMPV2"},
};

const std::vector<support::PolledCredential> kCredentials{
    {31, "site-a", false, "", "", ""},
    {32, "core v3", true, "twmonitor", "SHA1", "AES128"},
    {33, "legacy", false, "", "", ""},
    {34, "site-b", false, "", "", ""},
};

std::string credentialName(int64_t id) {
  for (const auto& c : kCredentials)
    if (c.id == id) return c.name;
  return "";
}

TEST(PolledSnmp, EveryVersionAndAnOddPortAreAvailableWithTheCredentialsMacros) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  support::resetPoller();
  std::vector<std::unique_ptr<support::TestHost>> hosts;
  std::vector<support::PolledNode> nodes;
  int index = 0;
  for (const Case& c : kCases) {
    support::TestHostOptions o;
    o.snmp = c.kind;
    o.port = c.port;
    if (c.kind == support::SnmpKind::V3) {
      o.authPassphrase = kAuth;
      o.privPassphrase = kPriv;
    }
    hosts.push_back(std::make_unique<support::TestHost>(c.name, index++, c.secret, o));
    nodes.push_back({c.caption,
                     hosts.back()->address(),
                     c.orionVersion,
                     std::to_string(c.port),
                     c.credential,
                     {}});
  }
  const std::string file = drafted(support::polledEstate(nodes, kCredentials, {}));
  ASSERT_FALSE(file.empty());
  auto interfaces = fileInterfaces(file);
  ASSERT_EQ(interfaces.size(), std::size(kCases));
  // The file as the plan says: the version and port of each node, a community
  // macro per credential name, v3 with the user and methods and its
  // passphrases as macros, never a secret in the file.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption);
    FileInterface& f = interfaces[c.caption];
    EXPECT_EQ(f.details["version"], c.fileVersion);
    EXPECT_EQ(f.port, std::to_string(c.port));
    if (c.kind == support::SnmpKind::V3) {
      EXPECT_EQ(f.details["securityname"], c.secret);
      EXPECT_EQ(f.details["securitylevel"], "AUTHPRIV");
      EXPECT_EQ(f.details["authprotocol"], "SHA1");
      EXPECT_EQ(f.details["privprotocol"], "AES128");
      EXPECT_TRUE(isMacro(f.details["authpassphrase"])) << f.details["authpassphrase"];
      EXPECT_TRUE(isMacro(f.details["privpassphrase"])) << f.details["privpassphrase"];
    } else {
      EXPECT_EQ(f.details["community"],
                "{$SNMP_COMMUNITY:\"" + credentialName(c.credential) + "\"}");
    }
  }
  EXPECT_EQ(file.find(kAuth), std::string::npos);
  EXPECT_EQ(file.find(kPriv), std::string::npos);

  support::ZabbixApi api(support::pollerServer());
  ASSERT_EQ(api.importFile(file), "");
  // Each macro the interfaces name, once: the communities in clear, the v3
  // fields (user, passphrases) the file left to macros, the passphrases secret.
  for (const Case& c : kCases) {
    auto details = support::snmpDetails(api, c.caption);
    for (const auto& [field, value] : details) {
      if (!isMacro(value)) continue;
      std::string set;
      bool secret = false;
      if (field == "community") {
        set = c.secret;
      } else if (field == "securityname") {
        set = c.secret;
      } else if (field == "authpassphrase") {
        set = kAuth;
        secret = true;
      } else if (field == "privpassphrase") {
        set = kPriv;
        secret = true;
      } else if (field == "contextname") {
        set = "";
      } else {
        ADD_FAILURE() << c.caption << ": a macro for " << field << ": " << value;
        continue;
      }
      setMacro(api, c.caption, value, set, secret);
      std::cout << c.caption << ": " << field << " " << value << (secret ? " (secret)" : "")
                << "\n";
    }
  }
  // The API shows no secret macro's value.
  std::string shown = api.call("usermacro.get", R"({"output":"extend","globalmacro":true})");
  EXPECT_EQ(shown.find(kAuth), std::string::npos);
  EXPECT_EQ(shown.find(kPriv), std::string::npos);

  std::vector<std::string> names;
  for (const Case& c : kCases) names.push_back(c.caption);
  support::PollingDaemon daemon;
  // Up, and every SNMP item polled: a value, or unsupported with the reason.
  auto up = [](const std::vector<support::PolledHost>& hs) {
    for (const auto& h : hs) {
      const support::PolledItem* n = itemOf(h, "system.name");
      if (h.available != 1 || n == nullptr || !n->polled) return false;
      for (const auto& item : h.items)
        if (!item.polled && !item.unsupported) return false;
    }
    return true;
  };
  support::Waited w = support::waitForValues(api, names, up, 240s);
  ASSERT_EQ(w.hosts.size(), std::size(kCases));
  std::cout << (w.done ? "every host available with values after "
                       : "not every host available with values after ")
            << w.seconds << " s\n";
  RecordProperty("seconds_to_first_values", std::to_string(w.seconds));
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    const support::PolledHost& h = w.hosts[i];
    SCOPED_TRACE(c.caption);
    int polled = 0, unsupported = 0;
    for (const auto& item : h.items) {
      polled += item.polled;
      unsupported += item.unsupported;
    }
    std::cout << c.caption << ": " << h.items.size() << " SNMP items, " << polled
              << " with values, " << unsupported << " unsupported\n";
    // None unsupported, but for SNMPv1 the 64-bit counters (ifHCInOctets...),
    // which v1 cannot carry.
    for (const auto& item : h.items) {
      if (!item.unsupported) continue;
      std::cout << "  unsupported " << item.key << ": " << item.error << "\n";
      EXPECT_TRUE(c.kind == support::SnmpKind::V1 && counter64(item.snmpOid))
          << item.key << " (" << item.snmpOid << "): " << item.error;
    }
    EXPECT_EQ(h.available, 1) << h.error;
    const support::PolledItem* n = itemOf(h, "system.name");
    ASSERT_NE(n, nullptr);
    // The host's own answer: its name, given with the right credential.
    EXPECT_TRUE(n->polled) << n->error;
    EXPECT_EQ(n->value, c.name);
  }
  EXPECT_TRUE(w.done) << "not every host was available with values within 240 s";
  // Neither the daemon's log nor the frontend's holds a passphrase.
  for (const char* log : {"server.log", "php.log"}) {
    const std::string text = support::readFile(support::pollerFolder() + "/" + log);
    EXPECT_EQ(text.find(kAuth), std::string::npos) << log;
    EXPECT_EQ(text.find(kPriv), std::string::npos) << log;
  }
}

// --- the interface discovery limited to what Orion monitored ----------------

constexpr const char* kIfName = "1.3.6.1.2.1.31.1.1.1.1";

// The interfaces (by ifName) that have discovered items, from the items'
// OIDs (IF-MIB's ifTable and ifXTable columns, ending in the row's index), and
// how many items that is.
struct Discovered {
  std::set<std::string> interfaces;
  int items = 0;
};

Discovered discovered(const support::PolledHost& h,
                      const std::map<std::string, std::string>& names) {
  Discovered d;
  for (const support::PolledItem& i : h.items) {
    if (!i.discovered) continue;
    const bool ifTable = i.snmpOid.rfind("1.3.6.1.2.1.2.2.1.", 0) == 0 ||
                         i.snmpOid.rfind("1.3.6.1.2.1.31.1.1.1.", 0) == 0;
    if (!ifTable) continue;
    ++d.items;
    auto n = names.find(i.snmpOid.substr(i.snmpOid.rfind('.') + 1));
    d.interfaces.insert(n == names.end() ? "index " + i.snmpOid : n->second);
  }
  return d;
}

TEST(PolledSnmp, InterfaceDiscoveryMakesItemsOnlyForTheInterfacesTheEstateLists) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  support::resetPoller();
  // Two alike hosts (lo, the veth end and three more interfaces): Orion
  // monitors two interfaces of the first and lists none of the second.
  const std::string community = "tw-filter-3a7d";
  support::TestHostOptions o;
  o.snmp = support::SnmpKind::V2c;
  o.interfaces = 3;
  support::TestHost listed("p5", 4, community, o);
  support::TestHost unlisted("p6", 5, community, o);
  const std::string file = drafted(
      support::polledEstate({{"polled-listed", listed.address(), 2, "161", 41, {"twd0", "twd2"}},
                             {"polled-unlisted", unlisted.address(), 2, "161", 41, {}}},
                            {{41, "filter-site", false, "", "", ""}}, {}));
  ASSERT_FALSE(file.empty());
  // The filter is the listed host's macro, the names matched exactly; the
  // other host keeps the template's default.
  EXPECT_EQ(hostMacros(file, "polled-listed")["{$NET.IF.IFNAME.MATCHES}"], "^(twd0|twd2)$");
  EXPECT_EQ(hostMacros(file, "polled-unlisted").count("{$NET.IF.IFNAME.MATCHES}"), 0u);

  support::ZabbixApi api(support::pollerServer());
  ASSERT_EQ(api.importFile(file), "");
  for (const char* host : {"polled-listed", "polled-unlisted"}) {
    const std::string macro = support::snmpDetails(api, host)["community"];
    ASSERT_TRUE(isMacro(macro)) << macro;
    setMacro(api, host, macro, community, false);
  }

  // The hosts' interfaces by index, from their own ifName column.
  std::map<std::string, std::string> listedNames, unlistedNames;
  for (int index = 1; index <= 5; ++index) {
    const std::string i = std::to_string(index);
    for (auto [host, names] :
         {std::pair{&listed, &listedNames}, std::pair{&unlisted, &unlistedNames}}) {
      std::string line = host->get("v2c", std::string(kIfName) + "." + i);
      size_t quote = line.find('"');
      if (quote != std::string::npos) (*names)[i] = line.substr(quote + 1, line.size() - quote - 2);
    }
  }
  ASSERT_EQ(listedNames["3"], "twd0");

  support::PollingDaemon daemon;
  auto made = [&](const std::vector<support::PolledHost>& hs) {
    return discovered(hs[0], listedNames).items > 0 && discovered(hs[1], unlistedNames).items > 0;
  };
  support::Waited w = support::waitForValues(api, {"polled-listed", "polled-unlisted"}, made, 240s);
  ASSERT_EQ(w.hosts.size(), 2u);
  const Discovered with = discovered(w.hosts[0], listedNames);
  const Discovered without = discovered(w.hosts[1], unlistedNames);
  std::cout << "interface items after " << w.seconds << " s: " << with.items
            << " with the estate's filter (" << with.interfaces.size() << " interfaces), "
            << without.items << " with the template's defaults (" << without.interfaces.size()
            << " interfaces)\n";
  RecordProperty("interface_items_filtered", std::to_string(with.items));
  RecordProperty("interface_items_default", std::to_string(without.items));
  ASSERT_TRUE(w.done) << "the interface discovery made no items within 240 s";
  EXPECT_EQ(with.interfaces, (std::set<std::string>{"twd0", "twd2"}));
  // The template's defaults leave out lo only.
  EXPECT_EQ(without.interfaces, (std::set<std::string>{"twn-p6", "twd0", "twd1", "twd2"}));
  EXPECT_EQ(with.items * 2, without.items);
}

}  // namespace
