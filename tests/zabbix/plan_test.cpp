// The plan: names and clashes, groups, interfaces, tags, inventory, custom
// pollers, and the refusal of a redacted estate.
#include <gtest/gtest.h>

#include <set>

#include "base/text.hpp"
#include "estate/redacted_token.hpp"
#include "plan_fixture.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/uuid.hpp"

namespace {

using namespace zabbix;
using zabbix_test::estateOf;
using zabbix_test::node;

// The string constructor repeats a single char; U+FFFD takes three bytes in UTF-8, so the expected
// names need a whole string repeated.
std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A temporary estate picks this deleted overload, so planOf(estateOf(...)) does not compile. A
// plan carries pointers and views, such as h.ncm and the template names, so the tests keep the
// estate in a local that lives as long as the plan.
Plan planOf(const estate::Estate&& e, Version v = Version::V70) = delete;
// A failed plan is reported without ending the test, and an empty Plan comes back. Callers
// therefore check the size or use at(0) before they rely on a node.
Plan planOf(const estate::Estate& e, Version v = Version::V70) {
  auto p = makePlan(e, {v, {}});
  EXPECT_TRUE(p) << p.error().text;
  return p ? std::move(*p) : Plan{};
}

TEST(ZabbixPlan, HostAndVisibleNames) {
  // The first node to use a name keeps it; a later one gets "_ID" on its host name and " (ID)" on
  // its visible name. The two are checked apart: node 11 clashes on the host name alone, so its
  // visible name stays. The ending counts toward the limit of 128: node 13 keeps 125 x's before
  // "_13", but 123 before " (13)". In rows 15 and 16 different bad bytes become the same
  // character, so the second one clashes.
  struct Case {
    int64_t id;
    std::string caption, host, visible;
  } cases[] = {
      {1, "core-sw-01", "core-sw-01", "core-sw-01"},
      {2, "core-sw-01", "core-sw-01_2", "core-sw-01 (2)"},
      // A MySQL database compares names without regard to case.
      {3, "CORE-SW-01", "CORE-SW-01_3", "CORE-SW-01 (3)"},
      {4, "Zabbix server", "Zabbix server_4", "Zabbix server (4)"},
      {5, "Cisco IOS by SNMP", "Cisco IOS by SNMP_5", "Cisco IOS by SNMP (5)"},
      {6, "ICMP Ping", "ICMP Ping_6", "ICMP Ping (6)"},
      {7, "", "node-7", "node-7"},
      {8, "\xf0\x9f\x94\xa5", "_", "\xf0\x9f\x94\xa5"},
      {9, "\xe2\x9c\x93", "__9", "\xe2\x9c\x93"},
      {10, "a/b <c>", "a_b _c_", "a/b <c>"},
      // A caption that is a renamed one's new name moves on too.
      {11, "core-sw-01_2", "core-sw-01_2_11", "core-sw-01_2"},
      {12, std::string(300, 'x'), std::string(128, 'x'), std::string(128, 'x')},
      {13, std::string(300, 'x'), std::string(125, 'x') + "_13", std::string(123, 'x') + " (13)"},
      {14, "  spaced  ", "spaced", "spaced"},
      // Bytes that are not UTF-8 are written as U+FFFD, and compared so.
      {15, std::string(200, '\xc3'), std::string(128, '_'), repeat("\xef\xbf\xbd", 128)},
      {16, std::string(200, '\xc4'), std::string(125, '_') + "_16",
       repeat("\xef\xbf\xbd", 123) + " (16)"},
  };
  std::vector<estate::Node> nodes;
  // The order of the rows matters, as a clash is settled in favour of the node that comes first.
  for (const auto& c : cases) nodes.push_back(node(c.id, c.caption));
  const auto doc = estateOf(nodes);
  auto plan = planOf(doc);
  // The plan has one entry for each node, in the estate's order, so the loop can pair row i with
  // entry i.
  ASSERT_EQ(plan.nodes.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].caption);
    const auto& h = plan.nodes[i];
    EXPECT_EQ(h.host, cases[i].host);
    EXPECT_EQ(h.visible, cases[i].visible);
    EXPECT_TRUE(hostNameOk(h.host)) << h.host;
    // The limit is in characters, not bytes: the visible name of row 15 is 128 characters but 384
    // bytes.
    EXPECT_LE(base::charCount(h.visible), kHostNameMax);
  }
  // "_" of node 8 is taken when node 9's caption becomes "_" too.
  EXPECT_EQ(plan.nodes[8].why[1], "host name \"_\" taken by an earlier node: \"__9\"");
  // Indexes start at 0 and IDs at 1, so entry 6 is node 7. Its empty caption is replaced by
  // "node-" and the ID.
  EXPECT_EQ(plan.nodes[6].why.front(), "empty caption: host name node-7");
  // The flag tells a name moved by a clash: node 2 lost "core-sw-01" to node 1, which keeps it
  // unmarked.
  EXPECT_TRUE(plan.nodes[1].renamed);
  EXPECT_FALSE(plan.nodes[0].renamed);
}

TEST(ZabbixPlan, GroupPaths) {
  auto e = estateOf({node(1, "a"), node(2, "b"), node(3, "c"), node(4, "d"), node(5, "e")});
  auto& n = *e.Nodes;
  // Group 10 is listed twice and must come out once. ID 99 has no group in the estate: beside a
  // known group it is passed over, and alone it leaves the node in the ungrouped group.
  n[0].GroupIDs = std::vector<int64_t>{10, 11, 10};
  n[1].GroupIDs = std::vector<int64_t>{12};
  n[2].GroupIDs = std::vector<int64_t>{13, 99};
  n[3].GroupIDs = std::vector<int64_t>{99};
  n[4].GroupIDs = std::vector<int64_t>{14};
  // Each path is built from the group up through its parents, with "Orion" in front. A slash
  // inside a name becomes "_", as it would otherwise start another level, and a blank name becomes
  // "group-" and the ID. For node 5 the walk goes from 14 to 15 and stops on meeting 14 again,
  // which gives "Orion/loop b/loop a".
  e.Groups = std::vector<estate::Group>{
      zabbix_test::group(10, "Leeds DC1"),
      zabbix_test::group(11, "Core/Edge", 10),
      zabbix_test::group(12, std::string(300, 'g'), 11),
      zabbix_test::group(13, "  ", 10),
      // A loop of parents ends the walk.
      zabbix_test::group(14, "loop a", 15),
      zabbix_test::group(15, "loop b", 14),
  };
  auto plan = planOf(e);
  // A node holds indexes into plan.groups, not names, so they are looked up here; the order of the
  // node's own list is kept.
  auto groupsOf = [&](size_t i) {
    std::vector<std::string> out;
    for (size_t g : plan.nodes[i].groups) out.push_back(plan.groups[g].name);
    return out;
  };
  using G = std::vector<std::string>;
  EXPECT_EQ(groupsOf(0), (G{"Orion/Leeds DC1", "Orion/Leeds DC1/Core_Edge"}));
  // Using at(0) makes an empty list throw instead of reading past its end.
  const std::string longPath = groupsOf(1).at(0);
  // The 300 g's are cut so that the path with its ending " (12)" fills the limit exactly. The ID
  // in the ending tells apart long names that are equal up to the cut.
  EXPECT_EQ(base::charCount(longPath), kGroupNameMax);
  EXPECT_TRUE(longPath.starts_with("Orion/Leeds DC1/Core_Edge/ggg")) << longPath;
  EXPECT_TRUE(longPath.ends_with("g (12)")) << longPath;
  EXPECT_EQ(groupsOf(2), G{"Orion/Leeds DC1/group-13"});
  EXPECT_EQ(groupsOf(3), G{std::string(kUngrouped)});
  EXPECT_EQ(groupsOf(4), G{"Orion/loop b/loop a"});
  for (const auto& g : plan.groups) {
    EXPECT_TRUE(uuidShaped(g.uuid));
    // The uuid follows from the kind and the full path alone, so another run over the same groups
    // gives the same uuids.
    EXPECT_EQ(g.uuid, stableUuid(UuidKind::HostGroup, g.name));
    // Two slashes in a row would mean a level with an empty name.
    EXPECT_EQ(g.name.find("//"), std::string::npos);
  }
}

