// The table of the stock templates' threshold and filter macros, against the
// macro lists read from real Zabbix 6.0.14 and 7.0.22 servers (skipped when
// ../shared/zabbix is absent): every macro tarnwick may set on a host exists
// on its template in that version, and no template the mapping links has one
// of the common threshold or filter macros that the table leaves out unsaid.
#include "zabbix/template_macros.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "plan_fixture.hpp"
#include "zabbix/families.hpp"

namespace {

using namespace zabbix;

// template -> its macros without context ("{$TEMP_CRIT:"CPU"}" as
// "{$TEMP_CRIT}"), from template-macros-*.tsv.
std::map<std::string, std::set<std::string>> stockMacros(const std::string& file) {
  std::map<std::string, std::set<std::string>> out;
  for (const auto& row : zabbix_test::tsvRows(file)) {
    if (row.size() < 3) continue;
    std::string macro = row[1];
    if (size_t colon = macro.find(':'); colon != std::string::npos)
      macro = macro.substr(0, colon) + "}";
    out[row[0]].insert(macro);
  }
  return out;
}

struct VersionFiles {
  Version v;
  std::string macros, templates;
};
const VersionFiles kFiles[] = {
    {Version::V70, "template-macros-7.0.22.tsv", "templates-7.0.22.tsv"},
    {Version::V60, "template-macros-6.0.14.tsv", "templates-6.0.14.tsv"}};

TEST(ZabbixTemplateMacros, EveryMacroSetExistsOnItsTemplateInThatVersion) {
  if (zabbix_test::zabbixDataDir().empty()) GTEST_SKIP() << "no ../shared/zabbix";
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.macros);
    const auto macros = stockMacros(f.macros);
    const auto stock = zabbix_test::stockTemplates(f.templates);
    ASSERT_GT(macros.size(), 100u);
    for (const TemplateMacros& row : templateMacroTable(f.v)) {
      SCOPED_TRACE(std::string(row.name));
      EXPECT_TRUE(stock.hosts.contains(std::string(row.name)));
      ASSERT_TRUE(macros.contains(std::string(row.name)));
      const auto& own = macros.at(std::string(row.name));
      for (const ThresholdMacro& m : row.thresholds) {
        EXPECT_TRUE(own.contains(std::string(m.macro))) << m.macro;
        // Response times in seconds, everything else in percent.
        EXPECT_EQ(m.unit == MacroUnit::Seconds, m.threshold == Threshold::ResponseTime) << m.macro;
        // The level follows the macro's name.
        const std::string_view name = m.macro;
        if (name.find("WARN") != std::string_view::npos)
          EXPECT_EQ(m.level, Level::Warning) << m.macro;
        else
          EXPECT_EQ(m.level, Level::Critical) << m.macro;
        if (m.threshold == Threshold::DiskUsed) EXPECT_NE(row.fsNames, FsNames::None);
      }
      if (!row.interfaceFilter.empty())
        EXPECT_TRUE(own.contains(std::string(row.interfaceFilter))) << row.interfaceFilter;
      if (!row.fsFilter.empty()) {
        EXPECT_TRUE(own.contains(std::string(row.fsFilter))) << row.fsFilter;
        EXPECT_NE(row.fsNames, FsNames::None);
      }
      EXPECT_EQ(templateMacros(row.name, f.v), &row);
    }
  }
}

// The common macros (the ones most stock templates share) on every template
// the mapping can link are in the table, or left out on purpose here.
TEST(ZabbixTemplateMacros, NoTemplateTheMappingLinksHasACommonMacroLeftOutUnsaid) {
  if (zabbix_test::zabbixDataDir().empty()) GTEST_SKIP() << "no ../shared/zabbix";
  const std::string common[] = {"{$CPU.UTIL.CRIT}",           "{$MEMORY.UTIL.MAX}",
                                "{$ICMP_RESPONSE_TIME_WARN}", "{$ICMP_LOSS_WARN}",
                                "{$VFS.FS.PUSED.MAX.WARN}",   "{$VFS.FS.PUSED.MAX.CRIT}",
                                "{$NET.IF.IFNAME.MATCHES}",   "{$VFS.FS.FSNAME.MATCHES}"};
  // Template and macro left out, and why.
  const std::set<std::pair<std::string, std::string>> leftOut = {
      // MikroTik's disk macros take the storage's SNMP index as context.
      {"Mikrotik by SNMP", "{$VFS.FS.PUSED.MAX.WARN}"},
      {"Mikrotik by SNMP", "{$VFS.FS.PUSED.MAX.CRIT}"},
      // The Windows agent names interfaces its own way, not by ifName.
      {"Windows by Zabbix agent", "{$NET.IF.IFNAME.MATCHES}"},
      // 7.0's Ubiquiti template defines it, but no trigger reads it.
      {"Ubiquiti AirOS by SNMP", "{$CPU.UTIL.CRIT}"},
      {"ZYXEL ES3500-8PD by SNMP", "{$MEMORY.UTIL.MAX}"},
      {"ZYXEL MES3500-10 by SNMP", "{$MEMORY.UTIL.MAX}"},
      {"ZYXEL MES3500-24 by SNMP", "{$MEMORY.UTIL.MAX}"},
      {"ZYXEL XGS-4728F by SNMP", "{$MEMORY.UTIL.MAX}"},
  };
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.macros);
    const auto macros = stockMacros(f.macros);
    for (const std::string& name : templateNames(f.v)) {
      if (!macros.contains(name)) continue;
      const TemplateMacros* row = templateMacros(name, f.v);
      for (const std::string& m : common) {
        if (!macros.at(name).contains(m) || leftOut.contains({name, m})) continue;
        EXPECT_NE(row, nullptr) << name << " has " << m;
        if (row == nullptr) continue;
        bool carried = m == row->interfaceFilter || m == row->fsFilter;
        for (const auto& t : row->thresholds) carried = carried || t.macro == m;
        EXPECT_TRUE(carried) << name << " has " << m;
      }
    }
  }
}

TEST(ZabbixTemplateMacros, LookupIgnoresAsciiCaseAndKnowsEachVersion) {
  ASSERT_NE(templateMacros("cisco ios by snmp", Version::V70), nullptr);
  EXPECT_EQ(templateMacros("cisco ios by snmp", Version::V70)->name, "Cisco IOS by SNMP");
  EXPECT_NE(templateMacros("Juniper MX by SNMP", Version::V70), nullptr);
  EXPECT_EQ(templateMacros("Juniper MX by SNMP", Version::V60), nullptr);
  EXPECT_EQ(templateMacros("TrueNAS CORE by SNMP", Version::V60), nullptr);
  EXPECT_NE(templateMacros("TrueNAS by SNMP", Version::V60), nullptr);
  EXPECT_EQ(templateMacros("Orion poller x", Version::V70), nullptr);
  // 7.0's Windows agent template names a disk macro's context by label and drive.
  EXPECT_EQ(templateMacros("Windows by Zabbix agent", Version::V70)->diskContext,
            DiskContext::LabelAndFsName);
  EXPECT_EQ(templateMacros("Windows by Zabbix agent", Version::V60)->diskContext,
            DiskContext::FsName);
}

}  // namespace
