// `analyze --zabbix` through the binary on documents with the "monitoring"
// member: the API files beside the import files, the interfaces and proxy
// names in them, the page's and the mapping's notes of what the document
// lacks, and the report and gaps file exactly as without the member.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "estate/document_json.hpp"
#include "monitoring_fixture.hpp"
#include "support/run.hpp"

namespace {

using support::readFile;
using support::TempDir;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class MonitoringFiles : public ::testing::Test {
 protected:
  // The fixture's estate, with a limitation and a part not read, as a
  // document; without the member when `member` is false.
  std::string document(const std::string& name, bool member) {
    auto e = zabbix_test::monitoredEstate();
    e.Monitoring->Account->Limitations = {{3, "Group of Nodes: Leeds DC"}};
    e.Monitoring->Missing = {{"Orion.SNMPv3Credentials", "no row for credential 24"}};
    if (!member) e.Monitoring.reset();
    const std::string path = dir_.file(name);
    support::writeFile(path, estate::encodeEstate(e));
    return path;
  }

  support::RunResult analyze(const std::string& in, const std::string& out,
                             std::vector<std::string> more = {}) {
    std::vector<std::string> args{"analyze", "--in", in, "--out", out, "--zabbix", "--html"};
    args.insert(args.end(), more.begin(), more.end());
    return support::tarnwick(args);
  }

  TempDir dir_;
};

TEST_F(MonitoringFiles, TheMemberMakesTheApiFilesAndLeavesTheReportAsItIs) {
  const std::string with = document("with.json", true), without = document("without.json", false);
  const std::string a = dir_.file("a"), b = dir_.file("b");
  auto r = analyze(with, a);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(analyze(without, b).status, 0);

  EXPECT_EQ(support::listDir(a + "/zabbix"),
            (std::set<std::string>{"actions.json", "alerts.csv", "hosts-0001.json", "mapping.csv",
                                   "maintenance.json", "proxies.json"}));
  EXPECT_EQ(
      support::listDir(b + "/zabbix"),
      (std::set<std::string>{"actions.json", "alerts.csv", "hosts-0001.json", "mapping.csv"}));
  // The report and the gaps file are the same bytes.
  EXPECT_EQ(readFile(a + "/estate-report.md"), readFile(b + "/estate-report.md"));
  EXPECT_EQ(readFile(a + "/gaps.json"), readFile(b + "/gaps.json"));

  const std::string hosts = readFile(a + "/zabbix/hosts-0001.json");
  EXPECT_TRUE(has(hosts, R"("version":"SNMPV1","community":"{$SNMP_COMMUNITY:\"public-ro\"}")"));
  EXPECT_TRUE(has(hosts, R"("port":"16100")"));
  EXPECT_TRUE(
      has(hosts, R"("securityname":"ops","securitylevel":"AUTHPRIV","authprotocol":"SHA1")"));
  EXPECT_FALSE(has(hosts, "monitored_by"));  // no --zabbix-proxies
  EXPECT_FALSE(has(readFile(b + "/zabbix/hosts-0001.json"), "SNMPV3"));

  const std::string proxies = readFile(a + "/zabbix/proxies.json");
  EXPECT_TRUE(has(proxies, R"("name": "poller-east")"));
  EXPECT_TRUE(has(proxies, R"("$ref": "proxygroup")"));
  const std::string maintenance = readFile(a + "/zabbix/maintenance.json");
  EXPECT_TRUE(has(maintenance, R"("name": "Orion unmanaged until 2027-01-12T10:00:00Z")"));
  EXPECT_TRUE(has(maintenance, R"("$ref": "host")"));

  // What the document lacks: at the top of the page and on the rows.
  const std::string page = readFile(a + "/estate-report.html");
  const size_t lacks = page.find("<section id=\"partial\">");
  ASSERT_NE(lacks, std::string::npos);
  EXPECT_LT(lacks, page.find("<section id=\"source\">"));
  EXPECT_TRUE(has(page, "Orion limitation 3 (Group of Nodes: Leeds DC)"));
  EXPECT_TRUE(has(page, "Orion.SNMPv3Credentials could not be read: no row for credential 24."));
  EXPECT_TRUE(has(page, "an import that names a proxy or group that does not exist") ||
              has(page, "naming a missing one fails whole"));
  EXPECT_FALSE(has(readFile(b + "/estate-report.html"), "<section id=\"partial\">"));
  const std::string csv = readFile(a + "/zabbix/mapping.csv");
  EXPECT_TRUE(has(csv, "read through Orion account limitation 3"));
  EXPECT_TRUE(has(csv, "Orion.SNMPv3Credentials SNMPv3 details not read"));
  EXPECT_FALSE(has(readFile(b + "/zabbix/mapping.csv"), "limitation"));
}

TEST_F(MonitoringFiles, ProxiesAreNamedOnlyWithTheFlag) {
  const std::string with = document("with.json", true);
  const std::string out = dir_.file("out");
  auto r = analyze(with, out, {"--zabbix-proxies"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string hosts = readFile(out + "/zabbix/hosts-0001.json");
  EXPECT_TRUE(has(hosts, R"("monitored_by":"PROXY","proxy":{"name":"poller-east"})"));
  EXPECT_TRUE(has(hosts, R"("monitored_by":"PROXY_GROUP","proxy_group":{"name":"West pool"})"));
  EXPECT_TRUE(has(readFile(out + "/estate-report.html"), "fails whole</strong>"));
  r = analyze(with, out, {"--zabbix-proxies", "--zabbix-version", "6.0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string v6 = readFile(out + "/zabbix/hosts-0001.json");
  EXPECT_TRUE(has(v6, R"("proxy":{"name":"poller-west-a"})"));
  EXPECT_FALSE(has(v6, "monitored_by"));
  // The flag belongs to --zabbix.
  r = support::tarnwick({"analyze", "--in", with, "--out", out, "--zabbix-proxies"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(has(r.err, "--zabbix")) << r.err;
}

// The API files are part of the set: a run on a document without the member
// takes an earlier run's away with its import files.
TEST_F(MonitoringFiles, ARunWithoutTheMemberTakesAnEarlierRunsApiFilesAway) {
  const std::string out = dir_.file("out");
  ASSERT_EQ(analyze(document("with.json", true), out).status, 0);
  ASSERT_TRUE(support::exists(out + "/zabbix/proxies.json"));
  support::writeFile(out + "/zabbix/notes.txt", "mine");
  ASSERT_EQ(analyze(document("without.json", false), out).status, 0);
  EXPECT_EQ(support::listDir(out + "/zabbix"),
            (std::set<std::string>{"actions.json", "alerts.csv", "hosts-0001.json", "mapping.csv",
                                   "notes.txt"}));
}

}  // namespace
