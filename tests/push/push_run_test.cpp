// `tarnwick push` against the real Zabbix 7.0 and 6.0 servers of
// scripts/zabbix-servers.sh, each case on a database reset to its pristine
// copy (the cases hold the servers' lock, so no other case meets their hosts):
// the sample pushed, verified and pushed again without a change; a push
// killed half-way and run again; hosts of the same name that tarnwick did not
// make kept field by field, and adopted when asked; a dry run that changes no
// row; a missing stock template named before any change; the refusals in one
// line; the token nowhere but in the environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "push_fixture.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "support/zabbix_estates.hpp"
#include "zabbix/server_case.hpp"

namespace {

using push_test::apiToken;
using push_test::draft;
using push_test::messageLines;
using support::ZabbixApi;

// The base of every fixture below. GetParam() is the Zabbix version under test and server_ the
// server of that version; the derived classes add nothing and exist so that their cases can be
// instantiated separately.
class Push : public ZabbixServerCase {
 protected:
  // The draft of the bundled sample for this server's version.
  std::string sample(const support::TempDir& dir) {
    // The draft is made for the version of the server under test; RefusalsInOneLineBeforeAnyChange
    // shows that a draft for the other version is refused.
    return draft(dir, "sample",
                 support::readFile(std::string(SOURCE_DIR) + "/samples/estate-document.json"),
                 GetParam());
  }

  // Runs push to its end against server_. The token goes in through the environment and not
  // through the arguments, the only way push takes it; `more` carries --in and the flags of the
  // case.
  support::RunResult push(const std::string& token, const std::vector<std::string>& more) {
    std::vector<std::string> args{"push", "--zabbix-url", server_.url};
    args.insert(args.end(), more.begin(), more.end());
    support::RunOptions o;
    o.env["ZABBIX_API_TOKEN"] = token;
    return support::tarnwick(args, o);
  }

  // The server's own totals.
  std::map<std::string, long> totals(ZabbixApi& api) {
    // Returned as a map so that two snapshots compare with a single EXPECT_EQ, and a failure
    // prints the total that moved.
    return {{"hosts", api.count("host.get")},
            {"items", api.count("item.get")},
            {"groups", api.count("hostgroup.get")},
            {"templates", api.count("template.get")}};
  }
};

TEST_P(Push, SampleArrivesVerifiesCleanAndAPushAgainChangesNothing) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  auto first = push(token, {"--in", report});
  ASSERT_EQ(first.status, 0) << first.err;
  // On a freshly reset server none of the draft's 12 hosts exists yet, so the plan must count them
  // all as new.
  EXPECT_NE(first.out.find("plan: 12 hosts in 1 file: 12 new, 0 unchanged, 0 changed, 0 conflicts"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("verify: 12 hosts as the mapping says, 0 differ, 0 missing"),
            std::string::npos)
      << first.out;
  // The header alone: verify.csv gets a row for each difference, and a clean push has none.
  EXPECT_EQ(support::readFile(report + "/zabbix/verify.csv"), "node_id,host_name,difference\r\n");
  auto hosts = api.hosts();
  std::map<std::string, support::ZabbixHost> byName;
  for (auto& h : hosts) byName[h.host] = h;
  // Keyed by host name: the 12 hosts of the draft and the one the server already had.
  EXPECT_EQ(byName.size(), 13u);  // and "Zabbix server"
  ASSERT_TRUE(byName.count("core-sw-01"));
  // The tag carries the node's id from the draft. It is also how push later tells its own hosts
  // from those made by others.
  EXPECT_EQ(support::tagValues(byName["core-sw-01"], "orion.node_id"),
            std::vector<std::string>{"1"});
  // Status 1 is a disabled host in Zabbix, so the push carries the state of the node over and does
  // not just enable everything.
  EXPECT_EQ(byName["win-app-01"].status, 1);
  // Taken after the first push: the second push and the verify run must both leave these four
  // totals as they are.
  const auto before = totals(api);

  auto again = push(token, {"--in", report});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("0 new, 12 unchanged, 0 changed, 0 conflicts"), std::string::npos)
      << again.out;
  EXPECT_EQ(totals(api), before);
  // The second run writes its plan over the first one, so the row now says unchanged, with an
  // empty column for what differs.
  auto plan = support::readFile(report + "/zabbix/push-plan.csv");
  EXPECT_NE(plan.find("core-sw-01,unchanged,\r\n"), std::string::npos) << plan;

  // Here --in names the zabbix/ folder itself, not the report folder above it: push takes either.
  auto verify = push(token, {"--in", report + "/zabbix", "--verify"});
  EXPECT_EQ(verify.status, 0) << verify.err;
  EXPECT_EQ(totals(api), before);
}

