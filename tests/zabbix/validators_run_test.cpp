// The mapping's address rules against the real servers' own validators: a
// host with each DNS name or IP address of a table is imported on its own,
// and what Zabbix takes is what the rule says it takes (where the rule is
// stricter on purpose, the table says so). An address the rule passes that
// Zabbix refuses would make it refuse a whole import file.
#include <gtest/gtest.h>

#include <string>

#include "support/zabbix_api.hpp"
#include "zabbix/address.hpp"
#include "zabbix/server_case.hpp"

namespace {

using zabbix::Version;

class ZabbixValidators : public ZabbixServerCase {
 protected:
  Version version() const { return GetParam() == "6.0" ? Version::V60 : Version::V70; }

  // Imports one host whose SNMP interface has `ip` and `dns` and uses `useIp`;
  // "" when Zabbix took it, else its refusal.
  std::string importHost(support::ZabbixApi& api, const std::string& ip, const std::string& dns,
                         bool useIp) {
    const std::string host = "probe-" + std::to_string(++hosts_);
    const std::string groups = GetParam() == "6.0" ? "groups" : "host_groups";
    const std::string doc =
        R"({"zabbix_export":{"version":")" + GetParam() + R"(",")" + groups +
        R"(":[{"uuid":"7d6e3c4a5f8b4c9d8e0f1a2b3c4d5e6f","name":"Probes"}],"hosts":[{"host":")" +
        host + R"(","name":")" + host +
        R"(","groups":[{"name":"Probes"}],"interfaces":[{"type":"SNMP","ip":)" +
        support::jsonQuote(ip) + R"(,"dns":)" + support::jsonQuote(dns) +
        R"(,"port":"161","useip":")" + (useIp ? "YES" : "NO") +
        R"(","default":"YES","details":{"version":"SNMPV2","community":"{$SNMP_COMMUNITY}",)"
        R"("bulk":"YES"},"interface_ref":"if1"}]}]}})";
    return api.importFile(doc);
  }

  int hosts_ = 0;
};

TEST_P(ZabbixValidators, DnsNamesAreTakenAsTheRuleSays) {
  struct Case {
    std::string name;
    bool stricter70 = false, stricter60 = false;  // refused by the rule, taken by Zabbix
  } cases[] = {
      {"ok.corp"},
      {"sw1.corp."},
      {"a_b.corp"},
      {"1sw"},
      {"A.B"},
      {"a.-b"},
      {"a._b"},
      {"x-"},
      {"x_.y"},
      {"a."},
      {"a..b.corp"},
      {"a.."},
      {"sw1.."},
      {"a.b..c"},
      {"-sw1.corp"},
      {".corp"},
      {"_._"},
      {".", false, true},
      {".", false, true},
      {".", false, true},
      {"a b"},
      {"\xc3\xbc.corp"},
      {std::string(255, 'a')},
      {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(127, 'c')},
      // Digits and dots only: an IPv4 address gone wrong, not a name.
      {"10.0.0.5.", true, true},
      {"10.0.0.256", true, true},
      // '$' is in 6.0's pattern (for macros), in no host name.
      {"sw$1.corp", false, true},
  };
  support::ZabbixApi api(server_);
  for (const auto& c : cases) {
    SCOPED_TRACE(GetParam() + " \"" + c.name + "\"");
    const bool rule = zabbix::dnsName(c.name, version());
    const bool stricter = version() == Version::V60 ? c.stricter60 : c.stricter70;
    // By the IP address with the name beside it, and by the name alone.
    for (bool useIp : {true, false}) {
      const std::string refusal = importHost(api, useIp ? "10.0.0.1" : "", c.name, useIp);
      if (stricter) {
        EXPECT_FALSE(rule);
        EXPECT_EQ(refusal, "");
      } else {
        EXPECT_EQ(refusal.empty(), rule)
            << refusal << " / " << zabbix::dnsNameFault(c.name, version());
      }
    }
  }
}

TEST_P(ZabbixValidators, IpAddressesAreTakenAsTheRuleSaysOrInFull) {
  struct Case {
    std::string ip;
    bool stricter = false;  // refused by the rule, taken by Zabbix
  } cases[] = {
      {"10.0.0.1"},
      {"255.255.255.255"},
      {"0.0.0.0"},
      {"10.0.0.256"},
      {"10.0.0"},
      {"10.0.0.1.2"},
      // Zabbix reads the parts as decimal; a system may read them as octal.
      {"010.0.0.1", true},
      {"::"},
      {"::1"},
      {"1::8"},
      {"1:2:3:4:5:6:7:8"},
      {"0001:0db8:0000:0000:0000:ff00:0042:8329"},
      {"1:2:3:4:5:6::8"},
      {"1:2:3::5:6:7:8"},
      {"1::3:4:5:6:7:8"},
      {"1:2:3:4:5:6:7::"},
      {"::2:3:4:5:6:7:8"},
      {"::ffff:10.0.0.1"},
      {"1:2:3:4:5:6:1.2.3.4"},
      {"1:2:3:4:5::1.2.3.4"},
      {"::2:3:4:5:6:1.2.3.4"},
      {"2001:DB8::A"},
      {"fe80::1%eth0"},
      {"1:2:3:4:5:6:7:8:9"},
      {":::"},
      {"1::2::3"},
      {"12345::1"},
      {"1:2:3:4:5:6:7:"},
  };
  support::ZabbixApi api(server_);
  for (const auto& c : cases) {
    SCOPED_TRACE(GetParam() + " " + c.ip);
    const bool v4 = zabbix::ipv4(c.ip), v6 = zabbix::ipv6(c.ip);
    const std::string refusal = importHost(api, c.ip, "", true);
    if (c.stricter) {
      EXPECT_FALSE(v4 || v6);
      EXPECT_EQ(refusal, "");
    } else if (v6 && !zabbix::zabbixIpv6(c.ip)) {
      // Refused as it is; taken as the mapping writes it.
      EXPECT_NE(refusal, "");
      const std::string full = zabbix::fullIpv6(c.ip);
      EXPECT_TRUE(zabbix::zabbixIpv6(full)) << full;
      EXPECT_EQ(importHost(api, full, "", true), "") << full;
    } else {
      EXPECT_EQ(refusal.empty(), v4 || v6) << refusal;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixValidators, ::testing::Values("7.0", "6.0"),
                         zabbixCaseName);

}  // namespace
