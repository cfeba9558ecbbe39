// What an Orion alert definition watches, as Zabbix's stock templates watch it:
// the signal table (the Orion fields that show it, the item keys and tag of the
// stock triggers that watch it, the words their names hold, the threshold macro
// they read and its unit), the signals each stock template's triggers watch,
// and Orion's severities in Zabbix's terms.
//
// The signals (Orion's field -> the stock triggers' item key and tag -> the
// threshold macro and its unit):
// - node down: Nodes.Status = 2 -> icmpping, scope=availability
//   ("Unavailable by ICMP ping")
// - interface down: Interfaces.Status or OperStatus = 2 -> net.if.status,
//   scope=availability ("Link down")
// - volume space: Volumes.VolumePercentUsed > N or VolumePercentAvailable < N
//   -> vfs.fs...pused, scope=capacity ("Space is low", "Space is critically
//   low") -> {$VFS.FS.PUSED.MAX.CRIT} or .WARN, percent used
// - CPU: Nodes.CPULoad > N -> system.cpu.util -> {$CPU.UTIL.CRIT}, percent
// - memory: Nodes.PercentMemoryUsed > N -> vm.memory.util -> {$MEMORY.UTIL.MAX}
// - response time: Nodes.ResponseTime or AvgResponseTime > N ms -> icmppingsec
//   -> {$ICMP_RESPONSE_TIME_WARN}, seconds
// - packet loss: Nodes.PercentLoss > N -> icmppingloss -> {$ICMP_LOSS_WARN}
// - node rebooted: the event "Nodes.LastBoot updated" -> system.hw.uptime,
//   system.net.uptime, scope=notice ("has been restarted")
// - interface utilization: Interfaces.InPercentUtil, OutPercentUtil > N ->
//   net.if.in, net.if.out ("High bandwidth usage") -> {$IF.UTIL.MAX}
// - component down (APM) and custom poller value: no stock trigger; not
//   translated, with the reason.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "zabbix/version.hpp"

namespace zabbix {

enum class Signal {
  None,
  NodeDown,
  InterfaceDown,
  VolumeSpace,
  Cpu,
  Memory,
  ResponseTime,
  PacketLoss,
  NodeRebooted,
  InterfaceUtilization,
  ComponentDown,
  PollerValue,
};

struct SignalRow {
  Signal signal;
  std::string_view name;  // "node down", as alerts.csv and the page say it
  // The stock triggers that watch it: what their expressions read and the tag
  // they carry (for the tests against the stock lists), and the words every
  // one of their names holds (an action's trigger-name conditions).
  std::string_view itemKey;
  std::string_view tag;
  std::string_view names[4];
  // The lowest priority (0-5) of those triggers: an action's severity
  // condition is never above it, so it never leaves a stock trigger out.
  int lowestPriority;
  // The threshold macro, for a critical severity and for the others ("" when
  // the signal has no threshold), and what an Orion value is multiplied by to
  // be in the macro's unit (ms into s: 0.001).
  std::string_view criticalMacro, warningMacro;
  double scale;
  // Why it is not translated, for the signals no stock trigger watches.
  std::string_view notTranslated;
};

std::span<const SignalRow> signalTable();
const SignalRow& signalRow(Signal s);

// The signals the triggers of the stock template `name` watch in version `v`,
// one bit per Signal (1 << int(Signal)); 0 for a template the table does not
// know (the site's own templates).
uint32_t templateSignals(std::string_view name, Version v);
// Of those, the signals whose trigger reads the signal's own threshold macro
// (the others read a macro of the template's own: none is set for them).
uint32_t templateMacroSignals(std::string_view name, Version v);

// Orion's severity (0 Informational, 1 Warning, 2 Critical, 3 Serious,
// 4 Notice) as its word and as a Zabbix trigger severity (Information 1,
// Warning 2, Average 3, High 4); critical for Critical and Serious.
std::string_view orionSeverityName(int64_t severity);
int zabbixSeverity(int64_t severity);
bool criticalSeverity(int64_t severity);

}  // namespace zabbix