TEST(ZabbixPlan, InterfacesByAddress) {
  struct Case {
    std::string poll, ip, dns;
    HostStatus status;
    InterfaceKind iface;
    std::string wantIp, wantDns;
    bool useIp;
  } cases[] = {
      {"SNMP", "10.1.1.1", "sw.example", HostStatus::Enabled, InterfaceKind::Snmp, "10.1.1.1",
       "sw.example", true},
      {"SNMP", "2001:db8::1", "", HostStatus::Enabled, InterfaceKind::Snmp, "2001:db8::1", "",
       true},
      {"SNMP", "::ffff:192.0.2.1", "", HostStatus::Enabled, InterfaceKind::Snmp, "::ffff:192.0.2.1",
       "", true},
      {"WMI", "", "win.example", HostStatus::Enabled, InterfaceKind::Agent, "", "win.example",
       false},
      {"Agent", "host.example", "", HostStatus::Enabled, InterfaceKind::Agent, "", "host.example",
       false},
      {"ICMP", "10.1.1.2", "", HostStatus::Enabled, InterfaceKind::Agent, "10.1.1.2", "", true},
      // A DNS name Zabbix refuses is left empty beside a good address.
      {"SNMP", "10.1.1.3", "bad name!", HostStatus::Enabled, InterfaceKind::Snmp, "10.1.1.3", "",
       true},
      {"SNMP", "010.1.1.1", "x.example", HostStatus::Enabled, InterfaceKind::Snmp, "", "x.example",
       false},
      {"SNMP", "", "", HostStatus::LeftOut, InterfaceKind::Snmp, "", "", true},
      {"SNMP", "10.1.1.256", "", HostStatus::LeftOut, InterfaceKind::Snmp, "", "", true},
      {"SNMP", "fe80::1%eth0", "", HostStatus::LeftOut, InterfaceKind::Snmp, "", "", true},
      {"SNMP", "1:2:3:4:5:6:7:8:9", "", HostStatus::LeftOut, InterfaceKind::Snmp, "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.poll + " " + c.ip + " " + c.dns);
    auto n = node(1, "n");
    // The fixture's node comes with SNMP and a good address, so all three fields are overwritten,
    // with empty texts too.
    n.ObjectSubType = c.poll;
    n.IPAddress = c.ip;
    n.DNS = c.dns;
    const auto doc = estateOf({n});
    auto plan = planOf(doc);
    const auto& h = plan.nodes.at(0);
    EXPECT_EQ(h.status, c.status);
    // A node left out still has its entry in plan.nodes, with a reason, but no entry in plan.hosts
    // and no host name. The interface values in its row are fillers and are not compared.
    if (c.status == HostStatus::LeftOut) {
      EXPECT_TRUE(plan.hosts.empty());
      EXPECT_EQ(h.host, "");
      EXPECT_FALSE(h.why.empty());
      continue;
    }
    EXPECT_EQ(h.iface, c.iface);
    EXPECT_EQ(h.ip, c.wantIp);
    EXPECT_EQ(h.dns, c.wantDns);
    // With both an address and a name the address is used, as in the first row; useIp is false
    // where the name is all there is.
    EXPECT_EQ(h.useIp, c.useIp);
  }
}

TEST(ZabbixPlan, TagsInventoryAndStatus) {
  auto n = node(7, "n");
  n.Vendor = "Cisco";
  n.MachineType = std::string(300, 'm');
  n.Location = "Leeds";
  n.Status = estate::kNodeStatusUnmanaged;
  // A std::map is walked in key order, capitals before small letters, and the expected tags follow
  // that: City, Long, then the k's. The two names of 257 characters differ in the last one only,
  // so both are cut to the same 255 k's; as their values are equal too, one tag remains.
  n.CustomProperties = std::map<std::string, std::string>{
      {"City", "Leeds"},
      {"Long", std::string(300, 'v')},
      {"", "nameless"},
      {"orion.vendor", "Cisco"},
      {"orion.node_id", "7"},
      {std::string(256, 'k') + "1", "same"},
      {std::string(256, 'k') + "2", "same"},
  };
  auto e = estateOf({n});
  estate::Inventory ncm;
  // The inventory record is matched to its node by NodeID. It fills in model, serial number and OS
  // version, while the node's own vendor "Cisco" wins over "Cisco Systems".
  ncm.NodeID = 7;
  ncm.Vendor = "Cisco Systems";
  ncm.Model = std::string(70, 'M');
  ncm.Serial = "FOC1";
  ncm.OSVersion = "17.9";
  e.DeviceInventory = std::vector<estate::Inventory>{ncm};
  auto plan = planOf(e);
  const auto& h = plan.nodes.at(0);
  // An unmanaged node is still imported, but disabled, unlike a node left out for want of an
  // address.
  EXPECT_EQ(h.status, HostStatus::Disabled);
  std::vector<std::pair<std::string, std::string>> tags;
  HostTexts texts;
  // Tags and inventory are not stored in the plan; hostTexts makes them from the node and its
  // inventory record when they are wanted.
  hostTexts((*e.Nodes)[0], h.ncm, texts);
  for (const auto& t : texts.tags) tags.emplace_back(t.name, t.value);
  const std::vector<std::pair<std::string, std::string>> want = {
      // "orion.node_id" comes first, written from the node by the file's writer.
      {"orion.poll_method", "SNMP"},   {"orion.vendor", "Cisco"},       {"City", "Leeds"},
      {"Long", std::string(255, 'v')}, {std::string(255, 'k'), "same"}, {"orion.unmanaged", "true"},
  };
  EXPECT_EQ(tags, want);
  std::vector<std::pair<std::string, std::string>> inv;
  for (const auto& f : texts.inventory) inv.emplace_back(f.field, f.value);
  // Each inventory field has its own limit: 300 m's are cut to 255 for the hardware, and 70 M's to
  // 64 for the model.
  const std::vector<std::pair<std::string, std::string>> wantInv = {
      {"vendor", "Cisco"},    {"hardware", std::string(255, 'm')},
      {"location", "Leeds"},  {"model", std::string(64, 'M')},
      {"serialno_a", "FOC1"}, {"os", "17.9"},
  };
  EXPECT_EQ(inv, wantInv);
  // The reasons are joined one to a line, so that a single find can look through them all and a
  // failure prints the whole list.
  const std::string why = [&] {
    std::string s;
    for (auto w : h.why) (s += w) += "\n";
    return s;
  }();
  EXPECT_NE(why.find("tag \"Long\" cut to 255 characters"), std::string::npos) << why;
  EXPECT_NE(why.find("no tag (empty name)"), std::string::npos) << why;
  EXPECT_NE(why.find("no tag (the same tag and value already set)"), std::string::npos) << why;
  EXPECT_NE(why.find("inventory hardware cut to 255 characters"), std::string::npos) << why;
  EXPECT_NE(why.find("inventory model cut to 64 characters"), std::string::npos) << why;
  EXPECT_NE(why.find("unmanaged in Orion: disabled"), std::string::npos) << why;
  // The description has no cut at 255: all 300 m's of the machine type are there. A missing
  // sysObjectID is written as "unknown".
  EXPECT_EQ(hostDescription((*e.Nodes)[0]),
            "Imported from Orion by tarnwick.\nOrion node ID: 7\nMachine type: " +
                std::string(300, 'm') + "\nsysObjectID: unknown");
}

// The texts of one host as the writer makes them, as pairs.
std::vector<std::pair<std::string, std::string>> tagsOf(const estate::Node& n,
                                                        const estate::Inventory* ncm = nullptr) {
  // Names and values are copied into the pairs, so the result does not depend on the local texts.
  // Without an inventory record the tags are still complete, as they come from the node.
  HostTexts texts;
  hostTexts(n, ncm, texts);
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& t : texts.tags) out.emplace_back(t.name, t.value);
  return out;
}

