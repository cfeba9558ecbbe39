/*
 * Drives a polling Zabbix server and its SNMP test hosts, and reads back what was polled. Daemon,
 * database and hosts are handled by running a shell script, with guard objects that undo their
 * part on destruction; everything about items, macros and interfaces goes through ZabbixApi as
 * JSON. waitForValues ties the reading side together: each round it takes a polledHost snapshot
 * per host, asks the caller's predicate, and now and then uses checkNow to hurry the polling. The
 * state shared between the calls lives in the server's database and the script's hosts, not in
 * this code.
 */
#include "support/zabbix_poller.hpp"

#include <simdjson.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/json_text.hpp"
#include "support/run.hpp"

namespace support {
namespace {

std::string script() {
  return std::string(SOURCE_DIR) + "/scripts/zabbix-poller.sh";
}

// Runs the script with the given arguments and returns its standard output. A non-zero exit
// becomes an exception carrying the arguments and the script's error text, so callers need no
// status check.
std::string poller(const std::vector<std::string>& args) {
  std::vector<std::string> all{script()};
  all.insert(all.end(), args.begin(), args.end());
  auto r = run("/bin/bash", all);
  if (r.status != 0) {
    std::string words;
    for (const auto& a : args) words += " " + a;
    throw std::runtime_error("zabbix-poller.sh" + words + ": " + r.err);
  }
  return r.out;
}

}  // namespace

// The checks run in order and the first failing one gives the reason, so a machine lacking several
// things reports one at a time.
std::string pollerSkipReason() {
  if (windowsTarget()) return "the polled cases run in the Linux test pass";
  const char* url = std::getenv("TARNWICK_ZABBIX_POLLER_URL");
  if (url == nullptr || *url == '\0')
    return "no polling Zabbix: run `bash scripts/zabbix-poller.sh start` after "
           "zabbix-servers.sh start and export the TARNWICK_ZABBIX_POLLER_URL it prints";
  if (geteuid() != 0) return "the test hosts are network namespaces: run as root";
  if (!std::filesystem::exists("/usr/sbin/ip") && !std::filesystem::exists("/sbin/ip"))
    return "no ip (iproute2) for the test hosts' namespaces";
  return "";
}

std::string pollerFolder() {
  const char* scratch = std::getenv("TARNWICK_ZABBIX_DIR");
  // A variable that is set but empty counts as unset; otherwise the path would become /poller at
  // the root.
  return (scratch != nullptr && *scratch != '\0' ? std::string(scratch)
                                                 : std::string(SOURCE_DIR) + "/build/zabbix") +
         "/poller";
}

ZabbixServer pollerServer() {
  const char* url = std::getenv("TARNWICK_ZABBIX_POLLER_URL");
  return {"6.0", url != nullptr ? url : ""};
}

void resetPoller() {
  poller({"reset"});
}

PollingDaemon::PollingDaemon() {
  poller({"daemon", "start"});
}

// Destructors are noexcept by default, so an exception leaving this one would end the whole test
// program; a failed stop is dropped instead. If the constructor threw, this does not run.
PollingDaemon::~PollingDaemon() {
  try {
    poller({"daemon", "stop"});
  } catch (...) {
  }
}

namespace {

const char* kindName(SnmpKind kind) {
  switch (kind) {
    case SnmpKind::V1:
      return "v1";
    case SnmpKind::V2c:
      return "v2c";
    case SnmpKind::V3:
      return "v3";
    // Leaves the switch for the shared return below, so every path returns a name while the switch
    // still lists each kind.
    case SnmpKind::V1V2c:
      break;
  }
  return "v1v2c";
}

}  // namespace

TestHost::TestHost(std::string name, int index, const std::string& credential,
                   const TestHostOptions& options)
    : name_(std::move(name)) {
  RunOptions opts;
  // The two passphrases go in on standard input, authentication first, one per line; for the other
  // kinds the input stays at its default.
  if (options.snmp == SnmpKind::V3)
    opts.input = options.authPassphrase + "\n" + options.privPassphrase + "\n";
  RunResult r = run("/bin/bash",
                    {script(), "host", "add", "--snmp", kindName(options.snmp), "--interfaces",
                     std::to_string(options.interfaces), name_, std::to_string(index), credential,
                     std::to_string(options.port)},
                    opts);
  // The script is run directly rather than through poller(), because this call needs input and
  // must clean up before throwing. A constructor that throws gets no destructor call, so the
  // removal has to happen here; its own result is ignored and the message keeps the error of the
  // add.
  if (r.status != 0) {
    // What was made before the fault (namespace, veth, snmpd) goes too.
    run("/bin/bash", {script(), "host", "remove", name_});
    throw std::runtime_error("zabbix-poller.sh host add " + name_ + ": " + r.err);
  }
  // The address is later used inside other text, so the line end the script prints after it is
  // trimmed.
  std::string out = r.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  address_ = out;
}

TestHost::TestHost(std::string name, int index, const std::string& community, int port)
    : TestHost(std::move(name), index, community,
               TestHostOptions{SnmpKind::V1V2c, port, 0, {}, {}}) {}

// Any failure of the script gives an empty string rather than an exception, so a test can also
// assert that a host does not answer.
std::string TestHost::get(const std::string& version, const std::string& oid) const {
  RunResult r = run("/bin/bash", {script(), "host", "get", name_, version, oid});
  if (r.status != 0) return "";
  std::string out = r.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TestHost::~TestHost() {
  try {
    poller({"host", "remove", name_});
  } catch (...) {
  }
}

namespace {

// A missing key and a value that is not a string both read as empty. The result is a copy because
// the view points into the parser's document, which the next parse replaces.
std::string text(simdjson::dom::element e, const char* key) {
  std::string_view v;
  if (e[key].get(v) != simdjson::SUCCESS) return "";
  return std::string(v);
}

// Serves items and discovery rules alike. The rules query does not ask for lastclock, lastvalue or
// flags, so for a rule polled and discovered stay false and value stays empty.
PolledItem itemOf(simdjson::dom::element e) {
  PolledItem i;
  i.id = text(e, "itemid");
  i.key = text(e, "key_");
  i.snmpOid = text(e, "snmp_oid");
  // A lastclock of "0" means no value has arrived yet, so both that and an absent field count as
  // not polled.
  i.polled = !text(e, "lastclock").empty() && text(e, "lastclock") != "0";
  i.value = text(e, "lastvalue");
  i.unsupported = text(e, "state") == "1";
  i.error = text(e, "error");
  i.discovered = text(e, "flags") == "4";
  return i;
}

}  // namespace

// Takes one snapshot with up to three API calls: the host with its interfaces, then its items,
// then its rules. The host is matched by its exact technical name.
PolledHost polledHost(ZabbixApi& api, const std::string& host) {
  PolledHost p;
  simdjson::dom::parser parser;
  std::string hosts =
      api.call("host.get", R"({"output":["hostid"],"filter":{"host":[)" + jsonQuote(host) +
                               R"(]},"selectInterfaces":["type","available","error"]})");
  for (simdjson::dom::element h : parser.parse(hosts).get_array()) {
    p.id = text(h, "hostid");
    for (simdjson::dom::element i : h["interfaces"].get_array()) {
      if (text(i, "type") == "2") {
        // With several SNMP interfaces, the last one listed sets both availability and error.
        p.available = std::stoi(text(i, "available"));
        p.error = text(i, "error");
      }
    }
  }
  // Without a host id the two queries below would have nothing to filter on, so an unknown host
  // returns with its defaults.
  if (p.id.empty()) return p;
  // Items of type SNMP agent (20).
  std::string items = api.call(
      "item.get",
      R"({"output":["itemid","key_","snmp_oid","lastclock","lastvalue","state","error","flags"],)"
      R"("hostids":[")" +
          p.id + R"("],"filter":{"type":"20"}})");
  for (simdjson::dom::element e : parser.parse(items).get_array()) p.items.push_back(itemOf(e));
  std::string rules =
      api.call("discoveryrule.get",
               R"({"output":["itemid","key_","snmp_oid","state","error"],"hostids":[")" + p.id +
                   R"("],"filter":{"type":"20"}})");
  for (simdjson::dom::element e : parser.parse(rules).get_array())
    p.discoveryRules.push_back(itemOf(e));
  return p;
}

