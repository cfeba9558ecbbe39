// The site's template rules: the file format, its errors, and that a rule
// comes before the built-in table.
#include <gtest/gtest.h>

#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/rule_file.hpp"

namespace {

using namespace zabbix;

// One text gathers the layouts the parser must accept: a byte order mark, CRLF and LF endings, a
// blank line, an indented comment, spaces around fields, trailing tabs and a last line with no
// newline. Eight lines go in and five rules must come out, in file order.
TEST(ZabbixRuleFile, ReadsRules) {
  const std::string text =
      "\xEF\xBB\xBF# site rules\r\n"
      "\r\n"
      "oid\t1.3.6.1.4.1.25461\tsnmp\tPalo Alto PA-VM by SNMP\tICMP Ping\r\n"
      "  # indented comment\n"
      "Machine \t Catalyst 9300 \t SNMP \t Cisco Catalyst 9300 by SNMP\t\t\n"
      "vendor\tAruba\tsnmp\tAruba by SNMP\n"
      "poll\tICMP\tagent\tICMP Ping\n"
      "oid\t.1.3.6.1.4.1.9\tsnmp\tCisco IOS by SNMP";
  auto rules = parseRules(text, "rules.tsv");
  ASSERT_TRUE(rules) << rules.error().text;
  ASSERT_EQ(rules->size(), 5u);
  const auto& r = *rules;
  EXPECT_EQ(r[0].kind, Rule::Kind::Oid);
  EXPECT_EQ(r[0].pattern, "1.3.6.1.4.1.25461");
  EXPECT_EQ(r[0].templates, (std::vector<std::string>{"Palo Alto PA-VM by SNMP", "ICMP Ping"}));
  // Line numbers count comments and blank lines too: the first rule stands third, after a comment
  // and an empty line, so an error message points at the line an editor shows.
  EXPECT_EQ(r[0].line, 3u);
  EXPECT_EQ(r[1].kind, Rule::Kind::Machine);
  // The kind and interface are read whatever their case and the spaces around a field are dropped,
  // but a machine pattern keeps its own case. The two tabs that end this line must not add empty
  // template names.
  EXPECT_EQ(r[1].pattern, "Catalyst 9300");
  EXPECT_EQ(r[1].iface, InterfaceKind::Snmp);
  EXPECT_EQ(r[1].templates, (std::vector<std::string>{"Cisco Catalyst 9300 by SNMP"}));
  EXPECT_EQ(r[1].line, 5u);
  EXPECT_EQ(r[3].kind, Rule::Kind::Poll);
  // Unlike a machine pattern, a poll method is stored in lower case: "ICMP" becomes "icmp".
  EXPECT_EQ(r[3].pattern, "icmp");
  EXPECT_EQ(r[3].iface, InterfaceKind::Agent);
  EXPECT_EQ(r[4].line, 8u);
}

// Messages are compared whole, so a change of wording in the parser has to be made here too. The
// second case shows that spaces do not separate fields, and that the comment above the bad line is
// counted, giving r.tsv:2.
TEST(ZabbixRuleFile, BadLinesGiveFileAndLine) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"oid\t1.3.6\tsnmp",
       "r.tsv:1: expected KIND, PATTERN, INTERFACE and at least one TEMPLATE, "
       "separated by tabs"},
      {"# c\noid 1.3.6 snmp Cisco IOS by SNMP",
       "r.tsv:2: expected KIND, PATTERN, INTERFACE and at least one TEMPLATE, separated by tabs"},
      {"regex\tx\tsnmp\tT", "r.tsv:1: unknown kind \"regex\" (oid, machine, vendor or poll)"},
      {"oid\t1.3..6\tsnmp\tT",
       "r.tsv:1: \"1.3..6\" is not a sysObjectID prefix (digits and dots, such as "
       "1.3.6.1.4.1.25461)"},
      {"oid\tenterprises.9\tsnmp\tT",
       "r.tsv:1: \"enterprises.9\" is not a sysObjectID prefix (digits and dots, such as "
       "1.3.6.1.4.1.25461)"},
      {"oid\t1.3.6.\tsnmp\tT",
       "r.tsv:1: \"1.3.6.\" is not a sysObjectID prefix (digits and dots, such as "
       "1.3.6.1.4.1.25461)"},
      {"machine\t\tsnmp\tT", "r.tsv:1: empty pattern"},
      {"poll\tssh\tagent\tT", "r.tsv:1: unknown poll method \"ssh\" (snmp, icmp, wmi or agent)"},
      {"vendor\tx\tipmi\tT", "r.tsv:1: unknown interface \"ipmi\" (snmp or agent)"},
      {"vendor\tx\tsnmp\tFoo/Bar",
       "r.tsv:1: template \"Foo/Bar\" is not a name Zabbix takes (ASCII letters, digits, space, "
       "'.', '-', '_'; at most 128)"},
      {"vendor\tx\tsnmp\tA\tA", "r.tsv:1: template \"A\" listed twice"},
      // A host may link a template once, and a MySQL database reads these as one name.
      {"vendor\tx\tsnmp\tICMP Ping\ticmp ping", "r.tsv:1: template \"icmp ping\" listed twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = parseRules(c.text, "r.tsv");
    // An ASSERT leaves the whole test, not just this round of the loop: error() may only be read
    // when parsing failed, and the cases after it then do not run.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, c.error);
  }
}