TEST_P(Push, VerifyNamesWhatDiffersAndFails) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  // The draft must be in Zabbix completely before anything is spoiled, or the counts below would
  // mean nothing.
  ASSERT_EQ(push(token, {"--in", report}).status, 0);
  // One host gone, one disabled by hand.
  std::string ids = api.call(
      "host.get", R"({"output":["hostid","host"],"filter":{"host":["core-sw-02","edge-rtr-01"]}})");
  simdjson::dom::parser p;
  simdjson::dom::element e;
  ASSERT_FALSE(p.parse(ids).get(e));
  // The ids are copied into strings because the parsed elements point into the parser's memory.
  // Going by name also makes the order of the two hosts in the answer irrelevant.
  std::map<std::string, std::string> id;
  for (auto h : e.get_array())
    id[std::string(h["host"].get_string().value())] = std::string(h["hostid"].get_string().value());
  api.call("host.delete", "[\"" + id["core-sw-02"] + "\"]");
  // Status 1 disables the host. It still exists, so verify must report it as differing and not as
  // missing.
  api.call("host.update", R"({"hostid":")" + id["edge-rtr-01"] + R"(","status":1})");
  auto r = push(token, {"--in", report, "--verify"});
  EXPECT_EQ(r.status, 1);
  // The details go to verify.csv; the error output holds just one line besides the progress steps.
  EXPECT_EQ(messageLines(r.err).size(), 1u) << r.err;
  auto csv = support::readFile(report + "/zabbix/verify.csv");
  EXPECT_NE(csv.find("2,core-sw-02,not in Zabbix\r\n"), std::string::npos) << csv;
  // The difference itself contains a comma, so the CSV field stands in quotes; the row for the
  // missing host above needs none.
  EXPECT_NE(csv.find("3,edge-rtr-01,\"status disabled, not enabled\"\r\n"), std::string::npos)
      << csv;
  // The three numbers cover the draft: 10 + 1 + 1 = 12 hosts.
  EXPECT_NE(r.out.find("10 hosts as the mapping says, 1 differ, 1 missing"), std::string::npos)
      << r.out;
  // A push mends both.
  auto mend = push(token, {"--in", report});
  EXPECT_EQ(mend.status, 0) << mend.err;
  // The deleted host is made anew (1 new), the disabled one is enabled again (1 changed), and the
  // other 10 are left alone.
  EXPECT_NE(mend.out.find("1 new, 10 unchanged, 1 changed, 0 conflicts"), std::string::npos)
      << mend.out;
}

TEST_P(Push, DryRunChangesNoRow) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  // Tables an import of hosts would write to: the hosts, their interfaces, items and template
  // links, and the host groups. Counting rows in the database also shows what an API count would
  // not list.
  const std::vector<std::string> tables{"hosts", "interface", "items", "hosts_templates", "hstgrp"};
  // The token is made before this count, so that its own writes fall outside the comparison.
  auto before = push_test::rowCounts(server_, tables);
  // rowCounts gives an empty map when the variable is not set. Without the skip, two empty maps
  // would compare equal and the case would pass having checked nothing.
  if (before.empty()) GTEST_SKIP() << "TARNWICK_ZABBIX_DIR not set: the database is not reachable";
  auto r = push(token, {"--in", report, "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("12 new"), std::string::npos) << r.out;
  // After a dry run there is nothing to verify, so the output must not mention that step at all.
  EXPECT_EQ(r.out.find("verify"), std::string::npos) << r.out;
  EXPECT_EQ(push_test::rowCounts(server_, tables), before);
  auto plan = support::readFile(report + "/zabbix/push-plan.csv");
  // The plan file is still written. Its first row being core-sw-01 also pins the order of the
  // rows.
  EXPECT_TRUE(plan.starts_with("host_name,state,differs\r\ncore-sw-01,new,\r\n")) << plan;
}

// Every field of a host as the API gives it.
std::string hostRecord(ZabbixApi& api, const std::string& version, const std::string& host) {
  // The parameter that selects the host groups has a different name in the two versions:
  // selectGroups for 6.0, selectHostGroups for 7.0.
  const bool v6 = version == "6.0";
  // The answer is returned as raw JSON text. Comparing two such texts catches a change in any
  // selected field, including the ids of interfaces and macros, so a host deleted and made again
  // would show too.
  return api.call("host.get",
                  std::string(R"({"output":"extend","filter":{"host":[")") + host +
                      R"("]},"selectInterfaces":"extend","selectTags":"extend",)" +
                      R"("selectMacros":"extend","selectParentTemplates":["host"],)" +
                      (v6 ? R"("selectGroups":["name"],)" : R"("selectHostGroups":["name"],)") +
                      R"("selectInventory":"extend"})");
}

