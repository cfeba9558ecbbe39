// Orion's per-node thresholds and monitored interfaces and volumes as host
// macros: the regular expressions of the discovery filters, the Windows
// caption, the units, the macro contexts, and which macro each template and
// level gets, or the note of why none does.
#include "zabbix/host_macros.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace zabbix;

// Each name is compared with its exact escaped text, and most names are then also run through
// std::regex. The text check is needed on its own: an unescaped dot in "Po1.100" would still pass
// the three match checks, since a raw dot matches a dot.
TEST(ZabbixHostMacros, RegexLiteralsEscapeEveryMetaCharacterAndNoBrace) {
  struct Case {
    std::string name, regex;
  } cases[] = {
      {"GigabitEthernet1/0/1", "GigabitEthernet1/0/1"},
      {"Po1.100", "Po1\\.100"},
      {"a|b", "a\\|b"},
      {"^x$", "\\^x\\$"},
      {"(x)[y]", "\\(x\\)\\[y\\]"},
      {"a*b+c?", "a\\*b\\+c\\?"},
      {"C:\\", "C:\\\\"},
      {"{$SNMP_COMMUNITY}", "\\x7B\\$SNMP_COMMUNITY\\}"},
      {"{#IFNAME}", "\\x7B#IFNAME\\}"},
      {"tab\there", "tab\\x09here"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"Ünïcode ✓", "Ünïcode ✓"},
      {"space and - _ / # : ,", "space and - _ / # : ,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string r = regexLiteral(c.name);
    EXPECT_EQ(r, c.regex);
    // A '{' left in the expression could begin a macro reference such as {$SNMP_COMMUNITY}, so it
    // is written as the hex escape \x7B, which a regular expression reads as the same character. A
    // closing brace begins nothing and takes a plain backslash.
    EXPECT_EQ(r.find('{'), std::string::npos);
    // The expression matches the name and nothing longer or shorter.
    if (c.name.find_first_of(std::string("\0\t\x7f", 3)) == std::string::npos &&
        c.name.find("Ü") == std::string::npos) {
      // The group and anchors repeat the form exactNames returns. Names holding NUL, tab, DEL or
      // "Ü" skip this step and rest on the text comparison above.
      const std::regex re("^(" + r + ")$", std::regex::ECMAScript);
      EXPECT_TRUE(std::regex_match(c.name, re));
      EXPECT_FALSE(std::regex_match(c.name + "x", re));
      EXPECT_FALSE(std::regex_match("x" + c.name, re));
    }
  }
  // The group makes both anchors hold for every name. Without it, ^eth0|eth1$ would mean "starts
  // with eth0 or ends with eth1" and would also find "eth01". A single name keeps the group, so
  // the form does not depend on the count.
  EXPECT_EQ(exactNames({"eth0", "eth1"}), "^(eth0|eth1)$");
  EXPECT_EQ(exactNames({"eth0"}), "^(eth0)$");
}

TEST(ZabbixHostMacros, WindowsCaptionsNameTheirDriveAndLabel) {
  struct Case {
    std::string caption, drive, label;
  } cases[] = {
      {"C:\\ Label:OS  Serial Number 1a2b3c4d", "C:", "OS"},
      {"D:\\ Label:Data Disk  Serial Number 5e6f7a8b", "D:", "Data Disk"},
      {"e:\\ Label:  Serial Number 0", "e:", ""},
      {"C:\\", "C:", ""},
      {"C:", "C:", ""},
      {"C:\\Windows", "", ""},
      {"/var", "", ""},
      {"Physical Memory", "", ""},
      {"CC:\\ Label:x", "", ""},
      {"1:\\ Label:x", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(windowsDrive(c.caption), c.drive);
    EXPECT_EQ(windowsLabel(c.caption), c.label);
  }
}

// Percent values pass through unchanged, while values for a Seconds macro come in milliseconds and
// are divided by 1,000: 250 gives "0.25" and 1 gives "0.001". The text has no trailing zeros, and
// even 1e21 is written out in digits instead of with an exponent.
TEST(ZabbixHostMacros, ValuesInTheMacrosUnits) {
  struct Case {
    double orion;
    MacroUnit unit;
    std::string value;
  } cases[] = {
      {90, MacroUnit::Percent, "90"},
      {97.5, MacroUnit::Percent, "97.5"},
      {0, MacroUnit::Percent, "0"},
      {250, MacroUnit::Seconds, "0.25"},
      {150, MacroUnit::Seconds, "0.15"},
      {1000, MacroUnit::Seconds, "1"},
      {1, MacroUnit::Seconds, "0.001"},
      {2500, MacroUnit::Seconds, "2.5"},
      {1e21, MacroUnit::Percent, "1000000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(macroValue(c.orion, c.unit), c.value) << c.orion;
}

TEST(ZabbixHostMacros, ContextsZabbixReadsBackAsWritten) {
  EXPECT_EQ(withContext("{$VFS.FS.PUSED.MAX.CRIT}", "C:"), "{$VFS.FS.PUSED.MAX.CRIT:\"C:\"}");
  EXPECT_EQ(withContext("{$VFS.FS.PUSED.MAX.WARN}", "OS(C:)"),
            "{$VFS.FS.PUSED.MAX.WARN:\"OS(C:)\"}");
  EXPECT_EQ(withContext("{$X}", "a \"b\""), "{$X:\"a \\\"b\\\"\"}");
  EXPECT_EQ(withContext("{$X}", "C:\\ Label:OS  Serial Number 1"),
            "{$X:\"C:\\ Label:OS  Serial Number 1\"}");
  // A backslash before the closing quote would escape it.
  EXPECT_EQ(withContext("{$X}", "C:\\"), std::nullopt);
  // An opening brace, a control character, a byte that is not UTF-8 and an empty text are each
  // refused, so callers need a path for a macro that cannot be written.
  EXPECT_EQ(withContext("{$X}", "a{b"), std::nullopt);
  EXPECT_EQ(withContext("{$X}", "a\tb"), std::nullopt);
  EXPECT_EQ(withContext("{$X}", "\xff"), std::nullopt);
  EXPECT_EQ(withContext("{$X}", ""), std::nullopt);
  // The wrapping adds 7 characters here, five before the text and two after it, so 248 + 7 = 255
  // is the longest macro accepted.
  EXPECT_EQ(withContext("{$X}", std::string(248, 'a')), "{$X:\"" + std::string(248, 'a') + "\"}");
  EXPECT_EQ(withContext("{$X}", std::string(249, 'a')), std::nullopt);  // 256 characters
}

// Hand-made facts of one node.
struct Facts {
  std::vector<estate::Threshold> thresholds;
  std::vector<estate::Volume> volumes;
  std::vector<estate::Interface> interfaces;
  std::vector<estate::Threshold> volumeThresholds;  // InstanceID: the volume's index in volumes

  // The result holds pointers into this object's vectors. The Facts must outlive the view, and its
  // vectors must not grow or shrink while the view is in use; a temporary Facts lasts just to the
  // end of the full expression that makes it.
  NodeFacts view() const {
    NodeFacts f;
    for (const auto& t : thresholds) f.thresholds.push_back(&t);
    // InstanceID is used here as a position in volumes, without a bounds check, so a test has to
    // set it below volumes.size(). In a whole estate, as in the plan test at the end, the same
    // field holds the volume's ID.
    for (const auto& t : volumeThresholds)
      f.volumeThresholds.emplace_back(&volumes[size_t(t.InstanceID)], &t);
    for (const auto& i : interfaces) f.interfaces.push_back(&i);
    for (const auto& v : volumes) f.volumes.push_back(&v);
    return f;
  }
};

// A level given as nullopt stays unset. InstanceID is not filled in, so tests that tie the
// threshold to a volume, node or interface set it afterwards.
estate::Threshold override(std::string name, std::optional<double> warning,
                           std::optional<double> critical, std::string entity = "Orion.Nodes") {
  estate::Threshold t;
  t.EntityType = std::move(entity);
  t.Name = std::move(name);
  // Type 1 is an override on the object itself. The plan test sets 0 for a general threshold,
  // which must give its host neither a macro nor a note.
  t.ThresholdType = 1;
  t.Warning = warning;
  t.Critical = critical;
  return t;
}

// The volume belongs to node 1 unless the test changes NodeID afterwards, and the same goes for
// iface below.
estate::Volume volume(int64_t id, std::string name) {
  estate::Volume v;
  v.ID = id;
  v.NodeID = 1;
  v.Name = std::move(name);
  return v;
}

estate::Interface iface(int64_t id, std::string name) {
  estate::Interface i;
  i.ID = id;
  i.NodeID = 1;
  i.IfName = std::move(name);
  return i;
}

// A macro made twice would collapse here to its last value without a trace, so tests that care
// about the number of macros check m.macros.size() as well.
std::map<std::string, std::string> byMacro(const HostMacrosMade& m) {
  std::map<std::string, std::string> out;
  for (const auto& x : m.macros) out[x.macro] = x.value;
  return out;
}

// Each note ends with a newline, the last one too, so a comparison with the whole text needs that
// final newline.
std::string notes(const HostMacrosMade& m) {
  std::string out;
  for (const auto& n : m.notCarried) out += n + "\n";
  return out;
}

// Each template and version gets the macros it has, each level in the macro
// of its name; a level or a threshold no linked template has a macro for is
// listed, never put into another macro.
TEST(ZabbixHostMacros, ThresholdsGoToTheLinkedTemplatesOwnMacros) {
  Facts f;
  // Followed through Cisco IOS on 7.0: CPU and memory have a macro for the critical level and get
  // 90 and 95.5, while the two ping macros take the warning level, 250 ms as "0.25" and 10. The
  // levels left over go to the notes. The second CpuLoad pair, 1 and 2, must not turn up in any
  // macro.
  f.thresholds = {override("Nodes.Stats.CpuLoad", 80, 90),
                  override("Nodes.Stats.PercentMemoryUsed", 85, 95.5),
                  override("Nodes.Stats.ResponseTime", 250, 800),
                  override("Nodes.Stats.PercentLoss", 10, 40),
                  override("Nodes.Stats.CpuLoad", 1, 2),  // given twice: the first counts
                  override("Interfaces.Stats.Errors", 5, 10)};
  struct Case {
    std::vector<std::string_view> templates;
    Version v;
    std::map<std::string, std::string> macros;
    // These are looked for one by one, so notes beyond them do not fail the case, and an empty
    // list does not mean that there are no notes.
    std::vector<std::string> listed;  // parts of the notes
  } cases[] = {
      {{"Cisco IOS by SNMP"},
       Version::V70,
       {{"{$CPU.UTIL.CRIT}", "90"},
        {"{$MEMORY.UTIL.MAX}", "95.5"},
        {"{$ICMP_RESPONSE_TIME_WARN}", "0.25"},
        {"{$ICMP_LOSS_WARN}", "10"}},
       {"\"Nodes.Stats.CpuLoad\" warning 80 % not carried",
        "\"Nodes.Stats.PercentMemoryUsed\" warning 85 % not carried",
        "\"Nodes.Stats.ResponseTime\" critical 800 ms not carried",
        "\"Nodes.Stats.PercentLoss\" critical 40 % not carried",
        "\"Interfaces.Stats.Errors\" not carried: no stock template has a macro for it"}},
      {{"Juniper MX by SNMP"},
       Version::V70,
       {{"{$JUNIPER.MX.CPU.UTIL.CRIT}", "90"},
        {"{$JUNIPER.MX.MEMORY.UTIL.MAX}", "95.5"},
        {"{$JUNIPER.MX.ICMP_RESPONSE_TIME_WARN}", "0.25"},
        {"{$JUNIPER.MX.ICMP_LOSS_WARN}", "10"}},
       {}},
      {{"Stormshield SNS by SNMP"},
       Version::V70,
       {{"{$SNS.CPU.UTIL.WARN}", "80"},
        {"{$SNS.CPU.UTIL.CRIT}", "90"},
        {"{$SNS.MEMORY.UTIL.MAX}", "95.5"},
        {"{$SNS.ICMP.RESPONSE.TIME.WARN}", "0.25"},
        {"{$SNS.ICMP.LOSS.WARN}", "10"}},
       {}},
      {{"F5 Big-IP by SNMP", "ICMP Ping"},
       Version::V60,
       {{"{$BIGIP.CPU.UTIL.WARN.MAX}", "80"},
        {"{$BIGIP.MEMORY.UTIL.WARN.MAX}", "85"},
        {"{$ICMP_RESPONSE_TIME_WARN}", "0.25"},
        {"{$ICMP_LOSS_WARN}", "10"}},
       {"\"Nodes.Stats.CpuLoad\" critical 90 % not carried"}},
      // A WMI node on ICMP Ping alone: the ping thresholds only.
      {{"ICMP Ping"},
       Version::V70,
       {{"{$ICMP_RESPONSE_TIME_WARN}", "0.25"}, {"{$ICMP_LOSS_WARN}", "10"}},
       {"\"Nodes.Stats.CpuLoad\" (warning 80 %, critical 90 %) not carried: no linked template "
        "has a macro for CPU load",
        "\"Nodes.Stats.PercentMemoryUsed\" (warning 85 %, critical 95.5 %) not carried"}},
      // A site's template tarnwick does not know: nothing set.
      {{"Site Switch"},
       Version::V70,
       {},
       {"\"Nodes.Stats.CpuLoad\" (warning 80 %, critical 90 %)"}},
      // 7.0's Ubiquiti template has no CPU trigger.
      {{"Ubiquiti AirOS by SNMP"},
       Version::V70,
       {{"{$MEMORY.UTIL.MAX}", "95.5"},
        {"{$ICMP_RESPONSE_TIME_WARN}", "0.25"},
        {"{$ICMP_LOSS_WARN}", "10"}},
       {"\"Nodes.Stats.CpuLoad\" (warning 80 %, critical 90 %) not carried"}},
      {{"Ubiquiti AirOS by SNMP"},
       Version::V60,
       {{"{$CPU.UTIL.CRIT}", "90"},
        {"{$MEMORY.UTIL.MAX}", "95.5"},
        {"{$ICMP_RESPONSE_TIME_WARN}", "0.25"},
        {"{$ICMP_LOSS_WARN}", "10"}},
       {}},
  };
  for (const auto& c : cases) {
    // The version is part of the trace because Ubiquiti AirOS appears twice, with different
    // results for 6.0 and 7.0.
    SCOPED_TRACE(std::string(c.templates.front()) + (c.v == Version::V70 ? " 7.0" : " 6.0"));
    const HostMacrosMade m = hostMacros(f.view(), c.templates, c.v);
    EXPECT_EQ(byMacro(m), c.macros);
    // These facts have no interfaces or volumes, so every macro made comes from a threshold. The
    // flag must then be true exactly when there is a macro, and false for the site's own template.
    EXPECT_EQ(m.thresholds, !c.macros.empty());
    for (const auto& part : c.listed) EXPECT_NE(notes(m).find(part), std::string::npos) << notes(m);
    // The interface threshold is noted in every case, whichever templates are linked, since it
    // depends on no template.
    EXPECT_NE(notes(m).find("\"Interfaces.Stats.Errors\" not carried"), std::string::npos);
  }
}

TEST(ZabbixHostMacros, AnOverrideWithoutALevelSetsOnlyTheOther) {
  Facts f;
  f.thresholds = {override("Nodes.Stats.CpuLoad", std::nullopt, 95),
                  override("Nodes.Stats.ResponseTime", std::nullopt, 900)};
  const HostMacrosMade m = hostMacros(f.view(), {"Cisco IOS by SNMP"}, Version::V70);
  // The absent warning level gives neither a macro nor a note; there was no value to carry.
  EXPECT_EQ(byMacro(m), (std::map<std::string, std::string>{{"{$CPU.UTIL.CRIT}", "95"}}));
  // When nothing of a threshold is carried, its levels stand in parentheses in one note. When one
  // level found a macro, as for CPU in the test above, the note names just the other level.
  EXPECT_EQ(notes(m),
            "threshold \"Nodes.Stats.ResponseTime\" (critical 900 ms) not carried: no linked "
            "template has a macro for response time\n");
}

// A volume's override becomes the disk macros with the file system's name as
// context, as each template names it.
TEST(ZabbixHostMacros, DiskThresholdsTakeTheFileSystemAsContext) {
  // The three volumes cover the naming cases: a drive with a label, a path without a drive, and a
  // drive with an empty label. The first becomes "C:", "OS(C:)" or the whole caption, depending on
  // template and version.
  Facts f;
  f.volumes = {volume(11, "C:\\ Label:OS  Serial Number 1a2b3c4d"), volume(12, "/var"),
               volume(13, "E:\\ Label:  Serial Number 99")};
  f.volumeThresholds = {
      override("Volumes.Stats.PercentDiskUsed", 80, 90, "Orion.Volumes"),
      override("Volumes.Stats.PercentDiskUsed", 70, 85, "Orion.Volumes"),
      override("Volumes.Stats.PercentDiskUsed", 60, 75, "Orion.Volumes"),
  };
  // The view reads InstanceID as a position, so override i belongs to volume i: 80 and 90 to C:,
  // 70 and 85 to /var, 60 and 75 to E:.
  for (size_t i = 0; i < 3; ++i) f.volumeThresholds[i].InstanceID = int64_t(i);
  struct Case {
    std::string_view tmpl;
    Version v;
    std::map<std::string, std::string> macros;
    // The number of volumes whose override ends up in the notes. Both levels of one volume share a
    // note, so it counts volumes, not macros.
    size_t listed;
  } cases[] = {
      {"Windows by Zabbix agent",
       Version::V60,
       {{"{$VFS.FS.PUSED.MAX.WARN:\"C:\"}", "80"},
        {"{$VFS.FS.PUSED.MAX.CRIT:\"C:\"}", "90"},
        {"{$VFS.FS.PUSED.MAX.WARN:\"/var\"}", "70"},
        {"{$VFS.FS.PUSED.MAX.CRIT:\"/var\"}", "85"},
        {"{$VFS.FS.PUSED.MAX.WARN:\"E:\"}", "60"},
        {"{$VFS.FS.PUSED.MAX.CRIT:\"E:\"}", "75"}},
       0},
      // 7.0's Windows agent template: label and drive; a volume without a
      // label, or no Windows volume, cannot be named.
      {"Windows by Zabbix agent",
       Version::V70,
       {{"{$VFS.FS.PUSED.MAX.WARN:\"OS(C:)\"}", "80"},
        {"{$VFS.FS.PUSED.MAX.CRIT:\"OS(C:)\"}", "90"}},
       2},
      // The SNMP storage description, as Orion's caption holds it.
      {"Windows by SNMP",
       Version::V70,
       {{"{$VFS.FS.PUSED.MAX.WARN:\"C:\\ Label:OS  Serial Number 1a2b3c4d\"}", "80"},
        {"{$VFS.FS.PUSED.MAX.CRIT:\"C:\\ Label:OS  Serial Number 1a2b3c4d\"}", "90"},
        {"{$VFS.FS.PUSED.MAX.WARN:\"/var\"}", "70"},
        {"{$VFS.FS.PUSED.MAX.CRIT:\"/var\"}", "85"},
        {"{$VFS.FS.PUSED.MAX.WARN:\"E:\\ Label:  Serial Number 99\"}", "60"},
        {"{$VFS.FS.PUSED.MAX.CRIT:\"E:\\ Label:  Serial Number 99\"}", "75"}},
       0},
      {"Cisco IOS by SNMP", Version::V70, {}, 3},
      // 7.0's Mellanox template defines no disk macro.
      {"Mellanox by SNMP", Version::V70, {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + (c.v == Version::V70 ? " 7.0" : " 6.0"));
    HostMacrosMade m = hostMacros(f.view(), {c.tmpl}, c.v);
    // The same volumes also produce the file system discovery filter, which has a test of its own;
    // it is removed here so that the map holds the disk thresholds alone.
    std::erase_if(m.macros,
                  [](const HostMacro& x) { return x.macro.find("PUSED") == std::string::npos; });
    EXPECT_EQ(byMacro(m), c.macros);
    size_t listed = 0;
    // The comparison adds 0 or 1, so notes about anything but disk use are not counted.
    for (const auto& n : m.notCarried) listed += n.find("PercentDiskUsed") != std::string::npos;
    EXPECT_EQ(listed, c.listed) << notes(m);
  }
}

// The interfaces and volumes Orion monitored, matched exactly; a node without
// any keeps the template's defaults.
TEST(ZabbixHostMacros, DiscoveryFiltersMatchWhatOrionMonitored) {
  Facts f;
  // "Gi1/0/1" is there twice, under two IDs, and must appear once in the filter. Names keep the
  // order in which they first occur.
  f.interfaces = {iface(1, "Gi1/0/1"), iface(2, "Po1.100"), iface(3, "Gi1/0/1")};
  // The first caption is where the templates differ: an agent template matches "C:" alone, the
  // SNMP one "C:\" with anything after it, so a new label or serial number does not end the match.
  // The other two names have no drive and are matched literally.
  f.volumes = {volume(11, "C:\\ Label:OS  Serial Number 1a2b3c4d"), volume(12, "/var/log"),
               volume(13, "Physical Memory")};
  struct Case {
    std::vector<std::string_view> templates;
    Version v;
    std::map<std::string, std::string> macros;
  } cases[] = {
      {{"Cisco IOS by SNMP"},
       Version::V70,
       {{"{$NET.IF.IFNAME.MATCHES}", "^(Gi1/0/1|Po1\\.100)$"}}},
      {{"Cisco ASAv by SNMP", "ICMP Ping"},
       Version::V60,
       {{"{$CISCO.LLD.FILTER.IF.NAME.MATCHES}", "^(Gi1/0/1|Po1\\.100)$"}}},
      {{"Juniper MX by SNMP"},
       Version::V70,
       {{"{$JUNIPER.MX.NET.IF.IFNAME.MATCHES}", "^(Gi1/0/1|Po1\\.100)$"}}},
      {{"Cisco UCS Manager by SNMP"},
       Version::V70,
       {{"{$NET.IFNAME.MATCHES}", "^(Gi1/0/1|Po1\\.100)$"}}},
      // The SNMP storage description of a Windows volume: the drive and
      // whatever label and serial number follow.
      {{"Windows by SNMP"},
       Version::V70,
       {{"{$NET.IF.IFNAME.MATCHES}", "^(Gi1/0/1|Po1\\.100)$"},
        {"{$VFS.FS.FSNAME.MATCHES}", "^(C:\\\\.*|/var/log|Physical Memory)$"}}},
      // The agent names the drive; its interface names are its own.
      {{"Windows by Zabbix agent"},
       Version::V70,
       {{"{$VFS.FS.FSNAME.MATCHES}", "^(C:|/var/log|Physical Memory)$"}}},
      {{"Linux by Zabbix agent"},
       Version::V60,
       {{"{$NET.IF.IFNAME.MATCHES}", "^(Gi1/0/1|Po1\\.100)$"},
        {"{$VFS.FS.FSNAME.MATCHES}", "^(C:|/var/log|Physical Memory)$"}}},
      {{"HPE ProLiant DL380 by SNMP", "ICMP Ping"}, Version::V70, {}},
      {{"PFSense by SNMP"}, Version::V70, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.templates.front()));
    const HostMacrosMade m = hostMacros(f.view(), c.templates, c.v);
    EXPECT_EQ(byMacro(m), c.macros);
    // A template without a filter macro, such as PFSense here, gives no macro and no note either,
    // unlike a threshold that finds no macro.
    EXPECT_TRUE(m.notCarried.empty()) << notes(m);
  }
  // Without interfaces or volumes in the estate: the defaults.
  EXPECT_TRUE(hostMacros(Facts{}.view(), {"Windows by SNMP"}, Version::V70).macros.empty());
}

TEST(ZabbixHostMacros, AFilterTooLongForAMacroKeepsTheDefaultAndIsListed) {
  // "^(" ")$" and n names of 9 characters with n-1 bars: 10n + 3 characters.
  auto facts = [](size_t n) {
    Facts f;
    for (size_t i = 0; i < n; ++i) {
      // Counting from 10000 keeps every number at five digits, which the length formula relies on,
      // and makes all names distinct, so none is dropped as a duplicate.
      std::string name = "port" + std::to_string(10000 + i);
      f.interfaces.push_back(iface(int64_t(i), name));
    }
    return f;
  };
  const Facts fits = facts(204);  // 2,043 characters
  const HostMacrosMade a = hostMacros(fits.view(), {"Cisco IOS by SNMP"}, Version::V70);
  ASSERT_EQ(a.macros.size(), 1u);
  EXPECT_EQ(a.macros[0].value.size(), 2043u);
  EXPECT_TRUE(a.interfaceFilter);
  const Facts over = facts(205);  // 2,053 characters
  const HostMacrosMade b = hostMacros(over.view(), {"Cisco IOS by SNMP"}, Version::V70);
  // The filter is all or nothing: it is not cut to the names that fit, as that would leave the
  // remaining interfaces undiscovered without a word.
  EXPECT_TRUE(b.macros.empty());
  EXPECT_FALSE(b.interfaceFilter);
  ASSERT_EQ(b.notCarried.size(), 1u);
  EXPECT_EQ(b.notCarried[0],
            "interface discovery filter {$NET.IF.IFNAME.MATCHES} of 205 names would be 2053 "
            "characters, more than the 2048 a macro value takes: Cisco IOS by SNMP's default "
            "kept");
  // Escapes count: "." is two characters; 2,048 characters still fit, 2,049 do not.
  Facts exact = facts(204);
  exact.interfaces[0].IfName = "port10000.abc";  // "\\.abc": 5 characters more
  const HostMacrosMade c = hostMacros(exact.view(), {"Cisco IOS by SNMP"}, Version::V70);
  ASSERT_EQ(c.macros.size(), 1u);
  EXPECT_EQ(c.macros[0].value.size(), 2048u);
  exact.interfaces[0].IfName = "port10000.abcd";
  EXPECT_TRUE(hostMacros(exact.view(), {"Cisco IOS by SNMP"}, Version::V70).macros.empty());
}

// One name that cannot be matched gives up the whole filter, although "Gi1/0/1" and "/" are good
// names. A filter made of the good ones would shut out the interface or volume with the bad name.
// Each kind is judged by itself and gets its own note with the object's ID.
TEST(ZabbixHostMacros, ANameThatCannotBeMatchedKeepsTheDefault) {
  Facts f;
  f.interfaces = {iface(1, "Gi1/0/1"), iface(2, "")};
  f.volumes = {volume(11, "/"), volume(12, "bad\xff")};
  const HostMacrosMade m = hostMacros(f.view(), {"Linux by SNMP"}, Version::V70);
  EXPECT_TRUE(m.macros.empty());
  EXPECT_EQ(notes(m),
            "interface 2 has no name: {$NET.IF.IFNAME.MATCHES} not set, Linux by SNMP discovers "
            "every interface\nvolume 12 has a name that is not UTF-8: {$VFS.FS.FSNAME.MATCHES} not "
            "set, Linux by SNMP discovers every file system\n");
}

TEST(ZabbixHostMacros, NoMacroValueOrDescriptionHoldsABrace) {
  Facts f;
  f.interfaces = {iface(1, "{$SNMP_COMMUNITY}"), iface(2, "{#IFNAME}")};
  f.volumes = {volume(11, "/{$X}")};
  f.volumeThresholds = {override("Volumes.Stats.PercentDiskUsed", 80, 90, "Orion.Volumes")};
  f.volumeThresholds[0].InstanceID = 0;
  const HostMacrosMade m = hostMacros(f.view(), {"Linux by SNMP"}, Version::V70);
  ASSERT_EQ(m.macros.size(), 2u);  // the filters; the disk macro's context would hold a '{'
  for (const auto& x : m.macros) {
    EXPECT_EQ(x.value.find('{'), std::string::npos) << x.value;
    EXPECT_EQ(x.description.find('{'), std::string::npos) << x.description;
  }
  // Traced for the second name: '{' becomes \x7B, "#IFNAME" needs no escape, and '}' becomes \}.
  EXPECT_EQ(byMacro(m).at("{$NET.IF.IFNAME.MATCHES}"),
            "^(\\x7B\\$SNMP_COMMUNITY\\}|\\x7B#IFNAME\\})$");
  // Both disk levels fail for the same reason, the brace in the context, and share this one note.
  // The volume's name still goes into the filter, where it can be escaped.
  EXPECT_EQ(m.notCarried.size(), 1u);
}

}  // namespace

namespace {

// The plan finds each node's interfaces, volumes and overrides wherever the
// document lists them; left-out nodes and the general thresholds get nothing.
TEST(ZabbixHostMacros, ThePlanGivesEachHostItsOwnFacts) {
  auto node = [](int64_t id, std::string caption, std::string ip) {
    estate::Node n;
    n.ID = id;
    n.Caption = std::move(caption);
    n.IPAddress = std::move(ip);
    n.ObjectSubType = "SNMP";
    n.SysObjectID = "1.3.6.1.4.1.8072.3.2.10";
    n.Status = 1;
    return n;
  };
  estate::Estate e;
  e.SchemaVersion = "1.0";
  // Node 3 has no address, which is why the plan leaves it out; its interface and its threshold
  // have to vanish with it.
  e.Nodes = std::vector<estate::Node>{node(1, "a", "10.0.0.1"), node(2, "b", "10.0.0.2"),
                                      node(3, "gone", "")};
  e.Interfaces = std::vector<estate::Interface>{iface(1, "eth1"), iface(2, "eth0"),
                                                iface(3, "eth2"), iface(4, "x")};
  // All interfaces start on node 1. Moving the first and third to node 2 leaves "eth0" between
  // them, so a node's interfaces are not next to each other in the list.
  auto& ifs = *e.Interfaces;
  ifs[0].NodeID = 2;
  ifs[2].NodeID = 2;
  ifs[3].NodeID = 3;
  e.Volumes = std::vector<estate::Volume>{volume(11, "/b"), volume(12, "/a")};
  (*e.Volumes)[0].NodeID = 2;
  estate::Monitoring m;
  auto disk = override("Volumes.Stats.PercentDiskUsed", 70, 80, "Orion.Volumes");
  // The volume's ID, not its position: the plan has to find volume 11 first and node 2 through it.
  disk.InstanceID = 11;
  auto cpu = override("Nodes.Stats.CpuLoad", 80, 90);
  cpu.InstanceID = 1;
  auto general = override("Nodes.Stats.CpuLoad", 50, 60);
  general.InstanceID = 2;
  general.ThresholdType = 0;
  auto ifUse = override("Interfaces.Stats.PercentUtilization", 70, 90, "Orion.NPM.Interfaces");
  ifUse.InstanceID = 3;
  auto gone = override("Nodes.Stats.CpuLoad", 1, 2);
  gone.InstanceID = 3;
  // Overrides of volumes, nodes and interfaces are mixed, in no order of node.
  m.Thresholds = std::vector<estate::Threshold>{disk, cpu, general, ifUse, gone};
  e.Monitoring = std::move(m);
  auto plan = makePlan(e, {Version::V70, {}});
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->hosts.size(), 2u);
  std::map<std::string, std::map<std::string, std::string>> got;
  // The plan's hosts are positions in its nodes, and a node that is left out still has its entry
  // in nodes.
  for (size_t k : plan->hosts) {
    for (const auto& x : plan->nodes[k].macros)
      got[std::string(plan->nodes[k].host)][x.macro] = x.value;
  }
  EXPECT_EQ(got["a"], (std::map<std::string, std::string>{{"{$CPU.UTIL.CRIT}", "90"},
                                                          {"{$NET.IF.IFNAME.MATCHES}", "^(eth0)$"},
                                                          {"{$VFS.FS.FSNAME.MATCHES}", "^(/a)$"}}));
  // The macros of "b" come from volume 11 and the two interfaces moved to it. The general CPU
  // threshold of 50 and 60 adds no {$CPU.UTIL.CRIT}.
  EXPECT_EQ(got["b"],
            (std::map<std::string, std::string>{{"{$NET.IF.IFNAME.MATCHES}", "^(eth1|eth2)$"},
                                                {"{$VFS.FS.FSNAME.MATCHES}", "^(/b)$"},
                                                {"{$VFS.FS.PUSED.MAX.WARN:\"/b\"}", "70"},
                                                {"{$VFS.FS.PUSED.MAX.CRIT:\"/b\"}", "80"}}));
  const HostPlan& b = plan->nodes[1];
  // A single note also shows that the general threshold is passed over silently and not listed as
  // something lost.
  ASSERT_EQ(b.notCarried.size(), 1u);
  EXPECT_EQ(
      b.notCarried[0],
      "threshold \"Interfaces.Stats.PercentUtilization\" of interface 3 not carried: no stock "
      "template has a macro for it");
  // "a" counts through its CPU override and "b" through its disk override.
  EXPECT_EQ(plan->macroCounts.thresholdHosts, 2u);
  EXPECT_EQ(plan->macroCounts.interfaceFilterHosts, 2u);
  EXPECT_EQ(plan->macroCounts.notCarriedHosts, 2u);  // a: its CPU warning level
  EXPECT_TRUE(plan->nodes[2].macros.empty());
}

}  // namespace