// Sends one task per id in a single request; the ids are inserted unescaped, so they must be ids
// as the server gave them.
void checkNow(ZabbixApi& api, const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  std::string tasks = "[";
  for (size_t i = 0; i < ids.size(); ++i)
    tasks += std::string(i ? "," : "") + R"({"type":6,"request":{"itemid":")" + ids[i] + "\"}}";
  api.call("task.create", tasks + "]");
}

// Looks the macro up first, since creating and updating are separate API calls and the update
// needs the macro's id.
void setGlobalMacro(ZabbixApi& api, const std::string& macro, const std::string& value,
                    bool secret) {
  simdjson::dom::parser parser;
  std::string found = api.call("usermacro.get", R"({"output":["globalmacroid"],"globalmacro":true,)"
                                                R"("filter":{"macro":)" +
                                                    jsonQuote(macro) + "}}");
  std::string id;
  for (simdjson::dom::element e : parser.parse(found).get_array()) id = text(e, "globalmacroid");
  // The type is sent on both paths, so an existing macro also changes between plain and secret.
  const std::string fields =
      R"("value":)" + jsonQuote(value) + R"(,"type":)" + std::string(secret ? "1" : "0");
  if (id.empty()) {
    api.call("usermacro.createglobal", R"({"macro":)" + jsonQuote(macro) + "," + fields + "}");
  } else {
    api.call("usermacro.updateglobal", R"({"globalmacroid":")" + id + "\"," + fields + "}");
  }
}