TEST_P(Push, HostsItDidNotMakeAreKeptAndListedAndAdoptedOnlyWhenAsked) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  const bool v6 = GetParam() == "6.0";
  // Someone's own host named as a node of the draft: another interface,
  // template, group, macro and tags.
  std::string tmpl = api.call(
      "template.get", R"({"output":["templateid"],"filter":{"host":["Zabbix server health"]}})");
  simdjson::dom::parser p;
  simdjson::dom::element e;
  // Template ids belong to the server at hand, so the id is looked up by name before the host is
  // created with it.
  ASSERT_FALSE(p.parse(tmpl).get(e));
  std::string templateId(e.at(0)["templateid"].get_string().value());
  // The host shares nothing with the draft but its technical name. It has an agent interface (type
  // 1) instead of SNMP, and it carries no orion.node_id tag, which is what makes it foreign to
  // push.
  api.call(
      "host.create",
      R"({"host":"core-sw-01","name":"their core switch","groups":[{"groupid":"2"}],)"
      R"("interfaces":[{"type":1,"main":1,"useip":1,"ip":"192.0.2.200","dns":"","port":"10050"}],)"
      R"("templates":[{"templateid":")" +
          templateId +
          R"("}],)"
          R"("macros":[{"macro":"{$THEIRS}","value":"kept"}],)"
          R"("tags":[{"tag":"owner","value":"them"}]})");
  // Read back after creation, so that the defaults Zabbix filled in are part of the comparison.
  const std::string before = hostRecord(api, GetParam(), "core-sw-01");
  auto r = push(token, {"--in", report});
  EXPECT_EQ(r.status, 1) << r.out;  // verify: that node is not there as the mapping says
  // The conflict holds back just the one host: the other 11 of the 12 are still created in the
  // same run.
  EXPECT_NE(r.out.find("11 new, 0 unchanged, 0 changed, 1 conflict (zabbix"), std::string::npos)
      << r.out;
  EXPECT_EQ(hostRecord(api, GetParam(), "core-sw-01"), before);
  auto plan = support::readFile(report + "/zabbix/push-plan.csv");
  // The quote before "left" is part of the CSV. The reason names the missing tag, so the reader
  // learns how push decided.
  EXPECT_NE(
      plan.find("core-sw-01,conflict,\"left as it is: not made by tarnwick (no orion.node_id tag)"),
      std::string::npos)
      << plan;
  auto csv = support::readFile(report + "/zabbix/verify.csv");
  EXPECT_NE(csv.find("1,core-sw-01,a host of this name that tarnwick did not make"),
            std::string::npos)
      << csv;
  // Pushed again: still kept.
  EXPECT_EQ(push(token, {"--in", report}).status, 1);
  EXPECT_EQ(hostRecord(api, GetParam(), "core-sw-01"), before);

  // The same draft and the same host: the flag alone turns the conflict into an adoption.
  auto adopt = push(token, {"--in", report, "--adopt-existing"});
  EXPECT_EQ(adopt.status, 0) << adopt.err << adopt.out;
  EXPECT_NE(adopt.out.find("0 conflicts, 1 adopted"), std::string::npos) << adopt.out;
  // If no host matches, h stays as it was constructed and the name check below fails.
  support::ZabbixHost h;
  for (auto& x : api.hosts()) {
    if (x.host == "core-sw-01") h = x;
  }
  // The visible name was "their core switch": adoption replaces it with the draft's name.
  EXPECT_EQ(h.name, "core-sw-01");
  EXPECT_EQ(support::tagValues(h, "orion.node_id"), std::vector<std::string>{"1"});
  // Adoption merges the tags: orion.node_id is added and the owner's own tag survives.
  EXPECT_EQ(support::tagValues(h, "owner"), std::vector<std::string>{"them"});
  EXPECT_NE(std::find(h.templates.begin(), h.templates.end(), "Cisco IOS by SNMP"),
            h.templates.end());
  bool snmp = false;
  for (const auto& i : h.interfaces) snmp = snmp || (i.type == 2 && i.ip == "10.10.0.1" && i.main);
  EXPECT_TRUE(snmp);
  // Its own macro stays: the files carry none.
  EXPECT_NE(hostRecord(api, GetParam(), "core-sw-01").find("{$THEIRS}"), std::string::npos);
  (void)v6;
}

TEST_P(Push, AMissingStockTemplateIsNamedBeforeAnyChange) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  // The stock template for Juniper devices has another name in each version, and the draft links
  // the one for its own version.
  const std::string juniper = GetParam() == "7.0" ? "Juniper MX by SNMP" : "Juniper by SNMP";
  std::string t = api.call("template.get",
                           R"({"output":["templateid"],"filter":{"host":[")" + juniper + R"("]}})");
  simdjson::dom::parser p;
  simdjson::dom::element e;
  ASSERT_FALSE(p.parse(t).get(e));
  // Deleting a stock template makes the server lack something the draft links.
  api.call("template.delete",
           "[\"" + std::string(e.at(0)["templateid"].get_string().value()) + "\"]");
  // Counted after the deletion and before the push, so the comparison at the end covers the push
  // alone.
  const long hosts = api.count("host.get"), groups = api.count("hostgroup.get");
  auto r = push(token, {"--in", report});
  EXPECT_EQ(r.status, 1);
  auto lines = messageLines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  // The whole line is compared, not just its start: the count, the name of the template and the
  // host that needs it all have to be there.
  EXPECT_EQ(lines[0],
            "Zabbix lacks 1 template the files link (or the account may not read them); nothing "
            "was changed: \"" +
                juniper +
                "\" "
                "(1 host: edge-rtr-01)");
  EXPECT_EQ(api.count("host.get"), hosts);
  // Groups are checked as well as hosts, because a push that made its host groups first and only
  // then met the missing template would leave the host count unchanged.
  EXPECT_EQ(api.count("hostgroup.get"), groups);
}

