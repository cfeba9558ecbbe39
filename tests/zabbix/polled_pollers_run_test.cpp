// Custom pollers polled for real: a hand-written estate whose one node is a
// test host (a network namespace running snmpd), with pollers of every form
// the host serves: a scalar with its instance (the playpen INTEGER every test
// host serves), a table column (IF-MIB ifMtu, a row per interface), an
// enumeration scalar (SNMPv2-MIB snmpEnableAuthenTraps.0, disabled(2)) and an
// enumeration column (IF-MIB ifOperStatus). Drafted by `analyze --zabbix
// --zabbix-version 6.0`, imported through the polling 6.0 server's frontend
// and polled: every poller's items get the values the host gives, a table
// column as one item per row, never a GET of the column. Skipped unless the
// poller's frontend is named and the test runs as root.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/polled_estate.hpp"
#include "support/run.hpp"
#include "support/zabbix_mapping.hpp"
#include "support/zabbix_poller.hpp"

namespace {

using namespace std::chrono_literals;

constexpr const char* kIfMtu = "1.3.6.1.2.1.2.2.1.4";
constexpr const char* kIfOperStatus = "1.3.6.1.2.1.2.2.1.8";
constexpr const char* kAuthenTraps = "1.3.6.1.2.1.11.30.0";

const std::vector<support::PolledPoller>& pollers() {
  static const std::vector<support::PolledPoller> p{
      {"6c1f0a52-31d4-4e8a-9b0e-000000000001", "twPlaypenScalar", support::kPlaypenScalarOid,
       "Raw Value", "", "Get"},
      {"6c1f0a52-31d4-4e8a-9b0e-000000000002", "ifMtu", kIfMtu, "Raw Value", "", "GetTable"},
      {"6c1f0a52-31d4-4e8a-9b0e-000000000003", "snmpEnableAuthenTraps", kAuthenTraps, "Enumeration",
       "", "Get"},
      {"6c1f0a52-31d4-4e8a-9b0e-000000000004", "ifOperStatus", kIfOperStatus, "Enumeration", "",
       "GetTable"},
  };
  return p;
}

// The value snmpget printed ("iso.... = INTEGER: 1500" gives "1500"; an
// enumeration's number as Zabbix stores it).
std::string valueOf(const std::string& line) {
  size_t colon = line.rfind(": ");
  return colon == std::string::npos ? "" : line.substr(colon + 2);
}

// The items of one column's rows, by row index.
std::map<std::string, const support::PolledItem*> rows(const support::PolledHost& h,
                                                       const std::string& column) {
  std::map<std::string, const support::PolledItem*> out;
  const std::string prefix = column + ".";
  for (const support::PolledItem& i : h.items) {
    if (i.snmpOid.rfind(prefix, 0) == 0 && i.discovered) out[i.snmpOid.substr(prefix.size())] = &i;
  }
  return out;
}

const support::PolledItem* scalar(const support::PolledHost& h, const std::string& oid) {
  for (const support::PolledItem& i : h.items)
    if (i.snmpOid == oid) return &i;
  return nullptr;
}

TEST(PolledPollers, AScalarATableAndEnumerationsGetTheHostsValues) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  support::resetPoller();
  support::TestHostOptions o;
  o.snmp = support::SnmpKind::V2c;
  o.interfaces = 3;
  const std::string community = "tw-pollers-4e1b";
  support::TestHost test("p1", 0, community, o);

  support::TempDir dir;
  const std::string estate = dir.file("estate.json");
  support::writeFile(estate,
                     support::polledEstate({{"polled-pollers", test.address(), 2, "161", 21, {}}},
                                           {{21, "pollers-site", false, "", "", ""}}, pollers()));
  auto r = support::tarnwick(
      {"analyze", "--in", estate, "--out", dir.file("out"), "--zabbix", "--zabbix-version", "6.0"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto files = support::importFiles(dir.file("out") + "/zabbix");
  ASSERT_EQ(files.size(), 1u);

  support::ZabbixApi api(support::pollerServer());
  ASSERT_EQ(api.importFile(support::readFile(files[0])), "");
  // The community macro the files name (a plain {$SNMP_COMMUNITY}, or one with
  // the credential's name as its context), set once, globally.
  const std::string macro = support::snmpDetails(api, "polled-pollers")["community"];
  ASSERT_EQ(macro.rfind("{$SNMP_COMMUNITY", 0), 0u) << macro;
  support::setGlobalMacro(api, macro, community, false);

  // What the host gives, asked from this machine's side.
  std::map<std::string, std::string> mtu, oper;
  for (int index = 1; index <= 5; ++index) {
    const std::string i = std::to_string(index);
    mtu[i] = valueOf(test.get("v2c", std::string(kIfMtu) + "." + i));
    oper[i] = valueOf(test.get("v2c", std::string(kIfOperStatus) + "." + i));
  }
  ASSERT_EQ(mtu.size(), 5u);
  ASSERT_EQ(mtu["3"], "1400");

  support::PollingDaemon daemon;
  auto polled = [](const support::PolledItem* i) { return i != nullptr && i->polled; };
  auto complete = [&](const std::vector<support::PolledHost>& h) {
    if (!polled(scalar(h[0], support::kPlaypenScalarOid)) || !polled(scalar(h[0], kAuthenTraps)))
      return false;
    for (const char* column : {kIfMtu, kIfOperStatus}) {
      auto found = rows(h[0], column);
      if (found.size() < 5) return false;
      for (const auto& [index, item] : found)
        if (!item->polled) return false;
    }
    return true;
  };
  support::Waited w = support::waitForValues(api, {"polled-pollers"}, complete, 300s);
  ASSERT_EQ(w.hosts.size(), 1u);
  const support::PolledHost& h = w.hosts[0];
  int pollerItems = 0;
  for (const support::PolledItem& i : h.items)
    if (i.key.rfind("orion.poller", 0) == 0 && i.polled) ++pollerItems;
  std::cout << "poller items with values after " << w.seconds << " s: " << pollerItems << "\n";
  RecordProperty("seconds_to_values", std::to_string(w.seconds));
  RecordProperty("poller_items_polled", std::to_string(pollerItems));
  EXPECT_EQ(h.available, 1) << h.error;

  const support::PolledItem* s = scalar(h, support::kPlaypenScalarOid);
  ASSERT_NE(s, nullptr) << "no item polls the scalar";
  EXPECT_TRUE(s->polled) << s->error;
  EXPECT_EQ(s->value, support::kPlaypenScalarValue);
  const support::PolledItem* e = scalar(h, kAuthenTraps);
  ASSERT_NE(e, nullptr) << "no item polls the enumeration";
  EXPECT_TRUE(e->polled) << e->error;
  EXPECT_EQ(e->value, "2");  // disabled(2)

  // A table column is discovered, one item per row, never polled as a GET of
  // the column itself.
  for (const support::PolledItem& i : h.items) {
    EXPECT_NE(i.snmpOid, kIfMtu) << i.key;
    EXPECT_NE(i.snmpOid, kIfOperStatus) << i.key;
  }
  for (const auto& [column, expected] :
       {std::pair{kIfMtu, &mtu}, std::pair{kIfOperStatus, &oper}}) {
    SCOPED_TRACE(column);
    auto found = rows(h, column);
    std::map<std::string, std::string> values;
    for (const auto& [index, item] : found) {
      EXPECT_TRUE(item->polled) << item->key << ": " << item->error;
      values[index] = item->value;
    }
    EXPECT_EQ(values, *expected);
  }
  EXPECT_TRUE(w.done) << "not every poller item had a value within 300 s";
}

}  // namespace