std::string whyOf(const HostPlan& h) {
  // Every reason ends in a newline, the last one too, so a search for a text with "\n" after it
  // matches a reason to its very end.
  std::string s;
  for (auto w : h.why) (s += w) += "\n";
  return s;
}

const std::string kBrace = "\xef\xbd\x9b";  // U+FF5B, what '{' is written as
const std::string kNul = "\xe2\x90\x80";    // U+2400, what NUL is written as

TEST(ZabbixPlan, EstateTextsBecomeNoMacroAndKeepEveryCharacter) {
  // The visible name is the one text here that keeps its brace; the same kind of text in the
  // vendor, machine type, location, model and properties below has to be changed.
  auto n = node(5, "lab {$X}");
  n.Vendor = "{$SNMP_COMMUNITY}";
  n.ObjectSubType = "SNMP";
  n.MachineType = "Linux {HOST.HOST}";
  n.SysObjectID = "1.3.6.1.4.1.8072.3.2.10";
  n.Location = "Row {#ROW}";
  // The lengths 8 and 9 are needed because a string made from a plain literal would end at the
  // NUL. They count the NUL itself: "nul", the NUL and "name" make 8.
  n.CustomProperties = std::map<std::string, std::string>{
      {"Owner", "{$SNMP_COMMUNITY}"}, {"{?last(/h/k)}", "v"},
      {"Plain", "no macro } $1"},     {std::string("nul\0name", 8), std::string("nul\0value", 9)},
      {"Lines", "one\ntwo\tthree"},
  };
  // The twins differ only behind the NUL, so they show whether names are compared before or after
  // it is replaced.
  auto twin = node(6, std::string("dup\0a", 5));
  auto other = node(7, std::string("dup\0b", 5));
  auto e = estateOf({n, twin, other});
  estate::Inventory ncm;
  ncm.NodeID = 5;
  // Two braces follow each other here, and both have to be replaced, not just the first.
  ncm.Model = "{{HOST.NAME}.regsub(\"(.*)\",\\1)}";
  ncm.Serial = "FOC1";
  ncm.OSVersion = std::string("17\0.9", 5);
  e.DeviceInventory = std::vector<estate::Inventory>{ncm};
  auto plan = planOf(e);
  const auto& h = plan.nodes.at(0);
  // A visible name expands no macro: it keeps its '{'.
  EXPECT_EQ(h.visible, "lab {$X}");
  // A host name allows fewer characters: "{", "$" and "}" each become "_", so "lab {$X}" turns
  // into "lab __X_".
  EXPECT_EQ(h.host, "lab __X_");
  // The order is that of the original property names, with "{" after all letters. The closing
  // brace, "$1", newlines and tabs stay as they are.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"orion.poll_method", "SNMP"},  {"orion.vendor", kBrace + "$SNMP_COMMUNITY}"},
      {"Lines", "one\ntwo\tthree"},   {"Owner", kBrace + "$SNMP_COMMUNITY}"},
      {"Plain", "no macro } $1"},     {"nul" + kNul + "name", "nul" + kNul + "value"},
      {kBrace + "?last(/h/k)}", "v"},
  };
  EXPECT_EQ(tagsOf((*e.Nodes)[0], h.ncm), want);
  HostTexts texts;
  hostTexts((*e.Nodes)[0], h.ncm, texts);
  std::vector<std::pair<std::string, std::string>> inv;
  for (const auto& f : texts.inventory) inv.emplace_back(f.field, f.value);
  EXPECT_EQ(inv, (std::vector<std::pair<std::string, std::string>>{
                     {"vendor", kBrace + "$SNMP_COMMUNITY}"},
                     {"hardware", "Linux " + kBrace + "HOST.HOST}"},
                     {"location", "Row " + kBrace + "#ROW}"},
                     {"model", kBrace + kBrace + "HOST.NAME}.regsub(\"(.*)\",\\1)}"},
                     {"serialno_a", "FOC1"},
                     {"os", "17" + kNul + ".9"},
                 }));
  EXPECT_EQ(hostDescription((*e.Nodes)[0]),
            "Imported from Orion by tarnwick.\nOrion node ID: 5\nMachine type: Linux " + kBrace +
                "HOST.HOST}\nsysObjectID: 1.3.6.1.4.1.8072.3.2.10");
  // Each change is listed, with its reason.
  const std::string why = whyOf(h);
  // The expected reasons are put together from the same two constants as the texts, so the symbol
  // in a reason is the one that was written.
  const std::string macro = ": '{' written as '" + kBrace + "' (Zabbix would read a macro)";
  const std::string control = ": control characters written as their symbols (" + kNul +
                              " for NUL, at which Zabbix cuts a text)";
  // A tag is named in its reason as it was written, not as the property was called. The NUL stands
  // in both the name and the value of one property, and its one reason is listed under the tag's
  // new name.
  for (const std::string& line :
       {"description" + macro, "tag \"orion.vendor\"" + macro, "tag \"Owner\"" + macro,
        "tag \"" + kBrace + "?last(/h/k)}\"" + macro, "tag \"nul" + kNul + "name\"" + control,
        "inventory vendor" + macro, "inventory hardware" + macro, "inventory location" + macro,
        "inventory model" + macro, "inventory os" + control}) {
    EXPECT_NE(why.find(line + "\n"), std::string::npos) << line << "\n" << why;
  }
  // A reason appears only where a text was changed: these properties hold a lone "}", "$1", a
  // newline or a tab, and are kept whole.
  EXPECT_EQ(why.find("Plain"), std::string::npos) << why;
  EXPECT_EQ(why.find("Lines"), std::string::npos) << why;
  EXPECT_EQ(why.find("visible name"), std::string::npos) << why;
  // Zabbix would cut both captions at the NUL and show two hosts "dup".
  EXPECT_EQ(plan.nodes[1].visible, "dup" + kNul + "a");
  // The NUL becomes a visible symbol instead of an end, so the names stay different and neither
  // needs an ID added.
  EXPECT_EQ(plan.nodes[2].visible, "dup" + kNul + "b");
  EXPECT_NE(whyOf(plan.nodes[1]).find("visible name" + control), std::string::npos)
      << whyOf(plan.nodes[1]);
}