TEST_P(Push, RefusalsInOneLineBeforeAnyChange) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  // Whichever version the server has, this picks the other one, so otherDraft never fits it.
  const std::string other = GetParam() == "7.0" ? "6.0" : "7.0";
  const std::string otherDraft =
      draft(dir, "other",
            support::readFile(std::string(SOURCE_DIR) + "/samples/estate-document.json"), other);
  const long hosts = api.count("host.get");
  // A folder of two runs, and one whose mapping.csv lost a row.
  const std::string two = dir.file("two");
  std::filesystem::create_directories(two);
  // The first file comes from the draft for this version and the second from the draft for the
  // other, renamed so that both count as parts of one folder. The mapping.csv belongs to the
  // first.
  std::filesystem::copy(report + "/zabbix/hosts-0001.json", two + "/hosts-0001.json");
  std::filesystem::copy(otherDraft + "/zabbix/hosts-0001.json", two + "/hosts-0002.json");
  std::filesystem::copy(report + "/zabbix/mapping.csv", two + "/mapping.csv");
  const std::string lost = dir.file("lost");
  std::filesystem::create_directories(lost);
  std::filesystem::copy(report + "/zabbix/hosts-0001.json", lost + "/hosts-0001.json");
  // Cuts out the row of core-sw-02. With its "\r\n" at p and the next row's at q, erasing q - p
  // characters from p + 2 removes the row and its own line end, so row 3 follows row 1 directly
  // and the file stays well formed. The mapping then names 11 hosts against 12 in the import file.
  std::string csv = support::readFile(report + "/zabbix/mapping.csv");
  csv.erase(csv.find("\r\n2,core-sw-02,") + 2,
            csv.find("\r\n3,edge-rtr-01,") - csv.find("\r\n2,core-sw-02,"));
  support::writeFile(lost + "/mapping.csv", csv);
  const std::string empty = dir.file("empty");
  std::filesystem::create_directories(empty);
  std::string base = server_.url.substr(0, server_.url.rfind('/'));
  // Each case spoils one thing and keeps the rest usable. The last member is the start of the
  // expected line, so server-dependent text after it is left open.
  struct Case {
    std::string name, token, url, in, line;
  } cases[] = {
      {"wrong token", std::string(64, 'a'), server_.url, report, "Zabbix refused the API token ("},
      {"other version", token, server_.url, otherDraft,
       "Zabbix at " + server_.url + " is " + GetParam() + "."},
      {"not Zabbix", token, base + "/nothing/", report,
       base + "/nothing/api_jsonrpc.php answered HTTP 404: not a Zabbix API"},
      {"no import files", token, server_.url, empty, empty + " holds no import files"},
      {"two runs", token, server_.url, two,
       "the files are from two runs: hosts-0001.json is for Zabbix "},
      {"mapping", token, server_.url, lost,
       "mapping.csv does not match the import files: it names 11 hosts, the files hold 12"},
      {"plain http elsewhere", token, "http://zabbix.example.com/", report,
       "plaintext HTTP is allowed only for a loopback"},
  };
  for (const auto& c : cases) {
    support::RunOptions o;
    o.env["ZABBIX_API_TOKEN"] = c.token;
    auto r = support::tarnwick({"push", "--zabbix-url", c.url, "--in", c.in}, o);
    EXPECT_EQ(r.status, 1) << c.name;
    auto lines = messageLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << r.err;
    EXPECT_TRUE(lines[0].starts_with(c.line)) << c.name << ": " << lines[0];
    // A refusal comes before the plan is printed, so standard output stays empty.
    EXPECT_EQ(r.out, "") << c.name;
  }
  // Without a token at all.
  support::RunOptions o;
  // Removed explicitly, because the variable could otherwise be inherited from the environment the
  // tests run in.
  o.unset = {"ZABBIX_API_TOKEN"};
  auto r = support::tarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  EXPECT_EQ(r.err, "set ZABBIX_API_TOKEN in the environment (an API token of Zabbix)\n");
  // One count after all the cases: if any of them had created a host, it would show here.
  EXPECT_EQ(api.count("host.get"), hosts);
}

TEST_P(Push, TheTokenIsNowhereButInTheEnvironment) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  support::RunOptions o;
  o.env["ZABBIX_API_TOKEN"] = token;
  // Started without waiting, because the command line can be read from /proc only while the
  // process lives.
  auto started = support::startTarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  // The arguments in this file are separated by NUL bytes. The std::string keeps them, so the
  // searches below cover all the arguments.
  std::string cmdline = support::readFile("/proc/" + std::to_string(started->pid()) + "/cmdline");
  auto r = started->wait();
  EXPECT_EQ(r.status, 0) << r.err;
  // Shows that a command line was really read. On an empty text the next check would hold without
  // proving anything.
  EXPECT_NE(cmdline.find("push"), std::string::npos);
  EXPECT_EQ(cmdline.find(token), std::string::npos);
  EXPECT_EQ(r.out.find(token), std::string::npos);
  EXPECT_EQ(r.err.find(token), std::string::npos);
  // Covers every file in the folder, those that push writes beside the draft (such as the plan and
  // the verify result) included.
  for (const auto& name : support::listDir(report + "/zabbix"))
    EXPECT_EQ(support::readFile(report + "/zabbix/" + name).find(token), std::string::npos) << name;
  // Refused, the token is not quoted either.
  o.env["ZABBIX_API_TOKEN"] = token.substr(0, 63) + "0";
  auto refused = support::tarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  EXPECT_EQ(refused.status, 1);
  // Searches for the 63 characters the altered token shares with the real one, so the message may
  // quote neither of them.
  EXPECT_EQ(refused.err.find(token.substr(0, 63)), std::string::npos) << refused.err;
}

