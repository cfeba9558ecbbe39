// The user macros of the stock templates that carry what Orion set per node:
// the thresholds (CPU load, memory, response time, packet loss, disk use) and
// the discovery filters of interfaces and file systems. One table, per
// template and version: a host gets a macro only when a template linked to it
// defines that macro, so a threshold is never set where no trigger reads it.
#pragma once

#include <span>
#include <string_view>

#include "zabbix/version.hpp"

namespace zabbix {

// Orion's per-object thresholds that a stock template has a macro for.
enum class Threshold { CpuLoad, MemoryUsed, ResponseTime, PercentLoss, DiskUsed };

// Orion's levels: Level1 (warning) and Level2 (critical).
enum class Level { Warning, Critical };

// The units of a macro's value: Orion's percent as they are; Orion's
// response time in milliseconds becomes Zabbix's seconds.
enum class MacroUnit { Percent, Seconds };

// One macro of a template and the Orion threshold and level it carries. A
// macro named ...WARN... takes Orion's warning level, ...CRIT... or ...MAX
// its critical level; a template with one macro for a threshold takes only
// that level.
struct ThresholdMacro {
  Threshold threshold;
  Level level;
  std::string_view macro;  // "{$CPU.UTIL.CRIT}"; for DiskUsed written with a context
  MacroUnit unit;
};

// How a template's file system discovery names a file system ({#FSNAME}, the
// value its name filter and its disk macros' context are matched against).
enum class FsNames {
  None,         // no file system filter tarnwick sets
  Description,  // the SNMP storage description (hrStorageDescr), as Orion's caption holds it
  Path,         // the agent's mount point or drive: a Windows caption "C:\ Label:OS ..." is "C:"
};

// The context of a template's disk macros: the file system's name, or (7.0's
// Windows agent templates) its label and name, "OS(C:)".
enum class DiskContext { FsName, LabelAndFsName };

struct TemplateMacros {
  std::string_view name = {};  // the technical name
  std::span<const ThresholdMacro> thresholds = {};
  // The macro the interface discovery matches the interface names (ifName)
  // against; empty when the template has none tarnwick sets.
  std::string_view interfaceFilter = {};
  // The macro the file system discovery matches {#FSNAME} against; empty
  // when none.
  std::string_view fsFilter = {};
  FsNames fsNames = FsNames::None;
  DiskContext diskContext = DiskContext::FsName;
};

// The rows of version `v`, in name order.
std::span<const TemplateMacros> templateMacroTable(Version v);

// The row of the template `name` in `v` (compared without regard to ASCII
// case); null when tarnwick sets no macro of it.
const TemplateMacros* templateMacros(std::string_view name, Version v);

// "CPU load", "memory used", "response time", "packet loss", "disk used".
std::string_view thresholdText(Threshold t);

}  // namespace zabbix
