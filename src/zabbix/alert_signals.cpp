/*
 * Holds the fixed knowledge that alert translation rests on: one table describes each signal and
 * its stock triggers, another says which signals each stock template watches. Signals travel as
 * bit masks, bit number equal to the enum value, so a caller can OR the masks of a host's
 * templates and test one bit. letters() does the lookup for both public template functions, which
 * differ in whether a template with its own threshold macro counts. The last functions map Orion's
 * severity numbers to words and to Zabbix's scale.
 */
#include "zabbix/alert_signals.hpp"

#include <algorithm>
#include <array>

namespace zabbix {

namespace {

// The initialisers follow the member order of SignalRow, so a new member must be added to every
// row at the same place. A signal whose two macros are equal has one threshold whatever the
// alert's severity; volume space is the row where they differ. The scale turns an Orion value into
// the macro's unit: a response time of 500 ms times 0.001 is 0.5 s. The last two rows have no
// trigger names and give a reason instead, which readAlert() reports as it stands.
constexpr SignalRow kSignals[] = {
    {Signal::NodeDown,
     "node down",
     "icmpping",
     "scope=availability",
     {"Unavailable by ICMP ping"},
     4,
     "",
     "",
     1,
     ""},
    {Signal::InterfaceDown,
     "interface down",
     "net.if.status",
     "scope=availability",
     {"Link down"},
     3,
     "",
     "",
     1,
     ""},
    {Signal::VolumeSpace,
     "volume space",
     "vfs.fs.*pused",
     "scope=capacity",
     {"Space is critically low", "space is critically low", "Space is low", "space is low"},
     2,
     "{$VFS.FS.PUSED.MAX.CRIT}",
     "{$VFS.FS.PUSED.MAX.WARN}",
     1,
     ""},
    {Signal::Cpu,
     "CPU",
     "system.cpu.util",
     "scope=performance",
     {"High CPU utilization"},
     2,
     "{$CPU.UTIL.CRIT}",
     "{$CPU.UTIL.CRIT}",
     1,
     ""},
    {Signal::Memory,
     "memory",
     "vm.memory.util",
     "scope=performance",
     {"High memory utilization"},
     3,
     "{$MEMORY.UTIL.MAX}",
     "{$MEMORY.UTIL.MAX}",
     1,
     ""},
    {Signal::ResponseTime,
     "response time",
     "icmppingsec",
     "scope=performance",
     {"High ICMP ping response time"},
     2,
     "{$ICMP_RESPONSE_TIME_WARN}",
     "{$ICMP_RESPONSE_TIME_WARN}",
     0.001,
     ""},
    {Signal::PacketLoss,
     "packet loss",
     "icmppingloss",
     "scope=performance",
     {"High ICMP ping loss"},
     2,
     "{$ICMP_LOSS_WARN}",
     "{$ICMP_LOSS_WARN}",
     1,
     ""},
    {Signal::NodeRebooted,
     "node rebooted",
     "system.*uptime",
     "scope=notice",
     {"has been restarted"},
     1,
     "",
     "",
     1,
     ""},
    {Signal::InterfaceUtilization,
     "interface utilization",
     "net.if.in, net.if.out",
     "scope=performance",
     {"High bandwidth usage"},
     2,
     "{$IF.UTIL.MAX}",
     "{$IF.UTIL.MAX}",
     1,
     ""},
    {Signal::ComponentDown,
     "component down",
     "",
     "",
     {},
     0,
     "",
     "",
     1,
     "an application component (SAM) has no stock Zabbix trigger: build it as an item and a "
     "trigger of its own (web scenario, net.tcp.service, agent check)"},
    {Signal::PollerValue,
     "custom poller value",
     "",
     "",
     {},
     0,
     "",
     "",
     1,
     "a custom poller's value has no stock trigger: give the poller's template a trigger of its "
     "own"},
};

// The signals of the stock templates tarnwick links, one letter each: D node
// down, I interface down, V volume space, C CPU, M memory, R response time,
// L packet loss, B node rebooted, U interface utilization; in lower case when
// the template's trigger reads a threshold macro of its own rather than the
// signal's ({$JUNIPER.MX.ICMP_LOSS_WARN}, {$VFS.FS.FREE.MIN.CRIT}); "-": not
// in that version. Read from the stock trigger and macro lists by item key
// and tag (the tests check it against them); in name order.
struct TemplateRow {
  // The letters of one template for 7.0 and for 6.0. An empty string is a template that exists but
  // watches none of the signals; "-" matches no letter either, so both give a mask of 0.
  std::string_view name, v70, v60;
};
// The rows must stay in byte order of the name, because letters() searches them by halves and a
// row out of place may not be found. Byte order puts capitals before small letters: "APC UPS by
// SNMP" comes before "Alcatel Timetra TiMOS by SNMP", since 'P' is less than 'l'. A name must also
// match the template's exactly, case included.
constexpr TemplateRow kTemplates[] = {
    {"APC UPS by SNMP", "B", "B"},
    {"Alcatel Timetra TiMOS by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Arista by SNMP", "DIVCMRLBU", "DIVCMRLBU"},
    {"Aruba CX 8300s by SNMP", "DIRLBU", "-"},
    {"Brocade FC by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Brocade_Foundry Stackable by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Check Point Next Generation Firewall by SNMP", "DIvCMRLBu", "-"},
    {"Ciena 3906 by SNMP", "DIRLBU", "-"},
    {"Cisco ASAv by SNMP", "", ""},
    {"Cisco IOS by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Cisco Nexus 9000 Series by SNMP", "DICMRLB", "DICMRLB"},
    {"Cisco UCS Manager by SNMP", "B", "B"},
    {"Cisco UCS by SNMP", "DRLB", "DRLB"},
    {"D-Link DES 7200 by SNMP", "DICMRLBU", "DICMRLBU"},
    {"D-Link DES_DGS Switch by SNMP", "DICMRLBU", "DICMRLBU"},
    {"DELL PowerEdge R660 by SNMP", "B", "-"},
    {"DELL PowerEdge R720 by SNMP", "B", "B"},
    {"DELL PowerEdge R740 by SNMP", "B", "B"},
    {"DELL PowerEdge R750 by SNMP", "B", "-"},
    {"DELL PowerEdge R820 by SNMP", "B", "B"},
    {"DELL PowerEdge R840 by SNMP", "B", "B"},
    {"Dell Force S-Series by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Dell iDRAC by SNMP", "B", "DRLB"},
    {"Extreme EXOS by SNMP", "DICMRLBU", "DICMRLBU"},
    {"F5 Big-IP by SNMP", "", ""},
    {"FortiGate by SNMP", "DICMRLBU", "-"},
    {"Generic by SNMP", "DRLB", "DRLB"},
    {"HP Comware HH3C by SNMP", "DICMRLBU", "DICMRLBU"},
    {"HP Enterprise Switch by SNMP", "DICMRLBU", "DICMRLBU"},
    {"HP iLO by SNMP", "DRLB", "DRLB"},
    {"HPE ProLiant BL460 by SNMP", "B", "B"},
    {"HPE ProLiant BL920 by SNMP", "B", "B"},
    {"HPE ProLiant DL360 by SNMP", "B", "B"},
    {"HPE ProLiant DL380 by SNMP", "B", "B"},
    {"Huawei OceanStor 5300 V5 by SNMP", "DRLB", "DRLB"},
    {"Huawei OceanStor Dorado by SNMP", "DRLB", "-"},
    {"Huawei VRP by SNMP", "DICMRLBU", "DICMRLBU"},
    {"IBM IMM by SNMP", "DRLB", "DRLB"},
    {"ICMP Ping", "DRL", "DRL"},
    {"Intel_Qlogic Infiniband by SNMP", "DIRLBU", "DIRLBU"},
    {"Juniper MX by SNMP", "DrlB", "-"},
    {"Juniper by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Linux by SNMP", "DIVCMRLBU", "DIVCMRLBU"},
    {"Linux by Zabbix agent", "VCBU", "VCBU"},
    {"Mellanox by SNMP", "DIvCMRLBu", "DIVCMRLBU"},
    {"Mikrotik by SNMP", "DIVCMRLBU", "DIVCMRLBU"},
    {"Morningstar ProStar MPPT by SNMP", "B", "B"},
    {"Morningstar ProStar PWM by SNMP", "B", "B"},
    {"Morningstar SunSaver MPPT by SNMP", "B", "B"},
    {"Morningstar SureSine by SNMP", "B", "B"},
    {"Morningstar TriStar MPPT 600V by SNMP", "B", "B"},
    {"Morningstar TriStar MPPT by SNMP", "B", "B"},
    {"Morningstar TriStar PWM by SNMP", "B", "B"},
    {"NetApp FAS3220 by SNMP", "DRLB", "DRLB"},
    {"Netgear Fastpath by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Network Generic Device by SNMP", "DIRLBU", "DIRLBU"},
    {"OPNsense by SNMP", "I", "I"},
    {"PFSense by SNMP", "I", "I"},
    {"QTech QSW by SNMP", "DICMRLBU", "DICMRLBU"},
    {"Squid by SNMP", "", ""},
    {"Stormshield SNS by SNMP", "Drl", "-"},
    {"Supermicro Aten by SNMP", "DRLB", "DRLB"},
    {"TP-LINK by SNMP", "DICMRLBU", "DICMRLBU"},
    {"TrueNAS CORE by SNMP", "DICMRLBU", "-"},
    {"TrueNAS by SNMP", "-", "DICMRLB"},
    {"Ubiquiti AirOS by SNMP", "DIMRLBU", "DICMRLBU"},
    {"Windows by SNMP", "DIVCMRLBU", "DIVCMRLBU"},
    {"Windows by Zabbix agent", "IVCMBU", "IVCMBU"},
    {"ZYXEL AAM1212-51 IES-612 by SNMP", "B", "B"},
    {"ZYXEL ES3500-8PD by SNMP", "B", "B"},
    {"ZYXEL GS-4012F by SNMP", "B", "B"},
    {"ZYXEL IES-500x by SNMP", "B", "B"},
    {"ZYXEL IES-6000 by SNMP", "B", "B"},
    {"ZYXEL IES1248-51 by SNMP", "B", "B"},
    {"ZYXEL MES-3528 by SNMP", "B", "B"},
    {"ZYXEL MES3500-10 by SNMP", "B", "B"},
    {"ZYXEL MES3500-24 by SNMP", "B", "B"},
    {"ZYXEL MES3500-24S by SNMP", "B", "B"},
    {"ZYXEL MGS-3712 by SNMP", "B", "B"},
    {"ZYXEL MGS-3712F by SNMP", "B", "B"},
    {"ZYXEL MGS3520-28x by SNMP", "B", "B"},
    {"ZYXEL XGS-4728F by SNMP", "B", "B"},
};

// Upper case alone is listed; letters() raises a small letter before it looks here. A letter used
// in kTemplates but absent from this list would add no bit and raise no error.
constexpr std::pair<char, Signal> kLetters[] = {
    {'D', Signal::NodeDown},   {'I', Signal::InterfaceDown}, {'V', Signal::VolumeSpace},
    {'C', Signal::Cpu},        {'M', Signal::Memory},        {'R', Signal::ResponseTime},
    {'L', Signal::PacketLoss}, {'B', Signal::NodeRebooted},  {'U', Signal::InterfaceUtilization},
};

}  // namespace

std::span<const SignalRow> signalTable() {
  return kSignals;
}

// Gives a row for any value, so callers need no null check. Signal::None, and a value without a
// row, get a row of empty texts: no trigger names, no macros, and an empty notTranslated.
const SignalRow& signalRow(Signal s) {
  for (const auto& row : kSignals) {
    if (row.signal == s) return row;
  }
  // Static storage lets the function return a reference to it after it ends.
  static constexpr SignalRow kNone{Signal::None, "", "", "", {}, 0, "", "", 1, ""};
  return kNone;
}

namespace {

// Looks the name up and turns its letters into a mask. "Juniper MX by SNMP" has "DrlB" in 7.0: D
// is bit 1, R bit 6, L bit 7 and B bit 8, so the mask is 2 + 64 + 128 + 256 = 450. With macroOnly
// the small r and l are left out and 2 + 256 = 258 remains.
uint32_t letters(std::string_view name, Version v, bool macroOnly) {
  auto it = std::lower_bound(std::begin(kTemplates), std::end(kTemplates), name,
                             [](const TemplateRow& r, std::string_view n) { return r.name < n; });
  // lower_bound gives the first name not less than the one asked for, so an unknown template lands
  // on its neighbour or on the end; both must be turned away here.
  if (it == std::end(kTemplates) || it->name != name) return 0;
  uint32_t out = 0;
  for (char c : v == Version::V70 ? it->v70 : it->v60) {
    const bool own = c >= 'a' && c <= 'z';
    // A small letter says that the trigger exists but reads the template's own macro, so setting
    // the signal's macro on the host would not move its threshold.
    if (own && macroOnly) continue;
    const char upper = own ? char(c - 'a' + 'A') : c;
    for (const auto& [letter, signal] : kLetters) {
      // The shift uses the enum's value, so reordering Signal changes the masks; callers must
      // build their bit in the same way.
      if (letter == upper) out |= 1u << unsigned(signal);
    }
  }
  return out;
}

}  // namespace

uint32_t templateSignals(std::string_view name, Version v) {
  return letters(name, v, false);
}

// The result is a subset of templateSignals() for the same name and version. A signal without any
// threshold macro, such as node down, is in both, because its letter is a capital.
uint32_t templateMacroSignals(std::string_view name, Version v) {
  return letters(name, v, true);
}

std::string_view orionSeverityName(int64_t severity) {
  switch (severity) {
    case 0:
      return "Informational";
    case 1:
      return "Warning";
    case 2:
      return "Critical";
    case 3:
      return "Serious";
    case 4:
      return "Notice";
    default:
      return "unknown";
  }
}

// Orion's numbers are not in order of weight: 2 (Critical) becomes 4 while 3 (Serious) becomes 3.
// Informational, Notice and any number not known here become 1, the lowest result, so numbers of
// this scale can be compared with std::min and Orion's cannot.
int zabbixSeverity(int64_t severity) {
  switch (severity) {
    case 1:
      return 2;
    case 2:
      return 4;
    case 3:
      return 3;
    default:
      return 1;
  }
}

// Decides which macro and which volume triggers an alert uses, and which of two alerts wins a
// macro. It takes Orion's number, not the result of zabbixSeverity().
bool criticalSeverity(int64_t severity) {
  return severity == 2 || severity == 3;
}

}  // namespace zabbix