TEST(ZabbixPlan, CustomPropertiesNeverDoubleOrContradictOwnTags) {
  // A property equal to one of the node's own tags is dropped, and another one that begins with
  // "orion." gets "custom." in front. The prefix is added before the cut: "custom.orion." takes 13
  // characters, which leaves 242 of the 260 x's. "orion.unmanaged" with "false" counts as already
  // set on a managed node although no such tag is written. "orion" without the dot is free for the
  // user.
  struct Case {
    std::string name, value;
    std::vector<std::pair<std::string, std::string>> tags;  // between own tags
    std::string why;
  } cases[] = {
      // The same tag as one of tarnwick's adds nothing.
      {"orion.node_id", "3", {}, "no tag (the same tag and value already set)"},
      {"orion.vendor", "Cisco", {}, "no tag (the same tag and value already set)"},
      {"orion.poll_method", "SNMP", {}, "no tag (the same tag and value already set)"},
      {"orion.unmanaged", "false", {}, "no tag (the same tag and value already set)"},
      // Any other tag named "orion." is renamed.
      {"orion.node_id",
       "999",
       {{"custom.orion.node_id", "999"}},
       "tag \"custom.orion.node_id\" (orion. tags are tarnwick's)"},
      {"orion.unmanaged",
       "true",
       {{"custom.orion.unmanaged", "true"}},
       "tag \"custom.orion.unmanaged\" (orion. tags are tarnwick's)"},
      {"orion.vendor", "Other", {{"custom.orion.vendor", "Other"}}, "custom.orion.vendor"},
      {"orion.site", "Leeds", {{"custom.orion.site", "Leeds"}}, "custom.orion.site"},
      {"orion." + std::string(260, 'x'),
       "v",
       {{"custom.orion." + std::string(242, 'x'), "v"}},
       "cut to 255 characters"},
      // Zabbix compares tag names with letter case: these are other tags.
      {"Orion.Vendor", "Other", {{"Orion.Vendor", "Other"}}, ""},
      {"ORION.NODE_ID", "999", {{"ORION.NODE_ID", "999"}}, ""},
      {"orion", "x", {{"orion", "x"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.value);
    // The ID 3 matters: "orion.node_id" with "3" repeats the node's own tag, while "999"
    // contradicts it and is renamed.
    auto n = node(3, "n");
    n.Vendor = "Cisco";
    n.CustomProperties = std::map<std::string, std::string>{{c.name, c.value}};
    auto e = estateOf({n});
    auto plan = planOf(e);
    std::vector<std::pair<std::string, std::string>> want = {{"orion.poll_method", "SNMP"},
                                                             {"orion.vendor", "Cisco"}};
    // Custom tags come after the node's own; the node is managed, so no "orion.unmanaged" tag
    // follows them.
    want.insert(want.end(), c.tags.begin(), c.tags.end());
    EXPECT_EQ(tagsOf((*e.Nodes)[0]), want);
    const std::string why = whyOf(plan.nodes[0]);
    // The empty case is tested apart, since a search for an empty text succeeds in any text and
    // would let an unexpected reason pass.
    if (c.why.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

// No tag says nothing: an empty custom property gives none, and
// "orion.unmanaged" is set only on an unmanaged node.
TEST(ZabbixPlan, NoTagForAnEmptyPropertyOrAManagedNode) {
  using Tags = std::vector<std::pair<std::string, std::string>>;
  // The field want holds only what follows the two own tags, so an empty list means that the
  // property or the status added nothing.
  struct Case {
    const char* what;
    std::map<std::string, std::string> props;
    int64_t status;
    Tags want;  // after the own tags orion.poll_method and orion.vendor
  };
  // A value of blanks counts as empty. A node that is down gets no "orion.unmanaged" tag: being
  // down is not the same as being unmanaged.
  const Case cases[] = {
      {"empty and blank properties",
       {{"Owner", ""}, {"Site", "  "}, {"Rack", "R1"}},
       1,
       Tags{{"Rack", "R1"}}},
      {"an unmanaged node",
       {{"Owner", ""}},
       estate::kNodeStatusUnmanaged,
       Tags{{"orion.unmanaged", "true"}}},
      {"a managed node saying so", {{"orion.unmanaged", "false"}}, 1, Tags{}},
      {"a down node", {}, estate::kNodeStatusDown, Tags{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = node(3, "n");
    n.Vendor = "Cisco";
    n.Status = c.status;
    n.CustomProperties = c.props;
    auto e = estateOf({n});
    Tags want = {{"orion.poll_method", "SNMP"}, {"orion.vendor", "Cisco"}};
    // The order is part of the comparison: own tags first, then properties, then
    // "orion.unmanaged".
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(tagsOf((*e.Nodes)[0]), want);
  }
}

// Tags are kept once per host through a table, whatever their number: names
// that become one when cut to 255 characters, with the same or another value.
TEST(ZabbixPlan, ManyCustomPropertiesEachTagOnce) {
  // A search through the earlier tags for each new one would take time that grows with the square
  // of their number; with 40,000 properties that would show.
  auto n = node(1, "n");
  std::map<std::string, std::string> props;
  const std::string longName(255, 'k');
  // The long names differ only after 255 characters, so all 20,000 become one name. With i % 100
  // as the value, 100 different pairs remain of them. The "p" names stay short and different, so
  // each keeps its tag even though the value is the same.
  for (int i = 0; i < 20000; ++i) {
    props[longName + std::to_string(i)] = std::to_string(i % 100);
    props["p" + std::to_string(i)] = "v";
  }
  n.CustomProperties = props;
  auto e = estateOf({n});
  auto plan = planOf(e);
  HostTexts texts;
  hostTexts((*e.Nodes)[0], nullptr, texts);
  // Own tags (2), 20,000 "p" tags and one cut name with 100 values.
  ASSERT_EQ(texts.tags.size(), 2u + 20000u + 100u);
  // The set holds views into texts, which outlives it. Name and value together are the key, as one
  // name may appear with several values.
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const auto& t : texts.tags) EXPECT_TRUE(seen.insert({t.name, t.value}).second) << t.name;
  size_t repeats = 0;
  // Each dropped property has a reason of its own. Of the 20,000 long names 100 give a tag, so
  // 19,900 reasons are expected.
  for (auto w : plan.nodes[0].why)
    repeats += w.ends_with(": no tag (the same tag and value already set)");
  EXPECT_EQ(repeats, 20000u - 100u);
}

TEST(ZabbixPlan, CustomPollers) {
  // One node for each outcome: sw can take a poller, win has no SNMP interface, and gone has no
  // address and is left out.
  auto sw = node(1, "sw");
  auto win = node(2, "win");
  win.ObjectSubType = "WMI";
  auto gone = node(3, "gone");
  gone.IPAddress = "";
  auto e = estateOf({sw, win, gone});
  using zabbix_test::poller;
  using Ids = std::vector<int64_t>;
  // p1 names node 1 twice, and nodes 2 and 3 that cannot take it. p3 is of kind "I", p4 is
  // assigned to no node and p5 has a name in place of a numeric OID; these three are listed
  // instead of translated. The kind may be written "N" or "Node".
  e.CustomPollers = std::vector<estate::CustomPoller>{
      poller("p1", "ifInErrorsTotal", ".1.3.6.1.2.1.2.2.1.14", "N", "Counter", "errors",
             Ids{1, 1, 2, 3}),
      poller("p2", "temp", "1.3.6.1.4.1.9.9.13.1.3.1.3.1", "Node", "Gauge", "celsius", Ids{1}),
      poller("p3", "ifHC", "1.3.6.1.2.1.31.1.1.1.9", "I", "Counter", "", Ids{1}),
      poller("p4", "status", "1.3.6.1.4.1.1.1.0", "N", "Enum", "", std::nullopt),
      poller("p5", "named", "sysName", "N", "Raw Value", "", Ids{1}),
      // The same name twice: the second template gets a name of its own.
      poller("p6", "temp", "1.3.6.1.4.1.9.9.13.1.3.1.3.2", "N", "Raw Value", "", Ids{1}),
  };
  auto plan = planOf(e);
  ASSERT_EQ(plan.pollers.size(), 3u);
  const auto& p1 = plan.pollers[0];
  // "Orion poller " is 13 characters, "ifInErrorsTotal" 15 and the underscore 1, so the digest
  // starts at 29 and its 8 characters end the name at 37.
  ASSERT_EQ(p1.templateName.size(), 37u);
  const std::string digest = p1.templateName.substr(29);
  EXPECT_EQ(p1.templateName, "Orion poller ifInErrorsTotal_" + digest);
  EXPECT_EQ(p1.visibleName, "Orion poller ifInErrorsTotal (" + digest + ")");
  // The leading dot is gone. The plan keeps one spelling of an OID, so that both spellings give
  // the same digest.
  EXPECT_EQ(p1.oid, "1.3.6.1.2.1.2.2.1.14");
  EXPECT_EQ(p1.valueType, "FLOAT");
  EXPECT_TRUE(p1.perSecond);
  EXPECT_EQ(p1.units, "errors");
  // An entry's column (TABLE.1.COLUMN): its rows discovered.
  EXPECT_TRUE(p1.table);
  // {#SNMPINDEX} is filled in for each discovered row, which gives every row an item key of its
  // own. The digest keeps the keys of different pollers apart on one host.
  EXPECT_EQ(p1.key, "orion.poller[\"ifInErrorsTotal_" + digest + "\",{#SNMPINDEX}]");
  EXPECT_EQ(p1.discoveryKey, "orion.poller.discovery[\"ifInErrorsTotal_" + digest + "\"]");
  EXPECT_EQ(p1.walkKey, "orion.poller.walk[\"ifInErrorsTotal_" + digest + "\"]");
  EXPECT_TRUE(uuidShaped(p1.discoveryUuid));
  EXPECT_TRUE(uuidShaped(p1.walkUuid));
  EXPECT_EQ(p1.hosts, 1u);  // the WMI node has no SNMP interface; node 3 is left out
  EXPECT_TRUE(uuidShaped(p1.templateUuid));
  EXPECT_TRUE(uuidShaped(p1.itemUuid));
  EXPECT_EQ(plan.pollers[1].valueType, "FLOAT");
  EXPECT_FALSE(plan.pollers[1].perSecond);
  EXPECT_EQ(plan.pollers[2].templateName.substr(0, 18), "Orion poller temp_");
  // A Raw Value without a unit is taken as text; p2, a Gauge, is a number.
  EXPECT_EQ(plan.pollers[2].valueType, "CHAR");
  // Both "temp" pollers are linked to node 1, and a host cannot have two items with the same key.
  EXPECT_NE(plan.pollers[2].key, plan.pollers[1].key);
  // These are indexes into plan.pollers. The poller assigned to node 1 twice is linked once.
  EXPECT_EQ(plan.nodes[0].pollers, (std::vector<size_t>{0, 1, 2}));
  EXPECT_TRUE(plan.nodes[1].pollers.empty());
  EXPECT_EQ(plan.nodes[1].why.back(),
            "custom poller \"ifInErrorsTotal\" not linked: the host has no SNMP interface");
  // The listed pollers keep the document's order, and each is named by its ID, as pollers may
  // share a name.
  ASSERT_EQ(plan.pollersListed.size(), 3u);
  EXPECT_EQ(plan.pollersListed[0].subject, "poller:p3");
  EXPECT_EQ(plan.pollersListed[1].subject, "poller:p4");
  EXPECT_EQ(plan.pollersListed[2].subject, "poller:p5");
  // A host may not take a generated template's name.
  auto clash = node(9, plan.pollers[1].templateName);
  e.Nodes->push_back(clash);
  auto again = planOf(e);
  EXPECT_EQ(again.nodes.back().host, plan.pollers[1].templateName + "_9");
}

// Two estates (two Orion sites) with a poller of one name: the templates
// share a name and a uuid only when their items poll the same thing, so the
// second import cannot point the first site's hosts at another OID.
TEST(ZabbixPlan, PollerTemplatesAreNamedByWhatTheyPoll) {
  // A row is one change to the poller of the first site; same tells whether the template must
  // still be the same one.
  struct Case {
    const char* what;
    const char *oid, *type, *unit;
    bool same;
  };
  const Case cases[] = {
      {"the same poller under another ID", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Gauge", "%", true},
      {"a leading dot of the OID", ".1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Gauge", "%", true},
      {"another OID", "1.3.6.1.4.1.2636.3.1.13.1.8.9.1.0.0", "Gauge", "%", false},
      {"another value type", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Enumeration", "%", false},
      {"a Raw Value of the same unit (the same number)", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1",
       "Raw Value", "%", true},
      {"a Raw Value of no unit (text)", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Raw Value", "", false},
      {"timeticks (a multiplier)", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Gauge", "timeticks", false},
      {"the column of the same OID (a table)", "1.3.6.1.4.1.9.9.109.1.1.1.1.8", "Gauge", "%",
       false},
      {"a counter (change per second)", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Counter", "%", false},
      {"another unit", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Gauge", "percent", false},
  };
  // Each call builds an estate and a plan of its own, as a separate run would. The poller is
  // returned by value because the plan ends with the call; if there is none, an empty one is
  // returned and the comparisons report it.
  auto planned = [](const char* id, const char* oid, const char* type, const char* unit) {
    auto e = estateOf({node(1, "sw")});
    e.CustomPollers = std::vector<estate::CustomPoller>{
        zabbix_test::poller(id, "cpu", oid, "N", type, unit, std::vector<int64_t>{1})};
    auto p = makePlan(e, {});
    EXPECT_TRUE(p);
    EXPECT_EQ(p->pollers.size(), 1u);
    return p->pollers.empty() ? PollerPlan{} : p->pollers[0];
  };
  // The two sites use different poller IDs, so a name or uuid that depended on the ID would fail
  // the rows that expect equality.
  const PollerPlan first = planned("site-a-1", "1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", "Gauge", "%");
  EXPECT_TRUE(first.templateName.starts_with("Orion poller cpu_")) << first.templateName;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PollerPlan other = planned("site-b-7", c.oid, c.type, c.unit);
    // Names, uuids and key have to agree or differ together. A template with the same uuid but
    // another key would let an import change what the first site polls.
    EXPECT_EQ(other.templateName == first.templateName, c.same) << other.templateName;
    EXPECT_EQ(other.visibleName == first.visibleName, c.same) << other.visibleName;
    EXPECT_EQ(other.templateUuid == first.templateUuid, c.same);
    EXPECT_EQ(other.itemUuid == first.itemUuid, c.same);
    EXPECT_EQ(other.key == first.key, c.same);
  }
  // In one estate, two pollers of one name that poll the same thing still
  // get two templates (the second with its ID's digest), and so do their
  // visible names and keys.
  auto e = estateOf({node(1, "sw")});
  // "cpu" and "CPU" differ in letter case only and still clash, as host names do.
  e.CustomPollers = std::vector<estate::CustomPoller>{
      zabbix_test::poller("a", "cpu", "1.3.6.1.4.1.9.9.1.0", "N", "Gauge", "", {{1}}),
      zabbix_test::poller("b", "CPU", "1.3.6.1.4.1.9.9.1.0", "N", "Gauge", "", {{1}})};
  auto plan = planOf(e);
  ASSERT_EQ(plan.pollers.size(), 2u);
  const auto &a = plan.pollers[0], &b = plan.pollers[1];
  // "Orion poller cpu" is 16 characters, so substr(16) is the underscore and digest that both
  // pollers share. The second name adds another underscore and 8 characters made from its ID.
  EXPECT_EQ(b.templateName, "Orion poller CPU" + a.templateName.substr(16) + "_" +
                                b.templateName.substr(b.templateName.size() - 8));
  // The names are compared by their clash keys, since names that differ only in letter case would
  // still be equal to the database.
  EXPECT_NE(clashKey(a.visibleName), clashKey(b.visibleName));
  EXPECT_NE(a.key, b.key);
  EXPECT_EQ(plan.nodes[0].pollers.size(), 2u);
  // A long name is cut before the digest: names stay within 128 characters.
  auto longName = estateOf({node(1, "sw")});
  // The template name keeps 119 characters, then "_" and the 8 of the digest, which makes 128. The
  // visible name needs 11 for the digest with its space and brackets, so one more cut of the x's
  // is made there.
  longName.CustomPollers = std::vector<estate::CustomPoller>{zabbix_test::poller(
      "l", std::string(200, 'x'), "1.3.6.1.4.1.9.9.1.0", "N", "Gauge", "", {{1}})};
  auto cut = planOf(longName);
  ASSERT_EQ(cut.pollers.size(), 1u);
  EXPECT_EQ(cut.pollers[0].templateName.size(), 128u);
  EXPECT_EQ(cut.pollers[0].visibleName.size(), 128u);
  EXPECT_EQ(cut.pollers[0].templateName.substr(119, 1), "_");
  EXPECT_TRUE(cut.pollers[0].visibleName.ends_with(")"));
}

// WMI and agent nodes were polled without a Zabbix agent: by default they get
// ICMP Ping alone and their rows say which agent template to link once the
// agent runs; with --zabbix-agents they get it. Other nodes are the same
// either way.
// Every form and value type of a custom poller, as the plan makes them: a
// scalar's item, a column's discovery rule, the value type, units and
// multiplier, and what was told from what (the document holds neither the
// get type nor the interval). An unknown value type is listed, not guessed.
TEST(ZabbixPlan, PollerFormsAndValueTypes) {
  using zabbix_test::poller;
  using Ids = std::vector<int64_t>;
  // An OID that ends in ".0" is a single value and is polled as it stands; the columns have no
  // instance at the end and need a discovery rule. A Raw Value is a number when it has a unit and
  // text when it has none. Timeticks are hundredths of a second, so the multiplier 0.01 turns
  // 360,000 of them into 3,600 seconds.
  struct Case {
    const char *id, *oid, *type, *unit;
    bool table;
    const char *valueType, *units, *multiplier;
    bool perSecond;
  };
  const Case cases[] = {
      {"scalar-gauge", "1.3.6.1.4.1.9.9.48.1.1.1.5.0", "Gauge", "bytes", false, "FLOAT", "bytes",
       "", false},
      {"column-counter", "1.3.6.1.2.1.31.1.1.1.9", "Counter", "packets", true, "FLOAT", "packets",
       "", true},
      {"column-raw", ".1.3.6.1.4.1.9.9.13.1.3.1.3", "Raw Value", "celsius", true, "FLOAT",
       "celsius", "", false},
      {"column-enum", "1.3.6.1.4.1.9.9.13.1.4.1.3", "Enumeration", "", true, "UNSIGNED", "", "",
       false},
      {"scalar-ticks", "1.3.6.1.4.1.318.1.1.1.2.2.3.0", "Raw Value", "timeticks", false, "UNSIGNED",
       "uptime", "0.01", false},
      {"scalar-text", "1.3.6.1.2.1.1.5.0", "Raw Value", "", false, "CHAR", "", "", false},
  };
  // Both versions must give the same result but for the walk item, which the plan for 6.0 does
  // without.
  for (Version v : {Version::V70, Version::V60}) {
    SCOPED_TRACE(std::string(versionText(v)));
    auto e = estateOf({node(1, "sw")});
    // The list is optional, so it has to hold an empty vector before anything can be added through
    // it.
    e.CustomPollers = std::vector<estate::CustomPoller>{};
    for (const auto& c : cases)
      e.CustomPollers->push_back(poller(c.id, c.id, c.oid, "N", c.type, c.unit, Ids{1}));
    e.CustomPollers->push_back(
        poller("odd", "odd", "1.3.6.1.4.1.9.1.0", "N", "Absolute", "", Ids{1}));
    auto plan = makePlan(e, {v, {}});
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->pollers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      const PollerPlan& t = plan->pollers[i];
      SCOPED_TRACE(c.id);
      // The tail is the poller's name and digest, such as "scalar-gauge_" and 8 characters; the
      // same text is expected inside the item, discovery and walk keys.
      const std::string tail = t.templateName.substr(std::string("Orion poller ").size());
      EXPECT_EQ(t.table, c.table);
      EXPECT_EQ(t.valueType, c.valueType);
      EXPECT_EQ(t.units, c.units);
      EXPECT_EQ(t.multiplier, c.multiplier);
      EXPECT_EQ(t.perSecond, c.perSecond);
      // The item is shown under the poller's plain name, without prefix or digest.
      EXPECT_EQ(t.itemName, c.id);
      if (c.table) {
        EXPECT_EQ(t.key, "orion.poller[\"" + tail + "\",{#SNMPINDEX}]");
        EXPECT_EQ(t.discoveryKey, "orion.poller.discovery[\"" + tail + "\"]");
        EXPECT_EQ(t.walkKey.empty(), v == Version::V60);
        EXPECT_TRUE(
            t.told.starts_with("a table column, its rows discovered (told from the OID: "
                               "the document does not hold the poller's get type); "))
            << t.told;
      } else {
        EXPECT_EQ(t.key, "orion.poller[\"" + tail + "\"]");
        // A single value has nothing to discover, so both keys stay empty in either version.
        EXPECT_TRUE(t.discoveryKey.empty());
        EXPECT_TRUE(t.walkKey.empty());
        EXPECT_TRUE(t.told.starts_with("an instance, polled as it is (told from the OID"))
            << t.told;
      }
      EXPECT_TRUE(t.told.ends_with("; every 5m (the document holds no poll interval)")) << t.told;
      // The digest is computed from the plan's own values, such as the OID without its leading
      // dot, and takes in neither the poller's ID nor its name.
      EXPECT_EQ(t.templateName,
                "Orion poller " + std::string(c.id) + "_" +
                    pollerDigest(t.oid, t.valueType, t.units, t.perSecond, t.table, t.multiplier));
    }
    // The poller of unknown type makes no template and is linked to no host, yet it is reported
    // with the types that would have been accepted.
    ASSERT_EQ(plan->pollersListed.size(), 1u);
    EXPECT_EQ(plan->pollersListed[0].subject, "poller:odd");
    EXPECT_EQ(plan->pollersListed[0].text,
              "\"odd\": value type \"Absolute\" is not one tarnwick knows (Counter, Rate, Gauge, "
              "Raw Value, Enum, Enumeration, TimeTicks, Text); not translated");
    EXPECT_EQ(plan->nodes[0].pollers.size(), std::size(cases));
  }
}

TEST(ZabbixPlan, AgentlessNodesWaitForTheirAgent) {
  // The agent template is chosen by machine type. With none given there is nothing to choose by,
  // so the node keeps ICMP Ping even with the switch, and its reason names both templates. An SNMP
  // node of the same machine type gets the SNMP template in both runs.
  struct Case {
    const char *poll, *machine;
    std::vector<std::string> without, with;
    const char* then;  // the template the row names; "" for none
  };
  using V = std::vector<std::string>;
  const Case cases[] = {
      {"WMI", "Windows 2019 Server", V{"ICMP Ping"}, V{"Windows by Zabbix agent", "ICMP Ping"},
       "then link Windows by Zabbix agent (or run analyze with --zabbix-agents)"},
      {"Agent", "Red Hat Enterprise Linux 9", V{"ICMP Ping"},
       V{"Linux by Zabbix agent", "ICMP Ping"},
       "then link Linux by Zabbix agent (or run analyze with --zabbix-agents)"},
      {"Agent", "", V{"ICMP Ping"}, V{"ICMP Ping"},
       "then link Windows by Zabbix agent or Linux by Zabbix agent"},
      {"SNMP", "Windows 2019 Server", V{"Windows by SNMP"}, V{"Windows by SNMP"}, ""},
      {"ICMP", "Windows 2019 Server", V{"ICMP Ping"}, V{"ICMP Ping"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.poll) + " " + c.machine);
    auto n = node(1, "n");
    n.ObjectSubType = c.poll;
    n.MachineType = c.machine;
    const auto e = estateOf({n});
    // The plan is made twice from the same estate, so the switch is the only thing that can change
    // the result.
    for (const bool agents : {false, true}) {
      auto plan = makePlan(e, {Version::V70, {}, agents});
      ASSERT_TRUE(plan);
      const HostPlan& h = plan->nodes.at(0);
      EXPECT_EQ(zabbix_test::texts(h.templates), agents ? c.with : c.without) << agents;
      std::string why;
      for (auto w : h.why) why += std::string(w) + "; ";
      // A node waits when the switch is off and its row names a template. The std::string is
      // needed to compare the text and not the pointer.
      const bool waits = !agents && std::string(c.then) != "";
      EXPECT_EQ(h.awaitsAgent, waits) << why;
      // The search must succeed exactly when the node waits. Where no template is named, only the
      // start of the sentence is looked for, and it must be absent.
      EXPECT_EQ(why.find("ICMP Ping only until a Zabbix agent is deployed on it; " +
                         std::string(c.then)) != std::string::npos,
                waits)
          << why;
    }
  }
}

// An ESXi host is discovered again by its vCenter's VMware template: left out
// when the estate holds a vCenter (told by its sysObjectID or machine type),
// else a host tagged orion.vmware=esxi; either way listed.
TEST(ZabbixPlan, EsxiHostsBesideTheirVCenter) {
  auto esxi = [](int64_t id, const char* oid, const char* machine) {
    auto n = node(id, "esx-" + std::to_string(id));
    n.Vendor = "VMware Inc.";
    n.SysObjectID = oid;
    n.MachineType = machine;
    return n;
  };
  // Either sign is enough for an ESXi host: node 2 has only the machine type and node 3 only the
  // sysObjectID.
  const std::vector<estate::Node> hosts = {
      esxi(1, "1.3.6.1.4.1.6876.4.1", "VMware ESXi 8.0.1"),
      esxi(2, "", "VMware ESX Server 4.1"),
      esxi(3, "1.3.6.1.4.1.6876.4.1", ""),
  };
  struct Case {
    const char* what;
    std::vector<estate::Node> extra;
    bool leftOut;
  };
  // The vCenter has no vendor and is polled by ICMP, so it can be told only by the sysObjectID or
  // the machine type that the row gives it.
  auto vc = [](const char* oid, const char* machine) {
    auto n = node(9, "vc-01");
    n.SysObjectID = oid;
    n.MachineType = machine;
    n.ObjectSubType = "ICMP";
    return n;
  };
  // The second row has a VMware vendor and a sysObjectID under the same company number, yet it
  // must count as neither a host nor a vCenter.
  const Case cases[] = {
      {"no vCenter", {}, false},
      {"a VMware node that is neither", {esxi(9, "1.3.6.1.4.1.6876.60", "VMware NSX")}, false},
      {"a vCenter by sysObjectID", {vc("1.3.6.1.4.1.6876.4.3", "")}, true},
      {"a vCenter by machine type", {vc("", "VMware vCenter Server Appliance")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto nodes = hosts;
    // The vCenter comes after the ESXi hosts, so the plan has to look through the whole estate
    // before it can decide on the first node.
    nodes.insert(nodes.end(), c.extra.begin(), c.extra.end());
    const auto e = estateOf(nodes);
    auto plan = planOf(e);
    for (size_t i = 0; i < hosts.size(); ++i) {
      const HostPlan& h = plan.nodes[i];
      EXPECT_TRUE(h.esxi) << i;
      EXPECT_EQ(h.status == HostStatus::LeftOut, c.leftOut) << i;
      ASSERT_FALSE(h.why.empty());
      if (c.leftOut) {
        // The reason comes first in the list and names the vCenter by caption and ID, so that a
        // reader can see which node takes over the host.
        EXPECT_EQ(h.why.front(),
                  "ESXi host: left out, the VMware template on the estate's vCenter (\"vc-01\", "
                  "node 9) discovers it");
        EXPECT_TRUE(h.host.empty());
      } else {
        EXPECT_TRUE(h.why.front().starts_with("ESXi host, and the estate holds no vCenter"));
      }
    }
    // The added nodes keep their own handling: neither a vCenter nor another VMware product is
    // marked as an ESXi host.
    for (size_t i = hosts.size(); i < nodes.size(); ++i) EXPECT_FALSE(plan.nodes[i].esxi);
    // The tag is in the import file, on the ESXi hosts only.
    const std::string file = plan.hosts.empty() ? "" : importFile(e, plan, 1);
    // The text is searched as it stands in the file, so it relies on the writer putting "tag"
    // before "value" without spaces.
    const std::string tag = R"({"tag":"orion.vmware","value":"esxi"})";
    size_t tags = 0;
    // The search goes on one character after the last match until none is found, which counts the
    // tags: three without a vCenter, none with one.
    for (size_t at = file.find(tag); at != std::string::npos; at = file.find(tag, at + 1)) ++tags;
    EXPECT_EQ(tags, c.leftOut ? 0u : hosts.size());
  }
}

TEST(ZabbixPlan, RedactedEstateIsRefused) {
  const std::string line =
      "the estate is redacted: its keyed tokens are neither host names nor addresses; run "
      "analyze --zabbix on the unredacted document";
  // Three ways to tell a redacted estate: the flag of its source, a token as caption, and a token
  // as address. The last two have no flag set, so the nodes themselves must be looked at.
  auto flagged = estateOf({node(1, "a")});
  flagged.Source.Redacted = true;
  auto tokens = estateOf({node(1, "redacted-0123456789abcdef")});
  auto address = estateOf({node(1, "a")});
  (*address.Nodes)[0].IPAddress = "redacted-fedcba9876543210";
  // Which sign gave the estate away does not matter: the one refusal text is the same for all
  // three.
  for (const auto* e : {&flagged, &tokens, &address}) {
    auto p = makePlan(*e, {});
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().text, line);
  }
  // A token is "redacted-" and 16 hexadecimal digits in small letters; capitals or 15 digits do
  // not count. An ordinary name such as "redacted-host" therefore does not stop the plan.
  EXPECT_TRUE(estate::isRedactedToken("redacted-0123456789abcdef"));
  EXPECT_FALSE(estate::isRedactedToken("redacted-0123456789ABCDEF"));
  EXPECT_FALSE(estate::isRedactedToken("redacted-0123456789abcde"));
  const auto plain = estateOf({node(1, "redacted-host")});
  EXPECT_TRUE(makePlan(plain, {}));
}

TEST(ZabbixPlan, MacrosToSet) {
  auto snmp = node(1, "a");
  auto esx = node(2, "esx");
  // The vendor alone brings in the VMware macros for this node. It is polled by SNMP as well, so
  // it is also the second host under {$SNMP_COMMUNITY}.
  esx.Vendor = "VMware Inc";
  auto wmi = node(3, "w");
  wmi.ObjectSubType = "WMI";
  const auto doc = estateOf({snmp, esx, wmi});
  auto plan = planOf(doc);
  // A list of pairs and not a map, because "(no macro)" stands twice, once for each step that the
  // WMI node needs, and because the order is compared too.
  std::vector<std::pair<std::string, size_t>> macros;
  for (const auto& m : plan.macros) macros.emplace_back(m.subject, m.hosts);
  EXPECT_EQ(macros, (std::vector<std::pair<std::string, size_t>>{
                        {"{$SNMP_COMMUNITY}", 2},
                        {"{$VMWARE.URL}, {$VMWARE.USERNAME}, {$VMWARE.PASSWORD}", 1},
                        {"(no macro)", 1},
                        {"(no macro)", 1}}));  // WMI: an agent, and its template then
}

}  // namespace
