// A case run against each real Zabbix server the test script started: the
// parameter is the version ("7.0", "6.0"); the server's database is reset to
// its pristine copy before the case, which is skipped when no server is named.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/zabbix_api.hpp"

class ZabbixServerCase : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string why = support::zabbixSkipReason();
    if (!why.empty()) GTEST_SKIP() << why;
    for (const auto& s : support::zabbixServers()) {
      if (s.version == GetParam()) server_ = s;
    }
    if (server_.url.empty()) GTEST_SKIP() << "no Zabbix " << GetParam() << " server named";
    support::resetZabbix(server_);
  }

  support::ZabbixServer server_;
};

// The test names of a suite over both versions: "Zabbix7", "Zabbix6".
inline std::string zabbixCaseName(const ::testing::TestParamInfo<std::string>& info) {
  return "Zabbix" + info.param.substr(0, 1);
}
