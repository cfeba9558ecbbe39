// An alert definition end to end, polled for real: the corpus's "node is down"
// definition on a test host (a network namespace running snmpd) drafted by
// `analyze --zabbix --zabbix-actions-enabled`, its host imported and its user
// group and action created through the API of the polling Zabbix 6.0 server
// (scripts/zabbix-poller.sh), a user in that group with a media of a script
// the test writes. When the test takes the host's link down, Zabbix raises
// the stock "Unavailable by ICMP ping" problem and the action writes an alert
// for the media; when the link is back, a recovery alert. Bounded waits; the
// host, the script and the daemon are gone at the end. Skipped unless the
// poller's frontend is named, the test runs as root and the corpus is there.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "estate/document_json.hpp"
#include "json/writer.hpp"
#include "support/json_text.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "support/zabbix_poller.hpp"
#include "support/zabbix_refs.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string part(const std::string& text, const std::string& tag) {
  size_t a = text.find("<" + tag + ">"), b = text.find("</" + tag + ">");
  if (a == std::string::npos || b == std::string::npos) return "";
  return text.substr(a, b - a + tag.size() + 3);
}

// The first id of a create call's answer ({"actionids": ["7"]}).
std::string created(const std::string& json, const char* member) {
  simdjson::dom::parser p;
  simdjson::dom::element doc;
  std::string_view id;
  if (p.parse(json).get(doc) != simdjson::SUCCESS) return "";
  if (doc[member].at(0).get_string().get(id) != simdjson::SUCCESS) return "";
  return std::string(id);
}

size_t lengthOf(const std::string& json) {
  simdjson::dom::parser p;
  simdjson::dom::array list;
  if (p.parse(json).get_array().get(list) != simdjson::SUCCESS) return 0;
  return list.size();
}