TEST(ZabbixRuleFile, MissingFileIsOneLine) {
  support::TempDir tmp;
  auto r = readRules(tmp.file("none.tsv"));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text.starts_with("zabbix template rules: ")) << r.error().text;
  EXPECT_EQ(r.error().text.find('\n'), std::string::npos);
  // A folder exists but has no text to read, so it must give an error as well, not an empty list
  // of rules.
  auto folder = readRules(tmp.path());
  ASSERT_FALSE(folder);
}

// The rules come first, in file order, and only for nodes of their interface.
TEST(ZabbixRuleFile, RulesComeBeforeTheTable) {
  auto pa = zabbix_test::node(1, "pa");
  pa.SysObjectID = "1.3.6.1.4.1.25461.2.3.36";
  // Two machine rules fit this node, "catalyst 9300" and the later "catalyst". The first in the
  // file wins and the search ends there, so the template "Never" must not show up beside the other
  // two.
  auto cisco = zabbix_test::node(2, "c");
  cisco.SysObjectID = "1.3.6.1.4.1.9.1.2494";
  cisco.MachineType = "Catalyst 9300-48P";
  auto win = zabbix_test::node(3, "w");
  win.ObjectSubType = "WMI";
  win.MachineType = "Windows Server";
  // A host may not take the name of a site's template.
  auto site = zabbix_test::node(4, "Site Firewall");
  // The vendor rule matches none of the four nodes. It is there for its template name, which
  // equals the caption of node 4.
  auto rules = parseRules(
      "oid\t1.3.6.1.4.1.25461\tsnmp\tPalo Alto PA-VM by SNMP\n"
      "vendor\tnone such\tsnmp\tSite Firewall\n"
      "machine\tcatalyst 9300\tsnmp\tCisco Catalyst 9300 by SNMP\tICMP Ping\n"
      "machine\tcatalyst\tsnmp\tNever\n"
      "machine\twindows\tsnmp\tWindows by SNMP\n",
      "r");
  ASSERT_TRUE(rules);
  const auto doc = zabbix_test::estateOf({pa, cisco, win, site});
  auto plan = makePlan(doc, {Version::V70, *rules});
  ASSERT_TRUE(plan);
  using T = std::vector<std::string>;
  EXPECT_EQ(zabbix_test::texts(plan->nodes[0].templates), T{"Palo Alto PA-VM by SNMP"});
  EXPECT_FALSE(plan->nodes[0].fallback);
  EXPECT_EQ(zabbix_test::texts(plan->nodes[1].templates),
            (T{"Cisco Catalyst 9300 by SNMP", "ICMP Ping"}));
  // The WMI node has an agent interface: the SNMP rule is not for it (it
  // waits for its agent, and its agent template, on ICMP Ping).
  EXPECT_EQ(zabbix_test::texts(plan->nodes[2].templates), T{"ICMP Ping"});
  EXPECT_TRUE(plan->nodes[2].awaitsAgent);
  EXPECT_EQ(plan->nodes[2].agentTemplate, "Windows by Zabbix agent");
  // The name is taken by a template even though its rule matched no node, so the node's ID is
  // added: "_4" to the host name and " (4)" to the visible one.
  EXPECT_EQ(plan->nodes[3].host, "Site Firewall_4");
  EXPECT_EQ(plan->nodes[3].visible, "Site Firewall (4)");
}

}  // namespace