// Rules that link every node to ICMP Ping alone: hosts that import in seconds.
constexpr const char* kPingRules =
    "poll\tsnmp\tsnmp\tICMP Ping\npoll\ticmp\tagent\tICMP Ping\npoll\twmi\tagent\tICMP Ping\n"
    "poll\tagent\tagent\tICMP Ping\n";

TEST_P(Push, KilledHalfWayThenRunAgainEndsAsOneRun) {
  support::TempDir dir;
  // With these rules each host gets just the ICMP Ping template, which keeps the import of 1500
  // hosts short.
  support::writeFile(dir.file("rules.tsv"), kPingRules);
  const std::string report = draft(dir, "large", support::largeEstate(1500), GetParam(),
                                   {"--zabbix-templates", dir.file("rules.tsv")});
  // The draft must span more than one file. Otherwise there would be no moment when the first
  // file's hosts are in Zabbix and the push still has work to do.
  ASSERT_TRUE(support::exists(report + "/zabbix/hosts-0002.json"));
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  support::RunOptions o;
  o.env["ZABBIX_API_TOKEN"] = token;
  auto started = support::startTarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  // Killed once the first file's hosts are there, while the next are sent.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  // The reset server has one host of its own, so a count above 1 means hosts of the draft have
  // arrived.
  long seen = 0;
  // Ends in one of three ways: hosts were seen, the push ended by itself, or five minutes passed.
  // The assertion after the loop rules out the second.
  while (std::chrono::steady_clock::now() < deadline && started->running()) {
    seen = api.count("host.get");
    if (seen > 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(started->running()) << "the push ended before it could be stopped";
  ::kill(started->pid(), SIGKILL);
  auto killed = started->wait();
  // A process ended by a signal is reported as 128 plus the signal's number, here 128 + 9 = 137.
  // An exit of its own would give another status, so this shows that the kill took effect.
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  const long partly = api.count("host.get");
  EXPECT_GT(partly, 1);
  // The full number is 1500 hosts of the draft and the server's own, 1501. Less than that proves
  // the push was cut off before its end.
  EXPECT_LT(partly, 1501);
  // The server goes on with the request it was given: a run started at once
  // may import the same hosts beside it (Zabbix keeps no host name unique),
  // and then finds the copies; the run after it deletes them.
  auto again = support::tarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  // One failed rerun is accepted, but only for the reason given above: every row of verify.csv
  // must then speak of several hosts of the same name. Any other difference fails the case.
  if (again.status != 0) {
    auto csv = support::readFile(report + "/zabbix/verify.csv");
    // messageLines serves here just to split the CSV into lines; the carriage return stays at the
    // end of each.
    for (const auto& line : messageLines(csv)) {
      if (line.starts_with("node_id,")) continue;
      EXPECT_NE(line.find("hosts of this name in Zabbix"), std::string::npos) << line;
    }
    again = support::tarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  }
  // Whether it took one rerun or two, the end must be the same as after a single undisturbed push.
  ASSERT_EQ(again.status, 0) << again.err << again.out;
  // Exactly 1501: more would mean that duplicates were left behind, fewer that hosts are missing.
  EXPECT_EQ(api.count("host.get"), 1501);
  const auto items = api.count("item.get");
  // A further run on the finished state shows that it is stable: nothing is new or changed, and
  // neither hosts nor items move.
  auto last = support::tarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_NE(last.out.find("0 new, 1500 unchanged, 0 changed, 0 conflicts"), std::string::npos)
      << last.out;
  EXPECT_EQ(api.count("host.get"), 1501);
  EXPECT_EQ(api.count("item.get"), items);
}

// Runs each Push case twice, once for each version; the string is what GetParam() returns in the
// cases.
INSTANTIATE_TEST_SUITE_P(Servers, Push, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace

namespace {

// proxies.json, maintenance.json and actions.json as analyze writes them for
// `version`: a proxy group and a proxy in it (7.0), a maintenance period of
// one host, a user group and an action that messages it, referring to each
// other and to the draft's host by name.
void writeApiFiles(const std::string& folder, const std::string& version) {
  // The API objects differ between the versions, so the proxy and the maintenance period are
  // written in the form each one takes.
  const bool v7 = version == "7.0";
  // In 7.0 the proxy has a name and an operating mode and points to its group through a $ref that
  // push has to resolve to an id. In 6.0 it has a host and a status, and the list of proxy groups
  // is empty.
  support::writeFile(
      folder + "/proxies.json",
      v7 ? R"({"proxy_groups":[{"name":"Orion pool Leeds","failover_delay":"1m","min_online":"1"}],
"proxies":[{"name":"orion-ape-leeds","operating_mode":0,"local_address":"10.10.0.250","local_port":"10051",
"proxy_groupid":{"$ref":"proxygroup","name":"Orion pool Leeds"}}],
"engines":[{"id":2,"name":"orion-ape-leeds","nodes":4}]})"
         : R"({"proxy_groups":[],"proxies":[{"host":"orion-ape-leeds","status":5}],
"engines":[{"id":2,"name":"orion-ape-leeds","nodes":4}]})");
  // 7.0 takes a list of host objects, 6.0 a plain list of ids. In both the place of the id is held
  // by a $ref with the host's name, as the draft cannot know the id.
  const std::string hosts = v7 ? R"("hosts":[{"hostid":{"$ref":"host","name":"nas-01"}}])"
                               : R"("hostids":[{"$ref":"host","name":"nas-01"}])";
  // The times agree with each other: 1798761600 + 2592000 = 1801353600, so the one-time period of
  // 30 days fills the whole span from active_since to active_till.
  support::writeFile(
      folder + "/maintenance.json",
      R"({"maintenances":[{"name":"Orion: nas-01 unmanaged","active_since":1798761600,)"
      R"("active_till":1801353600,)" +
          hosts +
          R"(,"timeperiods":[{"timeperiod_type":0,"start_date":1798761600,"period":2592000}]}]})");
  // The action refers to a user group defined in the same file, so push has to create the group
  // before it can fill in the action's usrgrpid.
  support::writeFile(folder + "/actions.json",
                     R"({"user_groups":[{"name":"Orion network team"}],
"actions":[{"name":"Orion: node down","eventsource":0,"status":0,"esc_period":"1h",
"filter":{"evaltype":0,"conditions":[]},
"operations":[{"operationtype":0,"opmessage":{"default_msg":1,"mediatypeid":"0"},
"opmessage_grp":[{"usrgrpid":{"$ref":"usergroup","name":"Orion network team"}}]}]}]})");
}

