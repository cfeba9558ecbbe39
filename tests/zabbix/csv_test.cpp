// mapping.csv: cells, the interface cell, and the file's rows.
#include <gtest/gtest.h>

#include "plan_fixture.hpp"
#include "zabbix/csv.hpp"

namespace {

using namespace zabbix;

// A cell is quoted only when it holds a comma, a quote, CR or LF, and inner quotes are doubled.
// Only the first character decides about the apostrophe, so "=1+2" gets one and "a=b" does not.
// The apostrophe comes before the quoting: a leading CR gives "'\rx" inside the quotes.
TEST(ZabbixCsv, Cells) {
  struct Case {
    std::string text, cell;
  } cases[] = {
      {"", ""},
      {"core-sw-01", "core-sw-01"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      // A spreadsheet would read these as formulas: they stay text.
      {"=1+2", "'=1+2"},
      {"+44 113", "'+44 113"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"a=b", "a=b"},
      {"caf\xc3\xa9 \xf0\x9f\x94\xa5", "caf\xc3\xa9 \xf0\x9f\x94\xa5"},
      // Control characters reach no spreadsheet or terminal; a '{' is text here.
      {std::string("dup\0a", 5),
       "dup\xe2\x90\x80"
       "a"},
      {"red\x1b[31m\x7f", "red\xe2\x90\x9b[31m\xe2\x90\xa1"},
      {"{$SNMP_COMMUNITY}", "{$SNMP_COMMUNITY}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    // appendCell adds to the string it is given, so each case starts with an empty one.
    appendCell(out, c.text);
    EXPECT_EQ(out, c.cell);
  }
}

TEST(ZabbixCsv, InterfaceCells) {
  HostPlan h;
  h.iface = InterfaceKind::Snmp;
  // No port is set anywhere in this test: 161 and 10050 follow from the interface kind. The steps
  // build on each other, so their order matters.
  h.ip = "10.1.2.3";
  EXPECT_EQ(interfaceCell(h), "snmp 10.1.2.3:161");
  h.ip = "2001:db8::1";
  EXPECT_EQ(interfaceCell(h), "snmp [2001:db8::1]:161");
  h.iface = InterfaceKind::Agent;
  // The IPv6 address is still in h.ip here, so this shows that useIp alone picks the DNS name.
  h.useIp = false;
  h.dns = "win-01.corp.example";
  EXPECT_EQ(interfaceCell(h), "agent win-01.corp.example:10050");
  // The kind and the name stay set, yet a host that is left out has an empty cell.
  h.status = HostStatus::LeftOut;
  EXPECT_EQ(interfaceCell(h), "");
}

TEST(ZabbixCsv, OneRowPerNodeWithCrlf) {
  auto a = zabbix_test::node(1, "=cmd|' /C calc'!A0");
  a.SysObjectID = "1.3.6.1.4.1.9.1.1";
  auto b = zabbix_test::node(2, "nowhere");
  // Without an address the node still gets its row, with the five cells from host_name to
  // interface empty.
  b.IPAddress = "";
  auto c = zabbix_test::node(3, "ups, \"west\"");
  c.MachineType = "Smart-UPS";
  c.Status = estate::kNodeStatusUnmanaged;
  auto e = zabbix_test::estateOf({a, b, c});
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  // Rows end in CRLF, while the two templates of node 3 are parted by a bare LF inside one quoted
  // cell. In the first host name each of = | ' / ! turned into '_', so it needs no apostrophe, but
  // the caption and the visible name do.
  EXPECT_EQ(mappingCsv(e, *plan),
            "node_id,caption,host_name,visible_name,templates,groups,interface,status,why\r\n"
            "1,'=cmd|' /C calc'!A0,_cmd__ _C calc__A0,'=cmd|' /C calc'!A0,Cisco IOS by "
            "SNMP,Orion/Ungrouped,snmp 10.0.0.2:161,enabled,caption has characters a host name "
            "cannot hold: replaced with '_'\r\n"
            "2,nowhere,,,,,,left out,no IP address or DNS name: left out\r\n"
            "3,\"ups, \"\"west\"\"\",ups_ _west_,\"ups, \"\"west\"\"\",\"APC UPS by SNMP\nICMP "
            "Ping\",Orion/Ungrouped,snmp 10.0.0.4:161,disabled,caption has characters a host name "
            "cannot hold: replaced with '_'; unmanaged in Orion: disabled\r\n");
}

}  // namespace