std::map<std::string, std::string> snmpDetails(ZabbixApi& api, const std::string& host) {
  std::map<std::string, std::string> out;
  simdjson::dom::parser parser;
  std::string hosts =
      api.call("host.get", R"({"output":["hostid"],"filter":{"host":[)" + jsonQuote(host) +
                               R"(]},"selectInterfaces":["type","details"]})");
  for (simdjson::dom::element h : parser.parse(hosts).get_array()) {
    for (simdjson::dom::element i : h["interfaces"].get_array()) {
      if (text(i, "type") != "2") continue;
      simdjson::dom::object details;
      // Details that are not a JSON object are passed over, leaving the map without entries from
      // that interface.
      if (i["details"].get(details) != simdjson::SUCCESS) continue;
      for (auto [k, v] : details) {
        std::string_view s;
        if (v.get(s) == simdjson::SUCCESS) out[std::string(k)] = std::string(s);
      }
    }
  }
  return out;
}

Waited waitForValues(ZabbixApi& api, const std::vector<std::string>& hosts,
                     const std::function<bool(const std::vector<PolledHost>&)>& done,
                     std::chrono::seconds limit) {
  using namespace std::chrono_literals;
  // The steady clock is used so that a change of the system time cannot shorten or stretch the
  // wait.
  const auto began = std::chrono::steady_clock::now();
  Waited w;
  for (int round = 0;; ++round) {
    w.hosts.clear();
    for (const std::string& h : hosts) w.hosts.push_back(polledHost(api, h));
    w.seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
            .count();
    // Tested before the limit, so even a limit of zero gets one look and values arriving in the
    // last round still count.
    if (done(w.hosts)) {
      w.done = true;
      return w;
    }
    // The limit is examined once per round, so the wait can overrun it by a pause and the queries
    // of one round.
    if (std::chrono::steady_clock::now() - began >= limit) return w;
    // Every third round (the daemon reads its configuration every five
    // seconds: a task for an item it has not read yet is dropped): the rules,
    // so that their items are made now, and the items still without a value.
    if (round % 3 == 1) {
      std::vector<std::string> ids;
      for (const PolledHost& p : w.hosts) {
        for (const PolledItem& r : p.discoveryRules) ids.push_back(r.id);
        for (const PolledItem& i : p.items)
          if (!i.polled) ids.push_back(i.id);
      }
      checkNow(api, ids);
    }
    std::this_thread::sleep_for(5s);
  }
}

}  // namespace support