// The script media type's program: one line per alert into a file beside it.
struct Sink {
  std::string dir, script, out;
  explicit Sink(const std::string& alertDir)
      : dir(alertDir),
        script(alertDir + "/tw-alert-sink.sh"),
        out(alertDir + "/tw-alert-sink.out") {
    std::filesystem::create_directories(dir);
    support::writeFile(script, "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> '" + out + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::filesystem::remove(out);
  }
  ~Sink() {
    std::error_code ec;
    std::filesystem::remove(script, ec);
    std::filesystem::remove(out, ec);
  }
};

// The namespace side of a test host's link up or down.
void link(const support::TestHost& host, const char* state) {
  const std::string ns = "tw-" + host.name(), dev = "twn-" + host.name();
  auto r = support::run("/usr/sbin/ip", {"-n", ns, "link", "set", dev, state});
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST(AlertsPolledRun, NodeDownRaisesTheProblemAndTheActionWritesAnAlertAndARecovery) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string corpus = support::corpusDir();
  const std::string source = corpus + "/alert-conditions/15.xml";
  if (corpus.empty() || !std::filesystem::is_regular_file(source)) GTEST_SKIP() << "no corpus";
  const char* scratch = std::getenv("TARNWICK_ZABBIX_DIR");
  if (scratch == nullptr) GTEST_SKIP() << "TARNWICK_ZABBIX_DIR not named";
  const std::string definition = support::readFile(source);
  ASSERT_NE(definition.find("<Name>Alert me via PagerDuty when a node is down</Name>"),
            std::string::npos);

  support::resetPoller();
  const std::string community = "tw-alerts-5d2a";
  support::TestHost test("a1", 0, community);

  // The hand-written estate: the test host and the corpus's definition.
  estate::Estate e;
  e.SchemaVersion = "1.0";
  estate::Node n;
  n.ID = 1;
  n.Caption = "alerts-a1";
  n.IPAddress = test.address();
  n.Vendor = "net-snmp";
  n.MachineType = "Linux";
  n.SysObjectID = "1.3.6.1.4.1.8072.3.2.10";
  n.ObjectSubType = "SNMP";
  n.Status = 1;
  e.Nodes = std::vector<estate::Node>{n};
  estate::Alert a;
  a.ID = 114;
  a.Name = "Alert me via PagerDuty when a node is down";
  a.Enabled = true;
  a.Severity = 2;
  a.ObjectKind = "Node";
  a.TriggerConditions = std::vector<std::string>{part(definition, "Trigger")};
  a.ResetConditions = std::vector<std::string>{part(definition, "Reset")};
  a.FireCount12Months = 1;
  e.AlertDefinitions = std::vector<estate::Alert>{a};
  e.AlertHistoryAvailable = true;
  support::TempDir dir;
  support::writeFile(dir.file("estate.json"), estate::encodeEstate(e));
  auto r = support::tarnwick({"analyze", "--in", dir.file("estate.json"), "--out", dir.file("out"),
                              "--zabbix", "--zabbix-version", "6.0", "--zabbix-actions-enabled"});
  ASSERT_EQ(r.status, 0) << r.err;

  support::ZabbixApi api(support::pollerServer());
  ASSERT_EQ(api.importFile(support::readFile(dir.file("out/zabbix/hosts-0001.json"))), "");
  // The files name the community as {$SNMP_COMMUNITY}: set once, globally.
  const std::string global = support::firstOf(
      api.call("usermacro.get", R"({"output":["globalmacroid"],"globalmacro":true,)"
                                R"("filter":{"macro":"{$SNMP_COMMUNITY}"}})"),
      "globalmacroid");
  if (global.empty()) {
    api.call("usermacro.createglobal",
             R"({"macro":"{$SNMP_COMMUNITY}","value":")" + community + R"("})");
  } else {
    api.call("usermacro.updateglobal",
             R"({"globalmacroid":")" + global + R"(","value":")" + community + R"("})");
  }

  // The user groups and the action, refs resolved as push resolves them.
  support::RefResolver resolve{api};
  simdjson::dom::parser parser;
  simdjson::dom::element doc;
  const std::string actions = support::readFile(dir.file("out/zabbix/actions.json"));
  ASSERT_EQ(parser.parse(actions).get(doc), simdjson::SUCCESS);
  std::string group, actionid;
  simdjson::dom::array list1;
  ASSERT_EQ(doc["user_groups"].get_array().get(list1), simdjson::SUCCESS);
  for (auto g : list1) {
    json::Writer w(false);
    support::writeResolved(w, g, resolve);
    api.call("usergroup.create", w.out());
    group = std::string(std::string_view(g["name"].get_string()));
  }
  simdjson::dom::array list2;
  ASSERT_EQ(doc["actions"].get_array().get(list2), simdjson::SUCCESS);
  for (auto x : list2) {
    json::Writer w(false);
    support::writeResolved(w, x, resolve);
    EXPECT_EQ(int64_t(x["status"]), 0);
    actionid = created(api.call("action.create", w.out()), "actionids");
  }
  ASSERT_FALSE(group.empty());
  ASSERT_FALSE(actionid.empty());

  // A media the test makes: a script that writes one line per alert.
  Sink sink(std::string(scratch) + "/poller/alert");
  const std::string mediatype =
      created(api.call("mediatype.create",
                       R"({"name":"tarnwick alert sink","type":1,"exec_path":"tw-alert-sink.sh",)"
                       R"("exec_params":"{ALERT.SENDTO}\n{ALERT.SUBJECT}\n",)"
                       R"("message_templates":[{"eventsource":0,"recovery":0,)"
                       R"("subject":"Problem: {EVENT.NAME}","message":"{HOST.NAME}"},)"
                       R"({"eventsource":0,"recovery":1,)"
                       R"("subject":"Resolved: {EVENT.NAME}","message":"{HOST.NAME}"}]})"),
              "mediatypeids");
  ASSERT_FALSE(mediatype.empty());
  api.call("user.create", R"({"username":"tw-alerts","passwd":"Kq7-Route-sink!2","roleid":"1",)"
                          R"("usrgrps":[{"usrgrpid":")" +
                              resolve("usergroup", group) + R"("}],"medias":[{"mediatypeid":")" +
                              mediatype +
                              R"(","sendto":"sink","active":0,"severity":63,)"
                              R"("period":"1-7,00:00-24:00"}]})");
  const std::string hostid = resolve("host", "alerts-a1");

  support::PollingDaemon daemon;
  const auto began = Clock::now();
  auto seconds = [&] {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count();
  };
  // The host answers ping first.
  bool up = false;
  for (int round = 0; round < 48 && !up; ++round) {  // 48 x 5 s: four minutes at most
    up = support::firstOf(api.call("item.get", R"({"output":["lastvalue"],"hostids":[")" + hostid +
                                                   R"("],"filter":{"key_":"icmpping"}})"),
                          "lastvalue") == "1";
    if (!up) std::this_thread::sleep_for(5s);
  }
  ASSERT_TRUE(up) << "the test host never answered ping";
  const long answered = seconds();

  link(test, "down");
  const long down = seconds();
  const std::string problems = R"({"output":["eventid","name"],"hostids":[")" + hostid +
                               R"("],"search":{"name":"Unavailable by ICMP ping"}})";
  std::string eventid;
  for (int round = 0; round < 72 && eventid.empty(); ++round) {  // six minutes at most
    eventid = support::firstOf(api.call("problem.get", problems), "eventid");
    if (eventid.empty()) std::this_thread::sleep_for(5s);
  }
  ASSERT_FALSE(eventid.empty()) << "no problem after the link went down";
  const long raised = seconds();
  const std::string alerts = R"({"output":["alertid","status","error","subject"],"actionids":[")" +
                             actionid + R"("],"eventids":[")" + eventid + R"("]})";
  size_t written = 0;
  for (int round = 0; round < 24 && written == 0; ++round) {  // two minutes at most
    written = lengthOf(api.call("alert.get", alerts));
    if (written == 0) std::this_thread::sleep_for(5s);
  }
  EXPECT_GT(written, 0u) << "the action wrote no alert for the problem";
  const long alerted = seconds();

  link(test, "up");
  const std::string recovery = R"({"output":["r_eventid"],"eventids":[")" + eventid + R"("]})";
  std::string reventid;
  size_t recovered = 0;
  for (int round = 0; round < 72 && recovered == 0; ++round) {  // six minutes at most
    std::string got = api.call("event.get", recovery);
    reventid = support::firstOf(got, "r_eventid");
    if (!reventid.empty() && reventid != "0") {
      recovered =
          lengthOf(api.call("alert.get", R"({"output":["alertid"],"actionids":[")" + actionid +
                                             R"("],"eventids":[")" + reventid + R"("]})"));
    }
    if (recovered == 0) std::this_thread::sleep_for(5s);
  }
  EXPECT_GT(recovered, 0u) << "no recovery alert after the link came back";
  const long back = seconds();
  std::cout << "ping answered after " << answered << " s; link down at " << down
            << " s; problem raised at " << raised << " s (" << raised - down
            << " s after); alert written at " << alerted << " s (" << alerted - raised
            << " s after the problem); recovery alert at " << back << " s\n";
  RecordProperty("seconds_link_down_to_problem", std::to_string(raised - down));
  RecordProperty("seconds_problem_to_alert", std::to_string(alerted - raised));
  // The media's script ran for the problem and the recovery.
  const std::string sent = support::readFile(sink.out);
  EXPECT_NE(sent.find("sink|Problem: Unavailable by ICMP ping"), std::string::npos) << sent;
  EXPECT_NE(sent.find("sink|Resolved: Unavailable by ICMP ping"), std::string::npos) << sent;
}

}  // namespace