class PushApiFiles : public Push {};

TEST_P(PushApiFiles, ProxiesMaintenanceAndActionsAreCreatedOnceWithTheirReferences) {
  support::TempDir dir;
  const std::string report = sample(dir);
  // Written into the finished draft, because the maintenance period refers by name to nas-01, a
  // host of the sample.
  writeApiFiles(report + "/zabbix", GetParam());
  ZabbixApi api(server_);
  const std::string token = apiToken(api);
  const bool v7 = GetParam() == "7.0";
  auto r = push(token, {"--in", report});
  ASSERT_EQ(r.status, 0) << r.err;
  // Counts every kind of object the files can create, and the hosts. Proxy groups are asked for
  // only on 7.0, since 6.0 has no such API.
  auto counts = [&] {
    std::map<std::string, long> m{{"proxy", api.count("proxy.get")},
                                  {"maintenance", api.count("maintenance.get")},
                                  {"usergroup", api.count("usergroup.get")},
                                  {"action", api.count("action.get")},
                                  {"hosts", api.count("host.get")}};
    if (v7) m["proxygroup"] = api.count("proxygroup.get");
    return m;
  };
  const auto after = counts();
  EXPECT_EQ(after.at("proxy"), 1);
  if (v7) {
    EXPECT_EQ(after.at("proxygroup"), 1);
  }
  std::string m = api.call("maintenance.get",
                           std::string(R"({"output":["name"],)") +
                               (v7 ? R"("selectHosts":["host"]})" : R"("selectHosts":["host"]})"));
  // The maintenance period lists the host by name, which works only if the $ref was replaced by
  // the real id of nas-01.
  EXPECT_NE(m.find("\"host\":\"nas-01\""), std::string::npos) << m;
  std::string a = api.call(
      "action.get",
      R"({"output":["name"],"selectOperations":"extend","filter":{"name":["Orion: node down"]}})");
  std::string g = api.call("usergroup.get",
                           R"({"output":["usrgrpid"],"filter":{"name":["Orion network team"]}})");
  simdjson::dom::parser p;
  simdjson::dom::element e;
  ASSERT_FALSE(p.parse(g).get(e));
  // Copied into a string, since the parser is used again below and that invalidates the elements
  // of this answer.
  std::string groupId(e.at(0)["usrgrpid"].get_string().value());
  // The action must hold the id the server gave to the new group. The name from the $ref would not
  // match.
  EXPECT_NE(a.find("\"usrgrpid\":\"" + groupId + "\""), std::string::npos) << a;
  if (v7) {
    std::string px = api.call("proxy.get", R"({"output":["name","proxy_groupid"]})");
    std::string pg = api.call("proxygroup.get", R"({"output":["proxy_groupid"]})");
    ASSERT_FALSE(p.parse(pg).get(e));
    // The id of the single proxy group has to appear in the proxy's record: the link between the
    // two was made.
    EXPECT_NE(px.find(std::string(e.at(0)["proxy_groupid"].get_string().value())),
              std::string::npos)
        << px;
  }
  // Again: nothing made twice.
  auto again = push(token, {"--in", report});
  EXPECT_EQ(again.status, 0) << again.err;
  // The whole map is compared, so an object created a second time shows whatever its kind.
  EXPECT_EQ(counts(), after);
}

