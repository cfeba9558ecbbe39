// The import files: how hosts are split into files, what each file declares,
// and the two versions' forms.
#include <gtest/gtest.h>
#include <simdjson.h>

#include "plan_fixture.hpp"
#include "support/decoded_estate.hpp"
#include "support/zabbix_estates.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/uuid.hpp"

namespace {

using namespace zabbix;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(ZabbixImportFile, FileNames) {
  EXPECT_EQ(fileName(1), "hosts-0001.json");
  EXPECT_EQ(fileName(42), "hosts-0042.json");
  EXPECT_EQ(fileName(12345), "hosts-12345.json");
}

// 2,500 hosts make three files of 1,000, 1,000 and 500; each declares only the
// groups and poller templates its own hosts use.
TEST(ZabbixImportFile, SplitsAtAThousandHostsAndDeclaresWhatEachFileUses) {
  std::vector<estate::Node> nodes;
  for (int64_t id = 1; id <= 2501; ++id) {
    auto n = zabbix_test::node(id, "n" + std::to_string(id));
    n.GroupIDs = std::vector<int64_t>{id <= 1000 ? 1 : 2};
    nodes.push_back(n);
  }
  nodes[5].IPAddress = "";  // left out: not counted
  auto e = zabbix_test::estateOf(nodes);
  e.Groups =
      std::vector<estate::Group>{zabbix_test::group(1, "first"), zabbix_test::group(2, "second")};
  e.CustomPollers = std::vector<estate::CustomPoller>{zabbix_test::poller(
      "p", "late", "1.3.6.1.4.1.9.1", "N", "Counter", "", std::vector<int64_t>{2400})};
  auto plan = makePlan(e, {});
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->hosts.size(), 2500u);
  ASSERT_EQ(fileCount(*plan), 3u);
  const std::string f1 = importFile(e, *plan, 1), f2 = importFile(e, *plan, 2),
                    f3 = importFile(e, *plan, 3);
  EXPECT_EQ(count(f1, "\"host\":"), 1000u);
  EXPECT_EQ(count(f2, "\"host\":"), 1000u);
  EXPECT_EQ(count(f3, "\"host\":"), 500u);
  // The first file ends with node 1001 (node 6 is left out); the second starts with 1002.
  EXPECT_NE(f1.find("\"host\":\"n1001\""), std::string::npos);
  EXPECT_NE(f2.find("\"host\":\"n1002\""), std::string::npos);
  EXPECT_EQ(f1.find("\"host\":\"n6\""), std::string::npos);
  const std::string first = "{\"uuid\":\"" + stableUuid(UuidKind::HostGroup, "Orion/first") +
                            "\",\"name\":\"Orion/first\"}";
  EXPECT_EQ(count(f1, first), 1u) << f1.substr(0, 400);
  EXPECT_EQ(f2.find("Orion/first"), std::string::npos);
  EXPECT_EQ(count(f2, "\"name\":\"Orion/second\""), 1001u);  // declared once, used 1,000 times
  EXPECT_EQ(f1.find("\"templates\":[{\"uuid\""), std::string::npos);
  EXPECT_EQ(f1.find("template_groups"), std::string::npos);
  EXPECT_NE(f3.find("\"template_groups\""), std::string::npos);
  // The template by its technical name (with the digest of what it polls),
  // its visible name, and the one host's link by the technical name.
  ASSERT_EQ(plan->pollers.size(), 1u);
  const std::string& name = plan->pollers[0].templateName;
  EXPECT_TRUE(name.starts_with("Orion poller late_")) << name;
  EXPECT_NE(f3.find("\"template\":\"" + name + "\",\"name\":\"Orion poller late (" +
                    name.substr(18) + ")\""),
            std::string::npos);
  EXPECT_EQ(count(f3, "\"name\":\"" + name + "\""), 1u);
  // The same plan gives the same bytes.
  auto again = makePlan(e, {});
  EXPECT_EQ(importFile(e, *again, 3), f3);
}

// Every text of an import file with its path ("hosts/tags/value"), keys too.
void textsOf(simdjson::dom::element e, const std::string& path,
             std::vector<std::pair<std::string, std::string>>& out) {
  simdjson::dom::object object;
  simdjson::dom::array array;
  std::string_view text;
  if (e.get_object().get(object) == simdjson::SUCCESS) {
    for (auto [k, v] : object) {
      out.emplace_back(path + "/(key)", std::string(k));
      textsOf(v, path + "/" + std::string(k), out);
    }
  } else if (e.get_array().get(array) == simdjson::SUCCESS) {
    for (auto v : array) textsOf(v, path, out);
  } else if (e.get_string().get(text) == simdjson::SUCCESS) {
    out.emplace_back(path, std::string(text));
  }
}

