// Orion's thresholds and monitored interfaces and volumes as host macros,
// through the binary on a document holding the monitoring facts, and
// imported into both real servers: every file imports, and each host holds
// exactly the macros the plan says, each one a macro one of its templates
// defines on that server.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "estate/document_json.hpp"
#include "monitored_estate.hpp"
#include "support/decoded_estate.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "support/zabbix_estates.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/server_case.hpp"

namespace {

using MacroSet = std::set<std::pair<std::string, std::string>>;  // macro, value

// host name -> its macros, from the import files of `dir`.
std::map<std::string, MacroSet> fileMacros(const std::string& dir) {
  std::map<std::string, MacroSet> out;
  simdjson::dom::parser p;
  for (int k = 1;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/hosts-%04d.json", k);
    if (!std::filesystem::exists(dir + name)) break;
    const std::string text = support::readFile(dir + name);
    simdjson::dom::element doc;
    EXPECT_EQ(p.parse(text).get(doc), simdjson::SUCCESS);
    for (auto h : doc["zabbix_export"]["hosts"].get_array()) {
      MacroSet& set = out[std::string(std::string_view(h["host"].get_string()))];
      simdjson::dom::array macros;
      if (h["macros"].get_array().get(macros) != simdjson::SUCCESS) continue;
      for (auto m : macros)
        set.emplace(std::string_view(m["macro"].get_string()),
                    std::string_view(m["value"].get_string()));
    }
  }
  return out;
}

// A macro without its context: {$X:"c"} as {$X}.
std::string bare(std::string_view macro) {
  std::string m(macro);
  if (size_t colon = m.find(':'); colon != std::string::npos) m = m.substr(0, colon) + "}";
  return m;
}

std::map<std::string, MacroSet> planMacros(const estate::Estate& e, const zabbix::Plan& p) {
  std::map<std::string, MacroSet> out;
  for (size_t k : p.hosts) {
    MacroSet& set = out[std::string(p.nodes[k].host)];
    for (const auto& m : p.nodes[k].macros) set.emplace(m.macro, m.value);
  }
  (void)e;
  return out;
}

// The binary writes the plan's macros into the import files and says in
// mapping.csv what no macro carries; a document without the facts gets none.
TEST(ZabbixHostMacrosRun, TheFilesCarryThePlansMacrosAndTheMappingWhatNoneCarries) {
  support::TempDir dir;
  estate::Estate e = zabbix_test::macrosEstate();
  support::writeFile(dir.file("estate.json"), estate::encodeEstate(e));
  for (const char* version : {"7.0", "6.0"}) {
    SCOPED_TRACE(version);
    const std::string out = dir.file(std::string("out-") + version);
    auto r = support::tarnwick({"analyze", "--in", dir.file("estate.json"), "--out", out,
                                "--zabbix", "--zabbix-version", version, "--html"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto plan =
        zabbix::makePlan(e, {version[0] == '7' ? zabbix::Version::V70 : zabbix::Version::V60, {}});
    ASSERT_TRUE(plan);
    const auto files = fileMacros(out + "/zabbix");
    EXPECT_EQ(files, planMacros(e, *plan));
    const MacroSet ios = files.at("ios-1");
    EXPECT_TRUE(ios.contains({"{$CPU.UTIL.CRIT}", "90"}));
    EXPECT_TRUE(ios.contains({"{$ICMP_RESPONSE_TIME_WARN}", "0.25"}));
    EXPECT_TRUE(ios.contains({"{$NET.IF.IFNAME.MATCHES}", "^(Gi1/0/1|Gi1/0/2|Po1\\.100)$"}));
    EXPECT_TRUE(
        files.at("win-snmp-1")
            .contains({"{$VFS.FS.FSNAME.MATCHES}", "^(C:\\\\.*|D:\\\\.*|Physical Memory)$"}));
    EXPECT_TRUE(files.at("win-snmp-1")
                    .contains({"{$VFS.FS.PUSED.MAX.CRIT:\"C:\\ Label:OS  Serial Number 1a2b3c4d\"}",
                               "90"}));
    EXPECT_TRUE(files.at("linux-1").contains({"{$VFS.FS.PUSED.MAX.WARN:\"/var\"}", "85"}));
    EXPECT_EQ(files.at("wmi-1"), (MacroSet{{"{$ICMP_LOSS_WARN}", "5"}}));
    EXPECT_TRUE(files.at("plain-1").empty());
    EXPECT_EQ(files.at("big-1"), (MacroSet{{"{$CPU.UTIL.CRIT}", "70"}}));
    ASSERT_EQ(files.at("edge-1").size(), 1u);
    EXPECT_EQ(files.at("edge-1").begin()->second.size(), 2048u);
    if (version[0] == '7')
      EXPECT_TRUE(files.at("mx-1").contains({"{$JUNIPER.MX.CPU.UTIL.CRIT}", "85"}));
    else
      EXPECT_TRUE(files.at("mx-1").contains({"{$CPU.UTIL.CRIT}", "85"}));
    const std::string mapping = support::readFile(out + "/zabbix/mapping.csv");
    for (const char* said : {
             "threshold \"\"Nodes.Stats.CpuLoad\"\" (warning 80 %, critical 90 %) not carried: no "
             "linked template has a macro for CPU load",
             "threshold \"\"Volumes.Stats.PercentDiskUsed\"\" of volume \"\"C:\\ Label:System  "
             "Serial Number 0c0ffee0\"\" (warning 70 %, critical 80 %) not carried",
             "threshold \"\"Interfaces.Stats.PercentUtilization\"\" not carried: no stock "
             "template has a macro for it",
             "interface discovery filter {$NET.IF.IFNAME.MATCHES} of 300 names would be",
             "Orion's thresholds and monitored interfaces and volumes as host macros: "
             "{$CPU.UTIL.CRIT}, {$MEMORY.UTIL.MAX}, {$ICMP_RESPONSE_TIME_WARN}, {$ICMP_LOSS_WARN}, "
             "{$NET.IF.IFNAME.MATCHES}",
         })
      EXPECT_NE(mapping.find(said), std::string::npos) << said << "\n" << mapping;
    // The page counts the hosts and lists those with something no macro carries.
    const std::string page = support::readFile(out + "/estate-report.html");
    const zabbix::MonitoringCounts& c = plan->macroCounts;
    EXPECT_EQ(c.thresholdHosts, 6u);
    EXPECT_EQ(c.interfaceFilterHosts, 5u);
    EXPECT_EQ(c.fsFilterHosts, 2u);
    EXPECT_EQ(c.notCarriedHosts, 4u);
    const size_t at = page.find("<h3>Orion's thresholds");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(page.find("6 hosts carry per-node thresholds of Orion as host macros", at),
              std::string::npos)
        << page.substr(at, 1500);
    EXPECT_NE(page.find("5 limit their interface discovery and 2 their file system discovery", at),
              std::string::npos);
    EXPECT_NE(page.find("Thresholds and filters no macro carries <span class=\"count\" "
                        "data-count=\"4\">",
                        at),
              std::string::npos);
  }
  // The same estate without the facts: no host has a macro.
  e.Monitoring.reset();
  support::writeFile(dir.file("plain.json"), estate::encodeEstate(e));
  auto r = support::tarnwick({"analyze", "--in", dir.file("plain.json"), "--out", dir.file("plain"),
                              "--zabbix", "--html"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::readFile(dir.file("plain/estate-report.html")).find("Orion's thresholds"),
            std::string::npos);
  for (const auto& [host, macros] : fileMacros(dir.file("plain/zabbix")))
    EXPECT_TRUE(macros.empty()) << host;
  EXPECT_EQ(support::readFile(dir.file("plain/zabbix/hosts-0001.json")).find("\"macros\""),
            std::string::npos);
}

// The many-vendor estate with facts for every node: each node overrides
// every threshold, has two interfaces and two volumes, each volume its own
// disk threshold.
estate::Estate vendorsWithFacts() {
  estate::Estate e = support::decodedEstate(support::vendorsEstate(1));
  std::vector<estate::Interface> interfaces;
  std::vector<estate::Volume> volumes;
  std::vector<estate::Threshold> thresholds;
  for (const auto& n : *e.Nodes) {
    for (const char* name : {"Gi0/1", "Gi0/2.100"}) {
      estate::Interface i;
      i.ID = int64_t(interfaces.size()) + 1;
      i.NodeID = n.ID;
      i.IfName = name;
      interfaces.push_back(i);
    }
    for (const char* name : {"/", "C:\\ Label:OS  Serial Number 1a2b3c4d"}) {
      estate::Volume v;
      v.ID = int64_t(volumes.size()) + 1;
      v.NodeID = n.ID;
      v.Name = name;
      volumes.push_back(v);
      estate::Threshold t =
          zabbix_test::nodeOverride(v.ID, "Volumes.Stats.PercentDiskUsed", 81, 91);
      t.EntityType = "Orion.Volumes";
      thresholds.push_back(t);
    }
    thresholds.push_back(zabbix_test::nodeOverride(n.ID, "Nodes.Stats.CpuLoad", 82, 92));
    thresholds.push_back(zabbix_test::nodeOverride(n.ID, "Nodes.Stats.PercentMemoryUsed", 83, 93));
    thresholds.push_back(zabbix_test::nodeOverride(n.ID, "Nodes.Stats.ResponseTime", 240, 940));
    thresholds.push_back(zabbix_test::nodeOverride(n.ID, "Nodes.Stats.PercentLoss", 14, 44));
  }
  e.Interfaces = std::move(interfaces);
  e.Volumes = std::move(volumes);
  e.Monitoring.emplace();
  e.Monitoring->Thresholds = std::move(thresholds);
  return e;
}

class ZabbixHostMacrosImport : public ZabbixServerCase {
 protected:
  // Drafts `e` by the binary, imports its files and checks every host of it:
  // exactly the plan's macros, each defined by one of its templates. The
  // number of hosts with macros.
  size_t importAndCheck(const estate::Estate& e, const std::string& name, bool agents) {
    const zabbix::Version v = GetParam() == "7.0" ? zabbix::Version::V70 : zabbix::Version::V60;
    auto plan = zabbix::makePlan(e, {v, {}, agents});
    EXPECT_TRUE(plan);
    if (!plan) return 0;
    support::writeFile(dir_.file(name + ".json"), estate::encodeEstate(e));
    std::vector<std::string> args = {
        "analyze",       "--in",     dir_.file(name + ".json"), "--out",
        dir_.file(name), "--zabbix", "--zabbix-version",        GetParam()};
    if (agents) args.push_back("--zabbix-agents");
    auto r = support::tarnwick(args);
    EXPECT_EQ(r.status, 0) << r.err;
    support::ZabbixApi api(server_);
    for (size_t k = 1; k <= zabbix::fileCount(*plan); ++k) {
      char file[32];
      std::snprintf(file, sizeof file, "/zabbix/hosts-%04zu.json", k);
      EXPECT_EQ(api.importFile(support::readFile(dir_.file(name) + file)), "") << file;
    }
    const auto want = planMacros(e, *plan);
    simdjson::dom::parser p;
    const std::string hosts =
        api.call("host.get", R"({"output":["host"],"selectMacros":["macro","value"],)"
                             R"("selectParentTemplates":["templateid","host"]})");
    simdjson::dom::array list;
    EXPECT_EQ(p.parse(hosts).get_array().get(list), simdjson::SUCCESS) << hosts;
    size_t seen = 0, withMacros = 0;
    for (auto h : list) {
      const std::string host(std::string_view(h["host"].get_string()));
      if (!want.contains(host)) continue;  // the server's own
      ++seen;
      SCOPED_TRACE(host);
      MacroSet got;
      for (auto m : h["macros"].get_array())
        got.emplace(std::string_view(m["macro"].get_string()),
                    std::string_view(m["value"].get_string()));
      EXPECT_EQ(got, want.at(host));
      if (got.empty()) continue;
      ++withMacros;
      // Each macro is one a linked template defines on this server.
      std::string ids;
      for (auto t : h["parentTemplates"].get_array())
        ids += (ids.empty() ? "\"" : ",\"") +
               std::string(std::string_view(t["templateid"].get_string())) + "\"";
      simdjson::dom::parser tp;
      const std::string own =
          api.call("usermacro.get", R"({"output":["macro"],"hostids":[)" + ids + "]}");
      std::set<std::string> defined;
      for (auto m : tp.parse(own).get_array()) defined.insert(bare(m["macro"].get_string()));
      for (const auto& [macro, value] : got) EXPECT_TRUE(defined.contains(bare(macro))) << macro;
    }
    EXPECT_EQ(seen, want.size());
    return withMacros;
  }

  support::TempDir dir_;
};

TEST_P(ZabbixHostMacrosImport, EveryHostHoldsThePlansMacrosEachOneOfItsTemplates) {
  // (edge-1's filter is 2,048 characters long: the server keeps it whole.)
  EXPECT_EQ(importAndCheck(zabbix_test::macrosEstate(), "monitored", false), 7u);
  // Every family's templates, with every threshold and filter to carry.
  const size_t vendors = importAndCheck(vendorsWithFacts(), "vendors", false);
  EXPECT_GT(vendors, support::vendorKinds().size() / 2);
}

// With --zabbix-agents, the WMI node is on Windows by Zabbix agent: its file
// systems by drive, its disk macros by label and drive in 7.0.
TEST_P(ZabbixHostMacrosImport, AgentTemplatesTakeTheirOwnFileSystemNames) {
  EXPECT_EQ(importAndCheck(zabbix_test::macrosEstate(), "agents", true), 7u);
  support::ZabbixApi api(server_);
  const std::string wmi =
      api.call("host.get",
               R"({"output":["host"],"selectMacros":["macro","value"],"filter":{"host":"wmi-1"}})");
  EXPECT_NE(wmi.find(R"("{$VFS.FS.FSNAME.MATCHES}","value":"^(C:)$")"), std::string::npos) << wmi;
  EXPECT_NE(wmi.find(GetParam() == "7.0" ? R"({$VFS.FS.PUSED.MAX.WARN:\"System(C:)\"})"
                                         : R"({$VFS.FS.PUSED.MAX.WARN:\"C:\"})"),
            std::string::npos)
      << wmi;
}

INSTANTIATE_TEST_SUITE_P(Versions, ZabbixHostMacrosImport, ::testing::Values("7.0", "6.0"),
                         zabbixCaseName);

}  // namespace