TEST_P(PushApiFiles, AReferenceToNothingStopsTheRunNamingFileAndObject) {
  support::TempDir dir;
  const std::string report = sample(dir);
  writeApiFiles(report + "/zabbix", GetParam());
  std::string m = support::readFile(report + "/zabbix/maintenance.json");
  // Searches with the quotes, 8 characters in all. The maintenance period's name also contains
  // nas-01, but without quotes directly around it, so only the reference changes.
  m.replace(m.find("\"nas-01\""), 8, "\"no-such-host\"");
  support::writeFile(report + "/zabbix/maintenance.json", m);
  ZabbixApi api(server_);
  auto r = push(apiToken(api), {"--in", report});
  EXPECT_EQ(r.status, 1);
  auto lines = messageLines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  // The line still says "nas-01" in the object's name and "no-such-host" for the reference, which
  // tells the reader both where to look and what is missing.
  EXPECT_EQ(lines[0],
            "maintenance.json: maintenance \"Orion: nas-01 unmanaged\": no host \"no-such-host\" "
            "in Zabbix");
}

INSTANTIATE_TEST_SUITE_P(Servers, PushApiFiles, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace

namespace {

class PushAccount : public Push {};

// A token of a new user of `role` (1 User role, 2 Admin role) in the
// administrators' group.
std::string userToken(ZabbixApi& api, const std::string& role) {
  // The role is part of the user name, so that the two users made in one case do not collide.
  std::string made = api.call("user.create", R"({"username":"push-)" + role +
                                                 R"(","passwd":"Zx-secret-123456","roleid":")" +
                                                 role + R"(","usrgrps":[{"usrgrpid":"7"}]})");
  simdjson::dom::parser p;
  simdjson::dom::element e;
  std::string_view uid, tid, token;
  // get returns an error code that is zero on success, so any failure throws with the server's
  // answer as its text. The same check follows each of the three calls.
  if (p.parse(made).get(e) || e["userids"].at(0).get(uid)) throw std::runtime_error(made);
  // uid points into the parser's memory, so it has to be used here, before the parser reads the
  // next answer.
  std::string t =
      api.call("token.create", R"({"name":"push user","userid":")" + std::string(uid) + R"("})");
  if (p.parse(t).get(e) || e["tokenids"].at(0).get(tid)) throw std::runtime_error(t);
  std::string g = api.call("token.generate", "[\"" + std::string(tid) + "\"]");
  if (p.parse(g).get(e) || e.at(0)["token"].get(token)) throw std::runtime_error(g);
  // A copy is needed: the parser that owns the text ends with this function.
  return std::string(token);
}

TEST_P(PushAccount, AnAccountThatMayNotCreateHostsOrProxyGroupsIsRefusedInOneLine) {
  support::TempDir dir;
  const std::string report = sample(dir);
  ZabbixApi api(server_);
  const long hosts = api.count("host.get");
  // The sample alone is enough to refuse a plain user, since it needs hosts to be created.
  auto user = push(userToken(api, "1"), {"--in", report});
  EXPECT_EQ(user.status, 1);
  ASSERT_EQ(messageLines(user.err).size(), 1u) << user.err;
  EXPECT_EQ(messageLines(user.err)[0],
            "the account of ZABBIX_API_TOKEN may not create hosts (a Zabbix user, not an admin)");
  // Added only now, so that the Admin role, which may create hosts, meets something it may not
  // create: the proxy group of the 7.0 files.
  writeApiFiles(report + "/zabbix", GetParam());
  auto admin = push(userToken(api, "2"), {"--in", report});
  EXPECT_EQ(admin.status, 1);
  ASSERT_EQ(messageLines(admin.err).size(), 1u) << admin.err;
  EXPECT_EQ(messageLines(admin.err)[0],
            "the account of ZABBIX_API_TOKEN may not create proxy groups (only a Super admin may)");
  // Neither run got as far as creating a host, although the second account would have been allowed
  // to.
  EXPECT_EQ(api.count("host.get"), hosts);
}

// 6.0 has no call that tells an API token's account before a change: its
// refusal comes from the first change, in Zabbix's words.
INSTANTIATE_TEST_SUITE_P(Servers, PushAccount, ::testing::Values("7.0"), zabbixCaseName);

}  // namespace

