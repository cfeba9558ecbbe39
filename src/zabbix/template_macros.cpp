/*
 * Keeps, per Zabbix version, constant rows that tell which user macros of a stock template carry
 * which threshold, level and unit, and which macros filter its interface and file system
 * discoveries. The threshold sets come first, because the rows point at them through spans; small
 * helpers build the common rows, and both tables are checked for order while compiling. A caller
 * takes a whole table by version, or one row by template name. All of it is constant data with
 * static storage, so the spans, views and row pointers handed out stay valid for the whole run.
 */
#include "zabbix/template_macros.hpp"

#include <array>

#include "base/text.hpp"

namespace zabbix {
namespace {

using enum Threshold;
using enum Level;
using enum MacroUnit;

// The macros' sets, as the stock templates' triggers read them. Most SNMP
// templates share one set; a few name theirs after the vendor.
constexpr ThresholdMacro kPing[] = {
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
// CPU and memory carry only the critical level here, ping only the warning one. The other level of
// each has no entry, so there is no macro for it to go to.
constexpr ThresholdMacro kDevice[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Critical, "{$MEMORY.UTIL.MAX}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
// A span covers one contiguous array, so the entries shared with kDevice are repeated here; a
// macro renamed in one set must be renamed in the other too. Disk use has an entry for each level.
constexpr ThresholdMacro kDeviceDisks[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Critical, "{$MEMORY.UTIL.MAX}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
    {DiskUsed, Warning, "{$VFS.FS.PUSED.MAX.WARN}", Percent},
    {DiskUsed, Critical, "{$VFS.FS.PUSED.MAX.CRIT}", Percent},
};
// Has no ping macros: response time and packet loss come from a row such as ICMP Ping's instead.
constexpr ThresholdMacro kAgent[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Critical, "{$MEMORY.UTIL.MAX}", Percent},
    {DiskUsed, Warning, "{$VFS.FS.PUSED.MAX.WARN}", Percent},
    {DiskUsed, Critical, "{$VFS.FS.PUSED.MAX.CRIT}", Percent},
};
// For rows with neither ping nor disk macros: Cisco ASAv and two of the ZYXEL switches.
constexpr ThresholdMacro kCpuMemory[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Critical, "{$MEMORY.UTIL.MAX}", Percent},
};
// Eight ZYXEL rows in each version use this set; a memory threshold has no macro there.
constexpr ThresholdMacro kCpu[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
};
// As kDevice but without memory; the NetApp row of both versions uses it.
constexpr ThresholdMacro kCpuPing[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
// As kDevice but without CPU, for 7.0's Ubiquiti AirOS row; the 6.0 row uses kDevice, CPU
// included.
constexpr ThresholdMacro kMemoryPing[] = {
    {MemoryUsed, Critical, "{$MEMORY.UTIL.MAX}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
constexpr ThresholdMacro kArubaCX[] = {
    {CpuLoad, Critical, "{$ARUBA.CPU.UTIL.MAX}", Percent},
    {MemoryUsed, Critical, "{$ARUBA.MEMORY.UTIL.MAX}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
// The CPU macro ends in .CRIT here and in .MAX in the Aruba set; both carry the critical level.
constexpr ThresholdMacro kCiena[] = {
    {CpuLoad, Critical, "{$CIENA.CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Critical, "{$CIENA.MEMORY.UTIL.MAX}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
// These names hold both WARN and MAX. WARN decides, so both entries carry the warning level, and a
// critical threshold has no macro to go to.
constexpr ThresholdMacro kBigIP[] = {
    {CpuLoad, Warning, "{$BIGIP.CPU.UTIL.WARN.MAX}", Percent},
    {MemoryUsed, Warning, "{$BIGIP.MEMORY.UTIL.WARN.MAX}", Percent},
};
// Memory is at the warning level, as its macro ends in .WARN, while CPU is at the critical one: a
// set may mix levels, so the level has to be read per entry.
constexpr ThresholdMacro kOceanStor5300[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Warning, "{$HUAWEI.5300.MEM.MAX.WARN}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
// Differs from kOceanStor5300 only in the name of the memory macro; a 7.0 row alone uses it.
constexpr ThresholdMacro kOceanStorDorado[] = {
    {CpuLoad, Critical, "{$CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Warning, "{$HUAWEI.DORADO.MEM.MAX.WARN}", Percent},
    {ResponseTime, Warning, "{$ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$ICMP_LOSS_WARN}", Percent},
};
// The ping macros have the template's own prefix too, so this set can't borrow the shared ping
// names: they would set macros that this template's triggers don't read.
constexpr ThresholdMacro kJuniperMX[] = {
    {CpuLoad, Critical, "{$JUNIPER.MX.CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Critical, "{$JUNIPER.MX.MEMORY.UTIL.MAX}", Percent},
    {ResponseTime, Warning, "{$JUNIPER.MX.ICMP_RESPONSE_TIME_WARN}", Seconds},
    {PercentLoss, Warning, "{$JUNIPER.MX.ICMP_LOSS_WARN}", Percent},
};
// The one set with two CPU entries, so a node's warning and critical thresholds go to separate
// macros. Code that looks for a threshold must match the level as well and not stop at the first
// CpuLoad entry.
constexpr ThresholdMacro kStormshield[] = {
    {CpuLoad, Warning, "{$SNS.CPU.UTIL.WARN}", Percent},
    {CpuLoad, Critical, "{$SNS.CPU.UTIL.CRIT}", Percent},
    {MemoryUsed, Critical, "{$SNS.MEMORY.UTIL.MAX}", Percent},
    {ResponseTime, Warning, "{$SNS.ICMP.RESPONSE.TIME.WARN}", Seconds},
    {PercentLoss, Warning, "{$SNS.ICMP.LOSS.WARN}", Percent},
};

// The filter macros most templates share: interfaces by ifName, file
// systems by {#FSNAME}.
constexpr std::string_view kIfName = "{$NET.IF.IFNAME.MATCHES}";
// A row that sets this filter also sets fsNames to something other than None, since the value for
// the macro has to be written the way the template's discovery names file systems.
constexpr std::string_view kFsName = "{$VFS.FS.FSNAME.MATCHES}";

// A device template: the common thresholds and the interface filter.
constexpr TemplateMacros device(std::string_view name) {
  // Members not named here keep their defaults, so device("Cisco IOS by SNMP") gives four
  // thresholds and the interface filter, with an empty fsFilter and FsNames::None.
  return {.name = name, .thresholds = kDevice, .interfaceFilter = kIfName};
}
// A device template whose storage discovery names file systems by their SNMP
// description.
constexpr TemplateMacros deviceWithDisks(std::string_view name) {
  // diskContext is not named and stays FsName: the disk macros' context is the file system's name
  // alone.
  return {.name = name,
          .thresholds = kDeviceDisks,
          .interfaceFilter = kIfName,
          .fsFilter = kFsName,
          .fsNames = FsNames::Description};
}
constexpr TemplateMacros pingOnly(std::string_view name) {
  // Both filters stay empty, so such a row sets two warning thresholds and nothing for discovery.
  // A row with ping and an interface filter is written out instead, as Network Generic Device's
  // is.
  return {.name = name, .thresholds = kPing};
}

// Left out on purpose, as their discoveries name things otherwise than the
// estate does: the Windows agent's interface names (its own, not ifName),
// Check Point's and NetApp's file systems and NetApp's ports (the vendors'
// MIBs), MikroTik's disks (macro context by SNMP index), Stormshield's
// interfaces and storage (its MIB; the storage filter's default keeps
// /data and /log only), OPNsense's, PFSense's and 6.0 TrueNAS's interfaces
// (a global regular expression, no macro), the server templates' interfaces
// (no filter), ZYXEL's interfaces (its port tables, not ifName). A macro a
// template defines but no trigger of it reads is left out too (7.0's
// Ubiquiti CPU, the memory of four ZYXEL switches).
constexpr TemplateMacros k70[] = {
    device("Alcatel Timetra TiMOS by SNMP"),
    deviceWithDisks("Arista by SNMP"),
    {.name = "Aruba CX 8300s by SNMP", .thresholds = kArubaCX, .interfaceFilter = kIfName},
    device("Brocade FC by SNMP"),
    device("Brocade_Foundry Stackable by SNMP"),
    device("Check Point Next Generation Firewall by SNMP"),
    {.name = "Ciena 3906 by SNMP", .thresholds = kCiena, .interfaceFilter = kIfName},
    {.name = "Cisco ASAv by SNMP",
     .thresholds = kCpuMemory,
     .interfaceFilter = "{$CISCO.LLD.FILTER.IF.NAME.MATCHES}"},
    device("Cisco IOS by SNMP"),
    device("Cisco Nexus 9000 Series by SNMP"),
    {.name = "Cisco UCS Manager by SNMP", .interfaceFilter = "{$NET.IFNAME.MATCHES}"},
    pingOnly("Cisco UCS by SNMP"),
    device("D-Link DES 7200 by SNMP"),
    device("D-Link DES_DGS Switch by SNMP"),
    device("Dell Force S-Series by SNMP"),
    device("Extreme EXOS by SNMP"),
    {.name = "F5 Big-IP by SNMP", .thresholds = kBigIP},
    device("FortiGate by SNMP"),
    pingOnly("Generic by SNMP"),
    device("HP Comware HH3C by SNMP"),
    device("HP Enterprise Switch by SNMP"),
    pingOnly("HP iLO by SNMP"),
    {.name = "Huawei OceanStor 5300 V5 by SNMP", .thresholds = kOceanStor5300},
    {.name = "Huawei OceanStor Dorado by SNMP", .thresholds = kOceanStorDorado},
    device("Huawei VRP by SNMP"),
    pingOnly("IBM IMM by SNMP"),
    pingOnly("ICMP Ping"),
    {.name = "Intel_Qlogic Infiniband by SNMP", .thresholds = kPing, .interfaceFilter = kIfName},
    {.name = "Juniper MX by SNMP",
     .thresholds = kJuniperMX,
     .interfaceFilter = "{$JUNIPER.MX.NET.IF.IFNAME.MATCHES}"},
    device("Juniper by SNMP"),
    deviceWithDisks("Linux by SNMP"),
    {.name = "Linux by Zabbix agent",
     .thresholds = kAgent,
     .interfaceFilter = kIfName,
     .fsFilter = kFsName,
     .fsNames = FsNames::Path},
    // 7.0's template reads the disk macros in its triggers but defines none.
    {.name = "Mellanox by SNMP",
     .thresholds = kDevice,
     .interfaceFilter = kIfName,
     .fsFilter = kFsName,
     .fsNames = FsNames::Description},
    device("Mikrotik by SNMP"),
    {.name = "NetApp FAS3220 by SNMP", .thresholds = kCpuPing},
    device("Netgear Fastpath by SNMP"),
    {.name = "Network Generic Device by SNMP", .thresholds = kPing, .interfaceFilter = kIfName},
    device("QTech QSW by SNMP"),
    {.name = "Stormshield SNS by SNMP", .thresholds = kStormshield},
    pingOnly("Supermicro Aten by SNMP"),
    device("TP-LINK by SNMP"),
    device("TrueNAS CORE by SNMP"),
    {.name = "Ubiquiti AirOS by SNMP", .thresholds = kMemoryPing, .interfaceFilter = kIfName},
    deviceWithDisks("Windows by SNMP"),
    {.name = "Windows by Zabbix agent",
     .thresholds = kAgent,
     .fsFilter = kFsName,
     .fsNames = FsNames::Path,
     .diskContext = DiskContext::LabelAndFsName},
    {.name = "ZYXEL ES3500-8PD by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL GS-4012F by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES-3528 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES3500-10 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES3500-24 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES3500-24S by SNMP", .thresholds = kCpuMemory},
    {.name = "ZYXEL MGS-3712 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MGS-3712F by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MGS3520-28x by SNMP", .thresholds = kCpuMemory},
    {.name = "ZYXEL XGS-4728F by SNMP", .thresholds = kCpu},
};

// Not a plain subset of k70, so a change to one table has to be weighed for the other by itself.
// Dell iDRAC has a row only here, TrueNAS goes by another name and has no interface filter,
// Mellanox has the disk macros, and the Windows agent's disk context is the file system's name
// alone.
constexpr TemplateMacros k60[] = {
    device("Alcatel Timetra TiMOS by SNMP"),
    deviceWithDisks("Arista by SNMP"),
    device("Brocade FC by SNMP"),
    device("Brocade_Foundry Stackable by SNMP"),
    {.name = "Cisco ASAv by SNMP",
     .thresholds = kCpuMemory,
     .interfaceFilter = "{$CISCO.LLD.FILTER.IF.NAME.MATCHES}"},
    device("Cisco IOS by SNMP"),
    device("Cisco Nexus 9000 Series by SNMP"),
    {.name = "Cisco UCS Manager by SNMP", .interfaceFilter = "{$NET.IFNAME.MATCHES}"},
    pingOnly("Cisco UCS by SNMP"),
    device("D-Link DES 7200 by SNMP"),
    device("D-Link DES_DGS Switch by SNMP"),
    device("Dell Force S-Series by SNMP"),
    pingOnly("Dell iDRAC by SNMP"),
    device("Extreme EXOS by SNMP"),
    {.name = "F5 Big-IP by SNMP", .thresholds = kBigIP},
    pingOnly("Generic by SNMP"),
    device("HP Comware HH3C by SNMP"),
    device("HP Enterprise Switch by SNMP"),
    pingOnly("HP iLO by SNMP"),
    {.name = "Huawei OceanStor 5300 V5 by SNMP", .thresholds = kOceanStor5300},
    device("Huawei VRP by SNMP"),
    pingOnly("IBM IMM by SNMP"),
    pingOnly("ICMP Ping"),
    {.name = "Intel_Qlogic Infiniband by SNMP", .thresholds = kPing, .interfaceFilter = kIfName},
    device("Juniper by SNMP"),
    deviceWithDisks("Linux by SNMP"),
    {.name = "Linux by Zabbix agent",
     .thresholds = kAgent,
     .interfaceFilter = kIfName,
     .fsFilter = kFsName,
     .fsNames = FsNames::Path},
    deviceWithDisks("Mellanox by SNMP"),
    device("Mikrotik by SNMP"),
    {.name = "NetApp FAS3220 by SNMP", .thresholds = kCpuPing},
    device("Netgear Fastpath by SNMP"),
    {.name = "Network Generic Device by SNMP", .thresholds = kPing, .interfaceFilter = kIfName},
    device("QTech QSW by SNMP"),
    pingOnly("Supermicro Aten by SNMP"),
    device("TP-LINK by SNMP"),
    {.name = "TrueNAS by SNMP", .thresholds = kDevice},
    device("Ubiquiti AirOS by SNMP"),
    deviceWithDisks("Windows by SNMP"),
    {.name = "Windows by Zabbix agent",
     .thresholds = kAgent,
     .fsFilter = kFsName,
     .fsNames = FsNames::Path},
    {.name = "ZYXEL ES3500-8PD by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL GS-4012F by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES-3528 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES3500-10 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES3500-24 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MES3500-24S by SNMP", .thresholds = kCpuMemory},
    {.name = "ZYXEL MGS-3712 by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MGS-3712F by SNMP", .thresholds = kCpu},
    {.name = "ZYXEL MGS3520-28x by SNMP", .thresholds = kCpuMemory},
    {.name = "ZYXEL XGS-4728F by SNMP", .thresholds = kCpu},
};

// The strict comparison refuses a repeated name as well as a misplaced one. Bytes decide, so
// capitals go before small letters: "Cisco UCS Manager by SNMP" precedes "Cisco UCS by SNMP", as
// 'M' is 0x4D and 'b' is 0x62.
constexpr bool inNameOrder(std::span<const TemplateMacros> rows) {
  // Starts at 1 because each row is compared with the one before it; a table of no rows or one row
  // passes.
  for (size_t i = 1; i < rows.size(); ++i) {
    if (!(rows[i - 1].name < rows[i].name)) return false;
  }
  return true;
}
// A new row in the wrong place stops the build, which upholds the order that templateMacroTable
// promises its callers.
static_assert(inNameOrder(k70) && inNameOrder(k60), "the rows go in name order, each once");

// Each version's rows, in Version's order.
constexpr std::array<std::span<const TemplateMacros>, kVersionCount> kTables = {
    std::span<const TemplateMacros>(k70), std::span<const TemplateMacros>(k60)};

}  // namespace

// Returns a view of the constant table, with no rows copied. The enum's value is the index,
// unchecked: V70 is 0 and gives k70, V60 is 1 and gives k60.
std::span<const TemplateMacros> templateMacroTable(Version v) {
  return kTables[index(v)];
}

const TemplateMacros* templateMacros(std::string_view name, Version v) {
  // Reads the rows one by one, because the table is ordered by bytes while the match ignores ASCII
  // case, so a binary search could miss: "linux BY zabbix AGENT" has to find "Linux by Zabbix
  // agent".
  for (const auto& row : kTables[index(v)]) {
    if (base::asciiEqualFold(row.name, name)) return &row;
  }
  // Null is an ordinary result that callers must test for, and it depends on the version: "TrueNAS
  // CORE by SNMP" has a row in V70 and none in V60.
  return nullptr;
}

std::string_view thresholdText(Threshold t) {
  // Without a default case, a compiler that checks switches over enums can point out a Threshold
  // added without a text.
  switch (t) {
    case CpuLoad:
      return "CPU load";
    case MemoryUsed:
      return "memory used";
    case ResponseTime:
      return "response time";
    case PercentLoss:
      return "packet loss";
    case DiskUsed:
      return "disk used";
  }
  // Reached only for a value that is no enumerator.
  return "";
}

}  // namespace zabbix
