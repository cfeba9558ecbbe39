// The import files polled for real: a test host (a network namespace running
// snmpd) drafted by `analyze --zabbix` as an estate node, imported through the
// frontend of the polling Zabbix 6.0 server (scripts/zabbix-poller.sh), with
// the community set once as the global macro the files name. Within a bounded
// wait the host's SNMP interface is available and its items have values taken
// from the host. Skipped unless the poller's frontend is named and the test
// runs as root.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "support/zabbix_estates.hpp"
#include "support/zabbix_mapping.hpp"
#include "support/zabbix_poller.hpp"

namespace {

using namespace std::chrono_literals;

// What the server has of the host: its SNMP interface's availability (0
// unknown, 1 up, 2 down) and its SNMP items' keys and last values, of those
// that have one.
struct Polled {
  int available = 0;
  std::string error;
  std::vector<std::pair<std::string, std::string>> values;
};

Polled look(support::ZabbixApi& api, const std::string& host) {
  Polled p;
  simdjson::dom::parser parser;
  std::string hosts =
      api.call("host.get", R"({"output":["hostid"],"filter":{"host":[")" + host +
                               R"("]},"selectInterfaces":["type","available","error"]})");
  simdjson::dom::element h = parser.parse(hosts);
  std::string hostid;
  for (auto e : h.get_array()) {
    hostid = std::string(std::string_view(e["hostid"]));
    for (auto i : e["interfaces"].get_array()) {
      if (std::string_view(i["type"]) == "2") {
        p.available = std::stoi(std::string(std::string_view(i["available"])));
        p.error = std::string(std::string_view(i["error"]));
      }
    }
  }
  if (hostid.empty()) return p;
  // Items of type SNMP agent (20).
  std::string items =
      api.call("item.get", R"({"output":["key_","lastclock","lastvalue"],"hostids":[")" + hostid +
                               R"("],"filter":{"type":"20"}})");
  simdjson::dom::element it = parser.parse(items);
  for (auto e : it.get_array()) {
    if (std::string_view(e["lastclock"]) != "0")
      p.values.emplace_back(std::string(std::string_view(e["key_"])),
                            std::string(std::string_view(e["lastvalue"])));
  }
  return p;
}

// The one import file `analyze --zabbix --zabbix-version 6.0` writes for an
// SNMP node `caption` at `address`; empty when the run or the folder fails.
std::string draftedFile(const std::string& caption, const std::string& address) {
  support::TempDir dir;
  const std::string estate = dir.file("estate.json");
  support::writeFile(estate, support::snmpHostsEstate({{caption, address}}));
  auto r = support::tarnwick(
      {"analyze", "--in", estate, "--out", dir.file("out"), "--zabbix", "--zabbix-version", "6.0"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto files = support::importFiles(dir.file("out") + "/zabbix");
  EXPECT_EQ(files.size(), 1u);
  return files.size() == 1 ? support::readFile(files[0]) : std::string();
}

TEST(PolledRun, AnImportedSnmpV2cHostIsAvailableAndItsItemsHaveValues) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  support::resetPoller();
  const std::string community = "tw-polled-7c1e";
  support::TestHost test("p1", 0, community);

  const std::string file = draftedFile("polled-p1", test.address());
  ASSERT_FALSE(file.empty());

  support::ZabbixApi api(support::pollerServer());
  ASSERT_EQ(api.importFile(file), "");
  // The files name the community as {$SNMP_COMMUNITY}: set once, globally.
  simdjson::dom::parser parser;
  std::string macros = api.call(
      "usermacro.get",
      R"({"output":["globalmacroid"],"globalmacro":true,"filter":{"macro":"{$SNMP_COMMUNITY}"}})");
  simdjson::dom::array found = parser.parse(macros).get_array();
  if (found.size() == 0) {
    api.call("usermacro.createglobal",
             R"({"macro":"{$SNMP_COMMUNITY}","value":")" + community + R"("})");
  } else {
    std::string id(std::string_view((*found.begin())["globalmacroid"]));
    api.call("usermacro.updateglobal",
             R"({"globalmacroid":")" + id + R"(","value":")" + community + R"("})");
  }

  const auto began = std::chrono::steady_clock::now();
  support::PollingDaemon daemon;
  Polled p;
  for (int round = 0; round < 36; ++round) {  // 36 x 5 s: three minutes at most
    p = look(api, "polled-p1");
    if (p.available == 1 && !p.values.empty()) break;
    std::this_thread::sleep_for(5s);
  }
  const auto took =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
  std::cout << "first values after " << took.count() << " s: " << p.values.size()
            << " SNMP items\n";
  RecordProperty("seconds_to_first_value", std::to_string(took.count()));
  EXPECT_EQ(p.available, 1) << p.error;
  ASSERT_FALSE(p.values.empty()) << "no SNMP item has a value; interface error: " << p.error;
  // A value the host itself gave: its name, where that item has been polled.
  for (const auto& [key, value] : p.values) {
    if (key == "system.name") {
      EXPECT_EQ(value, "p1");
    }
  }
}

// The guard that keeps the daemon on test hosts: a database with a host whose
// address is outside the test range (here: the script told that the range is
// another /24, so that the host is still only a namespace of this machine,
// should the guard fail) is refused, and no daemon runs.
TEST(PolledRun, TheDaemonRefusesADatabaseWithAHostOutsideTheTestRange) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  support::resetPoller();
  support::TestHost test("p2", 1, "tw-polled-2b9d");

  const std::string file = draftedFile("polled-p2", test.address());
  ASSERT_FALSE(file.empty());
  support::ZabbixApi api(support::pollerServer());
  ASSERT_EQ(api.importFile(file), "");

  std::string other = test.address().substr(0, test.address().rfind('.'));
  other = other.substr(0, other.rfind('.') + 1) +
          std::to_string((std::stoi(other.substr(other.rfind('.') + 1)) + 1) % 256);
  support::RunOptions opts;
  opts.env["TARNWICK_ZABBIX_POLLER_NET"] = other;
  const std::string script = std::string(SOURCE_DIR) + "/scripts/zabbix-poller.sh";
  auto started = support::run("/bin/bash", {script, "daemon", "start"}, opts);
  support::run("/bin/bash", {script, "daemon", "stop"});
  EXPECT_NE(started.status, 0);
  EXPECT_NE(started.err.find("refusing to poll"), std::string::npos) << started.err;
  EXPECT_NE(started.err.find(test.address()), std::string::npos) << started.err;
}

}  // namespace