namespace {

class PushServerStopped : public Push {};

// The PIDs of this version's frontend: its server and its workers.
std::vector<int> frontendPids(const std::string& version) {
  const char* dir = std::getenv("TARNWICK_ZABBIX_DIR");
  std::vector<int> out;
  // An empty list means there is nothing to signal; the case that uses it skips itself beforehand
  // when the variable is not set.
  if (dir == nullptr) return out;
  std::string text = support::readFile(std::string(dir) + "/run/php-" + version + ".pid");
  int pid = std::atoi(text.c_str());
  // atoi gives 0 for an empty or unreadable text. Passing 0 or a negative number on to kill would
  // signal whole groups of processes, the test's own among them, so such values are dropped.
  if (pid <= 0) return out;
  out.push_back(pid);
  // Lists the direct children of the server process, one PID on each line with no header.
  auto kids = support::run("/bin/ps", {"-o", "pid=", "--ppid", std::to_string(pid)});
  size_t at = 0;
  while (at < kids.out.size()) {
    size_t lf = kids.out.find('\n', at);
    int k = std::atoi(kids.out.substr(at, lf - at).c_str());
    if (k > 0) out.push_back(k);
    // The last line may have no line end. Leaving here also keeps npos + 1 from wrapping round to
    // 0 and starting the loop over.
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return out;
}

TEST_P(PushServerStopped, AServerStoppedMidFileThenStartedAgainEndsAsOneRun) {
  if (std::getenv("TARNWICK_ZABBIX_DIR") == nullptr) GTEST_SKIP() << "TARNWICK_ZABBIX_DIR not set";
  support::TempDir dir;
  support::writeFile(dir.file("rules.tsv"), kPingRules);
  const std::string report = draft(dir, "large", support::largeEstate(1500), GetParam(),
                                   {"--zabbix-templates", dir.file("rules.tsv")});
  ZabbixApi api(server_);
  support::RunOptions o;
  o.env["ZABBIX_API_TOKEN"] = apiToken(api);
  auto started = support::startTarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  // Waits for the first file's hosts, as the case of the killed push does, so that the server is
  // stopped while later files are still to come.
  while (std::chrono::steady_clock::now() < deadline && started->running() &&
         api.count("host.get") <= 1)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(started->running()) << "the push ended before the server could be stopped";
  // The frontend stopped outright while it imports the next file: its
  // transaction never commits.
  for (int pid : frontendPids(GetParam())) ::kill(pid, SIGKILL);
  auto stopped = started->wait();
  // This time push itself survives and ends with its ordinary failure status, unlike the 128 + 9
  // of a push that was killed.
  EXPECT_EQ(stopped.status, 1);
  auto lines = messageLines(stopped.err);
  ASSERT_EQ(lines.size(), 1u) << stopped.err;
  // Which file was being sent depends on timing, so only the common start of the file names is
  // checked, not the number.
  EXPECT_NE(lines[0].find("hosts-000"), std::string::npos) << lines[0];
  // Started again (the script starts what is not running).
  auto up =
      support::run("/bin/bash", {std::string(SOURCE_DIR) + "/scripts/zabbix-servers.sh", "start"});
  ASSERT_EQ(up.status, 0) << up.err;
  ZabbixApi again(server_);
  // The options are the same, token included: an API token is kept in the database and does not
  // end with the frontend processes.
  auto rerun = support::tarnwick({"push", "--zabbix-url", server_.url, "--in", report}, o);
  EXPECT_EQ(rerun.status, 0) << rerun.err << rerun.out;
  // The 1500 hosts and the server's own: what arrived before the stop was neither lost nor
  // imported twice.
  EXPECT_EQ(again.count("host.get"), 1501);
  EXPECT_NE(rerun.out.find("verify: 1500 hosts as the mapping says, 0 differ, 0 missing"),
            std::string::npos)
      << rerun.out;
}

INSTANTIATE_TEST_SUITE_P(Servers, PushServerStopped, ::testing::Values("7.0", "6.0"),
                         zabbixCaseName);

}  // namespace

namespace {

class PushRefused : public Push {};

TEST_P(PushRefused, AFileZabbixRefusesStopsTheRunWithItsTextAndTheFile) {
  support::TempDir dir;
  const std::string report = sample(dir);
  // An address no validator of Zabbix takes, in the draft's one file.
  const std::string path = report + "/zabbix/hosts-0001.json";
  std::string text = support::readFile(path);
  // The text replaced is 16 characters long, and its closing quote keeps it from matching a longer
  // address such as 10.10.0.20. If it were not there, replace would throw, so the case cannot go
  // on with an unspoiled file.
  text.replace(text.find("\"ip\":\"10.10.0.2\""), 16, "\"ip\":\"10.10.0.999\"");
  support::writeFile(path, text);
  ZabbixApi api(server_);
  const long hosts = api.count("host.get");
  auto r = push(apiToken(api), {"--in", report});
  EXPECT_EQ(r.status, 1);
  auto lines = messageLines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  // The line starts with the full path of the file, then gives the server's own words.
  EXPECT_TRUE(lines[0].starts_with(path + ": Zabbix refused the file: Invalid params."))
      << lines[0];
  // The address in the message shows that Zabbix's detail is passed on, not just its general
  // "Invalid params."
  EXPECT_NE(lines[0].find("10.10.0.999"), std::string::npos) << lines[0];
  // An import is all or nothing.
  EXPECT_EQ(api.count("host.get"), hosts);
}

INSTANTIATE_TEST_SUITE_P(Servers, PushRefused, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace
