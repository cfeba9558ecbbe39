#include "support/zabbix_poller.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/run.hpp"

namespace support {
namespace {

std::string script() {
  return std::string(SOURCE_DIR) + "/scripts/zabbix-poller.sh";
}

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
  if (options.snmp == SnmpKind::V3)
    opts.input = options.authPassphrase + "\n" + options.privPassphrase + "\n";
  RunResult r = run("/bin/bash",
                    {script(), "host", "add", "--snmp", kindName(options.snmp), "--interfaces",
                     std::to_string(options.interfaces), name_, std::to_string(index), credential,
                     std::to_string(options.port)},
                    opts);
  if (r.status != 0) {
    // What was made before the fault (namespace, veth, snmpd) goes too.
    run("/bin/bash", {script(), "host", "remove", name_});
    throw std::runtime_error("zabbix-poller.sh host add " + name_ + ": " + r.err);
  }
  std::string out = r.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  address_ = out;
}

TestHost::TestHost(std::string name, int index, const std::string& community, int port)
    : TestHost(std::move(name), index, community,
               TestHostOptions{SnmpKind::V1V2c, port, 0, {}, {}}) {}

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

}  // namespace support