// An estate of every macro form and control character in every text the
// files take from it: in both versions' files, no text holds a '{' but the
// community macro of the interfaces and the visible names (where Zabbix
// expands none), and none a control character but tab, LF and CR.
TEST(ZabbixImportFile, NoEstateTextIsAMacroOrHoldsAControlCharacter) {
  const estate::Estate e = support::decodedEstate(support::hostileTextsEstate());
  for (Version v : {Version::V70, Version::V60}) {
    SCOPED_TRACE(std::string(versionText(v)));
    auto plan = makePlan(e, {v, {}});
    ASSERT_TRUE(plan);
    ASSERT_EQ(fileCount(*plan), 1u);
    ASSERT_EQ(plan->pollers.size(), 2u);
    const std::string file = importFile(e, *plan, 1);
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    ASSERT_EQ(parser.parse(file).get(doc), simdjson::SUCCESS);
    std::vector<std::pair<std::string, std::string>> texts;
    textsOf(doc, "", texts);
    size_t communities = 0, visible = 0;
    for (const auto& [path, text] : texts) {
      SCOPED_TRACE(path + ": " + text);
      for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_FALSE((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7f);
      }
      // A table poller's discovery rule names its own low-level discovery
      // macros; the rest of those texts is still the estate's.
      std::string rest = text;
      if (path.starts_with("/zabbix_export/templates/discovery_rules/")) {
        for (std::string_view own : {"{#SNMPINDEX}", "{#SNMPVALUE}"}) {
          for (size_t at; (at = rest.find(own)) != std::string::npos;) rest.erase(at, own.size());
        }
      }
      if (rest.find('{') == std::string::npos) continue;
      if (path == "/zabbix_export/hosts/interfaces/details/community") {
        EXPECT_EQ(text, kCommunityMacro);
        ++communities;
      } else {
        EXPECT_EQ(path, "/zabbix_export/hosts/name");
        ++visible;
      }
    }
    EXPECT_EQ(communities, plan->hosts.size());
    EXPECT_EQ(visible, 1u);  // "lab {$SNMP_COMMUNITY}", as the caption is
    // What was changed is said on the node's row.
    for (const HostPlan& h : plan->nodes) {
      const auto& n = (*e.Nodes)[h.node];
      if (!n.Caption.starts_with("macro-")) continue;
      std::string why;
      for (auto w : h.why) (why += w) += "\n";
      EXPECT_NE(why.find("tag \"Owner\": '{' written as"), std::string::npos) << why;
      EXPECT_NE(why.find("description: '{' written as"), std::string::npos) << why;
      EXPECT_NE(why.find("inventory serialno_a: '{' written as"), std::string::npos) << why;
    }
  }
}

TEST(ZabbixImportFile, VersionForms) {
  auto n = zabbix_test::node(1, "sw");
  auto e = zabbix_test::estateOf({n});
  e.CustomPollers = std::vector<estate::CustomPoller>{zabbix_test::poller(
      "p", "errs", "1.3.6.1.4.1.9.1.0", "N", "Counter", "errors", std::vector<int64_t>{1})};
  auto p70 = makePlan(e, {Version::V70, {}});
  auto p60 = makePlan(e, {Version::V60, {}});
  ASSERT_TRUE(p70 && p60);
  const std::string f70 = importFile(e, *p70, 1), f60 = importFile(e, *p60, 1);
  EXPECT_TRUE(f70.starts_with("{\"zabbix_export\":{\"version\":\"7.0\",\"host_groups\":["))
      << f70.substr(0, 200);
  EXPECT_TRUE(f60.starts_with("{\"zabbix_export\":{\"version\":\"6.0\",\"groups\":["))
      << f60.substr(0, 200);
  for (const auto* f : {&f70, &f60}) {
    EXPECT_EQ(f->find("\"date\""), std::string::npos);
    EXPECT_TRUE(f->ends_with("}\n"));
    EXPECT_NE(f->find("\"type\":\"CHANGE_PER_SECOND\""), std::string::npos);
    // Every interface field is written: Zabbix fills missing ones with wrong values.
    EXPECT_NE(f->find("\"interfaces\":[{\"type\":\"SNMP\",\"ip\":\"10.0.0.2\",\"dns\":\"\","
                      "\"port\":\"161\",\"useip\":\"YES\",\"default\":\"YES\",\"details\":{"
                      "\"version\":\"SNMPV2\",\"community\":\"{$SNMP_COMMUNITY}\",\"bulk\":"
                      "\"YES\"},\"interface_ref\":\"if1\"}]"),
              std::string::npos)
        << *f;
    EXPECT_NE(f->find("\"tags\":[{\"tag\":\"orion.node_id\",\"value\":\"1\"},"), std::string::npos);
  }
  EXPECT_EQ(count(f70, "\"template_groups\":["), 1u);
  EXPECT_EQ(f60.find("template_groups"), std::string::npos);
  // 6.0 keeps templates in host groups: Templates/Orion is declared among them.
  EXPECT_NE(f60.find("\"name\":\"Templates/Orion\""), std::string::npos);
  EXPECT_NE(f60.find("\"parameters\":[\"\"]"), std::string::npos);
  EXPECT_EQ(f70.find("\"parameters\""), std::string::npos);
}

TEST(ZabbixImportFile, NoHostsNoFiles) {
  auto n = zabbix_test::node(1, "x");
  n.IPAddress = "";
  const auto doc = zabbix_test::estateOf({n});
  auto plan = makePlan(doc, {});
  ASSERT_TRUE(plan);
  EXPECT_EQ(fileCount(*plan), 0u);
  const auto none = zabbix_test::estateOf({});
  EXPECT_EQ(fileCount(*makePlan(none, {})), 0u);
}

}  // namespace
