// The tables of what varies by Zabbix version and of Orion's poll methods, and
// that the rule file and the family table read the same poll names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zabbix/families.hpp"
#include "zabbix/poll_method.hpp"
#include "zabbix/rule_file.hpp"
#include "zabbix/version.hpp"

namespace {

using namespace zabbix;

TEST(ZabbixVersion, RowsSayWhatEachVersionTakes) {
  struct Case {
    Version v;
    std::string text, hostGroupsKey;
    bool templateGroups, perSecondParameters, snmpWalk;
    ApiAuth auth;
    std::string menu;
  };
  const Case cases[] = {
      {Version::V70, "7.0", "host_groups", true, false, true, ApiAuth::BearerHeader,
       "Data collection/Hosts"},
      {Version::V60, "6.0", "groups", false, true, false, ApiAuth::BodyField,
       "Configuration/Hosts"},
  };
  // Ties this table to the version list: a version added there stops the build until it gets a row
  // of expectations here.
  static_assert(std::size(cases) == kVersionCount);
  for (const Case& c : cases) {
    const VersionRow& r = versionRow(c.v);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(r.version, c.v);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(versionText(c.v), c.text);
    EXPECT_EQ(r.hostGroupsKey, c.hostGroupsKey);
    EXPECT_EQ(r.templateGroups, c.templateGroups);
    EXPECT_EQ(r.perSecondParameters, c.perSecondParameters);
    EXPECT_EQ(r.snmpWalk, c.snmpWalk);
    EXPECT_EQ(r.apiAuth, c.auth);
    // The menu path is held as two parts; joining them with a slash lets one expected string check
    // both.
    EXPECT_EQ(std::string(r.hostsMenu[0]) + "/" + std::string(r.hostsMenu[1]), c.menu);
  }
}

TEST(ZabbixVersion, TextsNameTheVersionsExactly) {
  EXPECT_EQ(versionTexts(), (std::vector<std::string>{"7.0", "6.0"}));
  EXPECT_EQ(versionOf("7.0"), Version::V70);
  EXPECT_EQ(versionOf("6.0"), Version::V60);
  // Near misses must give no version: the lookup takes the whole text, so a trailing space, a
  // patch number or a bare major number is refused and not trimmed or rounded to a known version.
  for (std::string_view t : {"", "7", "7.0 ", "6.0.14", "7.4"})
    EXPECT_EQ(versionOf(t), std::nullopt) << t;
}

TEST(ZabbixPollMethod, NamesFoldAsciiCaseOnly) {
  struct Case {
    std::string text;
    std::optional<PollMethod> want;
  };
  // Besides the case folding, these rows pin that blanks are not trimmed (" snmp", "icmp\t") and
  // that a longer word starting with a method's name ("snmpv3") is no match.
  const Case cases[] = {
      {"SNMP", PollMethod::Snmp}, {"snmp", PollMethod::Snmp},   {"ICMP", PollMethod::Icmp},
      {"Wmi", PollMethod::Wmi},   {"AGENT", PollMethod::Agent}, {" snmp", std::nullopt},
      {"", std::nullopt},         {"snmpv3", std::nullopt},     {"icmp\t", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pollMethodOf(c.text), c.want);
  }
  EXPECT_EQ(pollMethodList(), "snmp, icmp, wmi or agent");
}

// Every poll method the plan knows is one a rule may name, and a rule of it
// matches a node of that method in any letter case.
TEST(ZabbixPollMethod, TheRuleFileTakesEveryMethodThePlanKnows) {
  for (const PollMethodName& m : kPollMethods) {
    std::string upper(m.name);
    // Plain ASCII arithmetic, 's' (115) - 97 + 65 = 'S' (83). It holds only while the method names
    // consist of the letters a to z; a digit or hyphen would turn into another character.
    for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
    SCOPED_TRACE(upper);
    auto rules = parseRules("poll\t" + upper + "\tagent\tT", "r.tsv");
    ASSERT_TRUE(rules) << rules.error().text;
    ASSERT_EQ(rules->size(), 1u);
    // The rule was written in upper case, so equality with the table's name shows that parsing
    // stores the pattern folded to the table's spelling.
    EXPECT_EQ((*rules)[0].pattern, m.name);
    EXPECT_EQ(pollMethodName(m.method), m.name);
    for (const PollMethodName& other : kPollMethods) {
      // The poll name is the fourth member, filled by position; the other three signals stay empty
      // so that only the poll method can decide the match.
      const NodeSignals node{{}, {}, {}, other.name};
      EXPECT_EQ(matches((*rules)[0], node), other.method == m.method) << other.name;
    }
  }
}

}  // namespace
