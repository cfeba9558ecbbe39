// What an Orion alert definition watches, as Zabbix's stock templates watch it:
// the signal table (the Orion fields that show it, the item keys and tag of the
// stock triggers that watch it, the words their names hold, the threshold macro
// they read and its unit), the signals each stock template's triggers watch,
// and Orion's severities in Zabbix's terms.
//
// | signal         | Orion field (object)                       | item key, tag                  |
// stock trigger names hold        | macro (unit)                        |
// |----------------|--------------------------------------------|--------------------------------|---------------------------------|-------------------------------------|
// | node down      | Nodes.Status = 2 (Node)                    | icmpping, scope=availability   |
// "Unavailable by ICMP ping"      | -                                   | | interface down |
// Interfaces.Status / OperStatus = 2         | net.if.status, scope=availab.  | "Link down" | - |
// | volume space   | Volumes.VolumePercentUsed >, PercentAvail. <| vfs.fs...pused, scope=capacity |
// "Space is (critically) low"    | {$VFS.FS.PUSED.MAX.CRIT}/WARN (% used) | | CPU            |
// Nodes.CPULoad >                            | system.cpu.util                | "High CPU
// utilization"          | {$CPU.UTIL.CRIT} (%)                | | memory         |
// Nodes.PercentMemoryUsed >                  | vm.memory.util                 | "High memory
// utilization"       | {$MEMORY.UTIL.MAX} (%)              | | response time  | Nodes.ResponseTime
// / AvgResponseTime > (ms)| icmppingsec                    | "High ICMP ping response time"  |
// {$ICMP_RESPONSE_TIME_WARN} (s)      | | packet loss    | Nodes.PercentLoss > | icmppingloss |
// "High ICMP ping loss"           | {$ICMP_LOSS_WARN} (%)               | | node rebooted  | event:
// Nodes.LastBoot updated              | *uptime*, scope=notice         | "has been restarted" | - |
// | interface use  | Interfaces.In/Out/PercentUtil >            | net.if.in / net.if.out         |
// "High bandwidth usage"          | {$IF.UTIL.MAX} (%)                  | | component down | APM
// components (Application, Component...) | none                           | - | not translated | |
// poller value   | custom poller statuses                     | none                           | -
// | not translated                      |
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
