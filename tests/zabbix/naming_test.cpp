// Host names, visible names and group segments as Zabbix takes them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "plan_fixture.hpp"
#include "zabbix/naming.hpp"

namespace {

using namespace zabbix;

TEST(ZabbixNaming, HostNameFromCaption) {
  struct Case {
    std::string caption, name;
    bool ok;  // Zabbix takes the caption unchanged
  } cases[] = {
      {"core-sw-01", "core-sw-01", true},
      {"Core SW_01.example", "Core SW_01.example", true},
      {"fw-01 <DMZ> & core", "fw-01 _DMZ_ _ core", false},
      {"a/b\\c", "a_b_c", false},
      // A whole UTF-8 sequence is one '_'; an invalid byte is one too.
      {"caf\xc3\xa9", "caf_", false},
      {"rack \xf0\x9f\x94\xa5 7", "rack _ 7", false},
      {"x\xff\xfey", "x__y", false},
      {"\xf0\x9f\x94\xa5x", "_x", false},                   // an emoji first
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "____", false},  // right-to-left letters
      {"a:b@c#d", "a_b_c_d", false},
      {"tab\there", "tab_here", false},  // only the space is taken
      // Spaces at the ends are refused by Zabbix and dropped.
      {" lead", "lead", false},
      {"trail ", "trail", false},
      {"   ", "", false},
      {"", "", false},
      {std::string(128, 'a'), std::string(128, 'a'), true},
      {std::string(129, 'a'), std::string(128, 'a'), false},
      // Cut first, then trimmed: no space is left at the end.
      {std::string(127, 'a') + " b", std::string(127, 'a'), false},
      {std::string(200, '\xe2'), std::string(128, '_'), false},
      // Replaced, then cut: the first of two letters is the 128th character.
      {std::string(127, 'a') + "\xc3\xa9\xc3\xa9", std::string(127, 'a') + "_", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(hostName(c.caption), c.name);
    EXPECT_EQ(hostNameOk(c.caption), c.ok);
    if (!c.name.empty()) {
      EXPECT_TRUE(hostNameOk(c.name));
    }
  }
}

TEST(ZabbixNaming, CutsOnCharacterBoundaries) {
  struct Case {
    std::string text;
    size_t max;
    std::string cut;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9"},
      {"a\xf0\x9f\x94\xa5z", 2, "a\xf0\x9f\x94\xa5"},
      {"\xff\xfe\xfd", 2, "\xff\xfe"},
      {"", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base::cutChars(c.text, c.max), c.cut);
  }
  EXPECT_EQ(base::charCount("a\xc3\xa9\xf0\x9f\x94\xa5\xff"), 4u);
}

TEST(ZabbixNaming, ReservedNames) {
  for (std::string name :
       {"Zabbix server", "zabbix SERVER", "ICMP Ping", "Cisco IOS by SNMP", "cisco ios by snmp",
        "Anything by Zabbix agent 2 active", "Apache by HTTP", "VMware", " VMware FQDN "}) {
    EXPECT_TRUE(reservedName(name)) << name;
  }
  for (std::string name :
       {"core-sw-01", "by SNMP", "Zabbix server 2", "snmp", "VMware host", "router by snmp2"}) {
    EXPECT_FALSE(reservedName(name)) << name;
  }
}

// Every stock template of both versions, by technical and visible name, is a
// name no host may take.
TEST(ZabbixNaming, EveryStockTemplateNameIsReserved) {
  if (zabbix_test::zabbixDataDir().empty()) GTEST_SKIP() << "no ../shared/zabbix";
  for (std::string file : {"templates-6.0.14.tsv", "templates-7.0.22.tsv"}) {
    auto stock = zabbix_test::stockTemplates(file);
    ASSERT_GT(stock.hosts.size(), 300u) << file;
    for (const auto& n : stock.hosts) EXPECT_TRUE(reservedName(n)) << file << ": " << n;
    for (const auto& n : stock.names) EXPECT_TRUE(reservedName(n)) << file << ": " << n;
  }
}

// One table decides every name a host or template takes: letter case does
// not tell names apart, the stock names are never free, and a name made
// elsewhere (add) keeps later names off even when it is a stock one.
TEST(ZabbixNaming, NameTableTakesEachNameOnce) {
  enum Op { Take, Has, Add };
  struct Step {
    Op op;
    std::string name;
    bool result;  // take: given; has: reserved or given (add: none)
  } steps[] = {
      {Has, "core-sw-01", false},
      {Take, "core-sw-01", true},
      {Take, "CORE-SW-01", false},
      {Has, "Core-Sw-01", true},
      {Take, "core-sw-01 ", true},  // a space is a character of the name
      {Take, "Zabbix server", false},
      {Has, "ZABBIX SERVER", true},
      {Take, "Linux by Zabbix agent", false},
      {Take, "Linux by Zabbix agent 3", true},
      {Take, "", true},
      {Take, "", false},
      {Add, "Orion poller ifSpeed", false},
      {Take, "orion poller IFSPEED", false},
      {Add, "ICMP Ping", false},
      {Has, "icmp ping", true},
      // Only ASCII letters fold: the database's collation of other letters is its own.
      {Take, "caf\xc3\xa9", true},
      {Take, "CAF\xc3\x89", true},
      {Take, "\xc3\xa9", true},
      {Take, "\xc3\xa9", false},
  };
  zabbix::NameTable t;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    switch (s.op) {
      case Take:
        EXPECT_EQ(t.take(s.name), s.result);
        break;
      case Has:
        EXPECT_EQ(t.has(s.name), s.result);
        break;
      case Add:
        t.add(s.name);
        EXPECT_TRUE(t.has(s.name));
        break;
    }
  }
  // Past the first table size: every name given before is still found, in
  // either case, and each new one is given once.
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("host-" + std::to_string(i));
  for (const auto& n : names) EXPECT_TRUE(t.take(n)) << n;
  for (auto n : names) {
    for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(t.take(n)) << n;
  }
  EXPECT_TRUE(t.has("CORE-SW-01"));
  EXPECT_FALSE(t.has("host-5000"));
}

TEST(ZabbixNaming, NodeHostNames) {
  EXPECT_EQ(nodeHostName("core-sw-01", 7), "core-sw-01");
  EXPECT_EQ(nodeHostName("", 7), "node-7");
  EXPECT_EQ(nodeHostName("   ", 8), "node-8");
  EXPECT_EQ(nodeHostName("\t", 9), "_");
  EXPECT_EQ(nodeHostName("a/b", 10), "a_b");
}

TEST(ZabbixNaming, GroupSegments) {
  EXPECT_EQ(groupSegment("Leeds DC1"), "Leeds DC1");
  EXPECT_EQ(groupSegment(" a/b/ "), "a_b_");
  EXPECT_EQ(groupSegment("/"), "_");
  EXPECT_EQ(groupSegment("  "), "");
}

}  // namespace
