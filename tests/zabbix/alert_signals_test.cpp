// The signal table against the stock trigger and macro lists of the real
// servers: every template tarnwick links watches in each version exactly the
// signals the table says (read by item key and tag), every such trigger's name
// holds one of the words an action looks for, its priority is never below the
// action's severity, and the template defines the threshold macro set on hosts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plan_fixture.hpp"
#include "zabbix/alert_signals.hpp"
#include "zabbix/families.hpp"

namespace {

using zabbix::Signal;

struct TriggerRow {
  std::string templateName, name, tags, keys;
  int priority = 0;
};

// The signals a stock trigger watches, by the item keys it reads and its tags.
std::set<Signal> signalsOf(const TriggerRow& t) {
  std::set<Signal> out;
  static const std::regex key(R"([a-z][a-z0-9._]*(\[[^\]]*\])?)");
  static const std::regex uptime(R"((^|\.)(hw|net)\.uptime$|^system\.uptime$)");
  auto has = [&](const char* s) { return t.tags.find(s) != std::string::npos; };
  for (std::sregex_iterator it(t.keys.begin(), t.keys.end(), key), end; it != end; ++it) {
    const std::string k = it->str();
    const std::string base = k.substr(0, k.find('['));
    if (base == "icmpping" && has("scope=availability")) out.insert(Signal::NodeDown);
    if (base == "icmppingsec") out.insert(Signal::ResponseTime);
    if (base == "icmppingloss") out.insert(Signal::PacketLoss);
    if (base == "net.if.status" && t.name.find("Link down") != std::string::npos)
      out.insert(Signal::InterfaceDown);
    if (base.starts_with("vfs.fs") && k.find("pused") != std::string::npos && has("scope=capacity"))
      out.insert(Signal::VolumeSpace);
    if (base == "system.cpu.util") out.insert(Signal::Cpu);
    if (base == "vm.memory.util") out.insert(Signal::Memory);
    if (std::regex_search(base, uptime) && has("scope=notice") &&
        t.name.find("restarted") != std::string::npos)
      out.insert(Signal::NodeRebooted);
    if ((base == "net.if.in" || base == "net.if.out") &&
        t.name.find("High bandwidth usage") != std::string::npos)
      out.insert(Signal::InterfaceUtilization);
  }
  return out;
}

struct Case {
  zabbix::Version version;
  const char* triggers;
  const char* macros;
};

TEST(AlertSignals, TheTemplateTableIsWhatTheStockTriggersWatch) {
  if (zabbix_test::zabbixDataDir().empty()) GTEST_SKIP() << "no stock lists";
  for (const Case& c :
       {Case{zabbix::Version::V70, "template-triggers-7.0.22.tsv", "template-macros-7.0.22.tsv"},
        Case{zabbix::Version::V60, "template-triggers-6.0.14.tsv", "template-macros-6.0.14.tsv"}}) {
    std::set<std::string> linked;
    for (const auto& n : zabbix::templateNames(c.version)) linked.insert(n);
    std::map<std::string, std::set<Signal>> watched;
    for (const auto& row : zabbix_test::tsvRows(c.triggers)) {
      ASSERT_GE(row.size(), 6u);
      if (!linked.contains(row[0])) continue;
      TriggerRow t{row[0], row[2], row[4], row[5], std::stoi(row[3])};
      for (Signal s : signalsOf(t)) {
        watched[t.templateName].insert(s);
        const zabbix::SignalRow& r = zabbix::signalRow(s);
        bool named = false;
        for (auto w : r.names) named = named || (!w.empty() && t.name.find(w) != std::string::npos);
        EXPECT_TRUE(named) << t.templateName << ": " << t.name;
        EXPECT_GE(t.priority, r.lowestPriority) << t.templateName << ": " << t.name;
        if (s == Signal::VolumeSpace && t.name.find("critically") != std::string::npos) {
          EXPECT_GE(t.priority, 3) << t.name;
        }
      }
    }
    std::map<std::string, std::set<std::string>> macros;
    for (const auto& row : zabbix_test::tsvRows(c.macros)) {
      if (row.size() >= 2) macros[row[0]].insert(row[1]);
    }
    for (const auto& name : linked) {
      uint32_t want = 0;
      for (Signal s : watched[name]) want |= 1u << unsigned(s);
      EXPECT_EQ(zabbix::templateSignals(name, c.version), want)
          << name << " in " << zabbix::versionRow(c.version).text;
      // The macro set on hosts is the template's own, or the table says it is not.
      uint32_t ownMacro = 0;
      for (Signal s : watched[name]) {
        const zabbix::SignalRow& r = zabbix::signalRow(s);
        bool defines = true;
        for (auto m : {r.criticalMacro, r.warningMacro}) {
          if (!m.empty()) defines = defines && macros[name].contains(std::string(m));
        }
        if (defines) ownMacro |= 1u << unsigned(s);
      }
      EXPECT_EQ(zabbix::templateMacroSignals(name, c.version), ownMacro)
          << name << " in " << zabbix::versionRow(c.version).text;
    }
  }
}

TEST(AlertSignals, EverySignalHasARowAndSeveritiesMap) {
  for (Signal s : {Signal::NodeDown, Signal::InterfaceDown, Signal::VolumeSpace, Signal::Cpu,
                   Signal::Memory, Signal::ResponseTime, Signal::PacketLoss, Signal::NodeRebooted,
                   Signal::InterfaceUtilization, Signal::ComponentDown, Signal::PollerValue}) {
    const zabbix::SignalRow& r = zabbix::signalRow(s);
    EXPECT_EQ(r.signal, s);
    EXPECT_FALSE(r.name.empty());
    // A signal is watched by stock triggers or says why not.
    EXPECT_NE(r.names[0].empty(), r.notTranslated.empty()) << r.name;
  }
  struct {
    int64_t orion;
    const char* name;
    int zabbix;
    bool critical;
  } severities[] = {{0, "Informational", 1, false},
                    {1, "Warning", 2, false},
                    {2, "Critical", 4, true},
                    {3, "Serious", 3, true},
                    {4, "Notice", 1, false}};
  for (const auto& s : severities) {
    EXPECT_EQ(zabbix::orionSeverityName(s.orion), s.name);
    EXPECT_EQ(zabbix::zabbixSeverity(s.orion), s.zabbix) << s.name;
    EXPECT_EQ(zabbix::criticalSeverity(s.orion), s.critical) << s.name;
  }
}

}  // namespace
