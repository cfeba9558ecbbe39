// The extraction against the SWIS test service: statements, paging, module
// gates, decode failures, families and the output file. Through the extract
// command, or in process (extractInProcess) where a case looks only at the
// driver's outcome and the statements sent.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "base/time.hpp"
#include "extract_support.hpp"

namespace {

using extract_test::decode;
using extract_test::extract;
using extract_test::extractInProcess;
using extract_test::Fixture;
using extract_test::rows;
using extract_test::serving;
using extract_test::withEnv;

// The constants below hold the whole text of the statements the run is expected to send. Tests
// compare them byte for byte with what was asked, so a column added, moved or respaced in the
// driver needs the same change here. Each paged one names only the first window, which is enough
// wherever a family has fewer than 500 rows: a short page ends the reading.
const std::string kNodes =
    "SELECT NodeID, Caption, IPAddress, DNS, Vendor, MachineType, SysObjectID, ObjectSubType, "
    "Status, Location, UnManaged, UnManageFrom "
    "FROM Orion.Nodes ORDER BY NodeID WITH ROWS 1 TO 500";

// Read with no ORDER BY and no row window, so this is one request, not a paged one. NodeID is left
// out because the value statement built from these names puts NodeID first by itself; a second
// NodeID would ask for the column twice.
const std::string kPropertyNames =
    "SELECT Name "
    "FROM Metadata.Property WHERE EntityName = 'Orion.NodesCustomProperties' "
    "AND IsNavigable = false AND IsInherited = false AND Name != 'NodeID'";

const std::string kInterfaces =
    "SELECT InterfaceID, NodeID, IfName, Index, Alias, TypeName, Speed, MAC, AdminStatus, "
    "OperStatus "
    "FROM Orion.NPM.Interfaces ORDER BY InterfaceID WITH ROWS 1 TO 500";

const std::string kPollers =
    "SELECT CustomPollerID, UniqueName, OID, PollerType, Format, Unit "
    "FROM Orion.NPM.CustomPollers ORDER BY CustomPollerID WITH ROWS 1 TO 500";

const std::string kAssignments =
    "SELECT CustomPollerAssignmentID, CustomPollerID, NodeID, InterfaceID "
    "FROM Orion.NPM.CustomPollerAssignment ORDER BY CustomPollerAssignmentID WITH ROWS 1 TO 500";

// Stops just before the row range: the paging test cuts this prefix off and compares only the
// ranges, while the other tests append "1 TO 500".
const std::string kVolumesPrefix =
    "SELECT VolumeID, NodeID, Caption, Index, Type, Size, VolumeSpaceUsed "
    "FROM Orion.Volumes ORDER BY VolumeID WITH ROWS ";

const std::string kGroups =
    "SELECT ContainerID, Name "
    "FROM Orion.Container ORDER BY ContainerID WITH ROWS 1 TO 500";

// ContainerID repeats for each member of a group, so ordering by it alone would leave rows of one
// group free to move between two windows. The type and the member ID settle the order within a
// group.
const std::string kMembers =
    "SELECT ContainerID, MemberPrimaryID, MemberEntityType "
    "FROM Orion.ContainerMembers "
    "ORDER BY ContainerID, MemberEntityType, MemberPrimaryID WITH ROWS 1 TO 500";

const std::string kAlerts =
    "SELECT AlertID, Name, Enabled, Severity, ObjectType, Trigger, Reset, NotificationSettings "
    "FROM Orion.AlertConfigurations ORDER BY AlertID WITH ROWS 1 TO 500";

const std::string kSubnets =
    "SELECT SubnetId, Address, CIDR, FriendlyName, VLAN, Location "
    "FROM IPAM.Subnet ORDER BY SubnetId WITH ROWS 1 TO 500";

const std::string kNCMNodes =
    "SELECT NodeID, CoreNodeID, Vendor, MachineType, OSVersion "
    "FROM NCM.Nodes ORDER BY CoreNodeID WITH ROWS 1 TO 500";

const std::string kPhysical =
    "SELECT EntityID, NodeID, EntityClass, ContainedIn, FirmwareRevision, Serial, Model "
    "FROM NCM.EntityPhysical ORDER BY EntityID WITH ROWS 1 TO 500";

// The result matters only by being empty or not: with a row the run goes on to kObjects and
// kHistory, without one it ends here and the document says that no alert history is available.
const std::string kHistoryEntity =
    "SELECT FullName "
    "FROM Metadata.Entity WHERE FullName = 'Orion.AlertHistory'";

const std::string kObjects =
    "SELECT AlertObjectID, AlertID "
    "FROM Orion.AlertObjects ORDER BY AlertObjectID WITH ROWS 1 TO 500";

// Only events of type 0 are asked for, so the filter is part of the statement. The window test
// also serves a row with EventType 1, which must not be counted.
const std::string kHistory =
    "SELECT AlertHistoryID, AlertObjectID, EventType, TimeStamp "
    "FROM Orion.AlertHistory WHERE EventType = 0 ORDER BY AlertHistoryID WITH ROWS 1 TO 500";

// Every full list of statements starts with these two. The first also meets connection and login
// failures before anything else does, which is why those errors carry the prefix "Orion version
// probe: ".
const std::vector<std::string> kProbe = {"SELECT TOP 1 EngineVersion FROM Orion.Engines",
                                         "SELECT Name FROM Orion.Module"};

// Joins the parts in the order given, so that an expected list can be put together from kProbe and
// the statements of one run. The tests compare whole vectors, so a statement sent twice, left out
// or sent in another order fails.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Used on the raw output as well as on statements: the exact text shows whether a member is
// written as null, as [] or not at all, and how a number is spelled.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The custom property names and the history entity are both present here, so the optional
// statements are sent too. The value statement lists the columns in the order in which the names
// were served, behind NodeID. A family without rows is still asked once, since only the answer can
// show that it is empty.
TEST(ExtractStatements, AllModulesInFixedOrder) {
  Fixture f;
  f.customProperties({"City", "Rack_2"}).withHistory();
  f.set("Orion.Nodes", R"([{"NodeID":1,"Caption":"a"}])");
  f.set("Orion.NodesCustomProperties", R"([{"NodeID":1,"City":"Rome","Rack_2":4}])");
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  EXPECT_EQ(x.run.out, "");
  EXPECT_EQ(x.run.err, "");
  EXPECT_EQ(x.queries, concat({kProbe,
                               {kNodes, kPropertyNames,
                                "SELECT NodeID, City, Rack_2 FROM Orion.NodesCustomProperties "
                                "ORDER BY NodeID WITH ROWS 1 TO 500",
                                kInterfaces, kPollers, kAssignments, kVolumesPrefix + "1 TO 500",
                                kGroups, kMembers, kAlerts, kSubnets, kNCMNodes, kPhysical,
                                kHistoryEntity, kObjects, kHistory}}));
  auto doc = decode(x.text);
  EXPECT_FALSE(doc.Gaps);
  EXPECT_TRUE(doc.AlertHistoryAvailable);
  // An empty list and null are different results. Interfaces were asked for and none came, hence
  // []; in the run without modules the same member is null. The inventory is null here although
  // its statements were sent.
  EXPECT_TRUE(contains(x.text, "\"interfaces\": [],"));
  EXPECT_TRUE(contains(x.text, "\"device_inventory\": null,"));
  EXPECT_TRUE(contains(x.text, "\"gaps\": null\n}\n"));
}

// Nodes, volumes, groups, alerts and the history check depend on no module and are still asked.
// Interfaces with pollers, subnets, and the NCM inventory are each behind a module, and every
// closed gate leaves one entry in the gaps.
TEST(ExtractStatements, NoModulesGivesGapsAndSkipsFamilies) {
  Fixture f;
  f.modules({});
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  // No custom property names: no value query; no history entity: no history reads.
  EXPECT_EQ(x.queries, concat({kProbe,
                               {kNodes, kPropertyNames, kVolumesPrefix + "1 TO 500", kGroups,
                                kMembers, kAlerts, kHistoryEntity}}));
  auto doc = decode(x.text);
  // ASSERT, not EXPECT, because the lines after it dereference the optional and index three
  // entries; going on with an empty one would be undefined behaviour.
  ASSERT_TRUE(doc.Gaps);
  ASSERT_EQ(doc.Gaps->size(), 3u);
  // The order is that of the gated steps in a full run (interfaces, then subnets, then NCM), not
  // the alphabet, so moving a step in the driver can move its gap.
  const char* order[] = {"NPM", "IPAM", "NCM"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*doc.Gaps)[i].Kind, "unsupported_module");
    EXPECT_EQ((*doc.Gaps)[i].SubjectRef, order[i]);
    EXPECT_EQ((*doc.Gaps)[i].Detail, "module absent from source");
  }
  // null marks a family that was not asked because its module is absent; [] marks one that was
  // asked and had no rows. Whoever reads the document can tell "unknown" from "none" only by this.
  for (const char* unset :
       {"\"interfaces\": null", "\"custom_pollers\": null", "\"subnets\": null",
        "\"device_inventory\": null", "\"nodes\": []", "\"volumes\": []", "\"groups\": []",
        "\"alert_definitions\": []", "\"modules\": []", "\"alert_history_available\": false"}) {
    EXPECT_TRUE(contains(x.text, unset)) << unset;
  }
}

TEST(ExtractStatements, LowerCaseModulesOpenEveryGate) {
  Fixture f;
  f.modules({"npm", "SAM", "ncm", "ipam"});
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  EXPECT_EQ(x.queries, concat({kProbe,
                               {kNodes, kPropertyNames, kInterfaces, kPollers, kAssignments,
                                kVolumesPrefix + "1 TO 500", kGroups, kMembers, kAlerts, kSubnets,
                                kNCMNodes, kPhysical, kHistoryEntity}}));
  auto doc = decode(x.text);
  // The gates ignore letter case, but the names are kept as served and sorted by byte value:
  // capitals come before small letters, so "SAM" stands ahead of "ipam".
  EXPECT_EQ(doc.Source.Modules, (std::vector<std::string>{"SAM", "ipam", "ncm", "npm"}));
  EXPECT_FALSE(doc.Gaps);
  EXPECT_EQ(doc.Source.Product, "Orion");
  EXPECT_EQ(doc.Source.Version, "2024.2");
  EXPECT_EQ(doc.SchemaVersion, "1.0");
  EXPECT_FALSE(doc.Source.Redacted);
}

// Only a page with fewer than 500 rows ends the reading. 499 rows take one request; exactly 500
// fill the first page, so a second request is needed and finds nothing; 1234 rows make pages of
// 500, 500 and 234. Zero rows still cost one request.
TEST(ExtractPaging, PagesOfFiveHundredUntilAShortPage) {
  struct Case {
    int rows;
    std::vector<std::string> ranges;
  } cases[] = {
      {0, {"1 TO 500"}},
      {499, {"1 TO 500"}},
      {500, {"1 TO 500", "501 TO 1000"}},
      {501, {"1 TO 500", "501 TO 1000"}},
      {1234, {"1 TO 500", "501 TO 1000", "1001 TO 1500"}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.modules({});
    // Served in the fixture's reverse order: the service sorts by VolumeID.
    std::string list = "[";
    for (int i = c.rows; i >= 1; --i) {
      // The loop counts down, so the row that needs no comma before it is the one with i equal to
      // c.rows. With zero rows the loop does not run and the list becomes "[]". Size is written as
      // 1.5e3 and must come out as 1500: this field takes any number, unlike the ID fields, which
      // refuse such a spelling.
      list += std::string(i == c.rows ? "" : ",") + R"({"VolumeID":)" + std::to_string(i) +
              R"(,"NodeID":1,"Caption":"v)" + std::to_string(i) + R"(","Size":1.5e3})";
    }
    f.set("Orion.Volumes", list + "]");
    auto x = extractInProcess(f.json());
    ASSERT_TRUE(x.doc) << c.rows << ": " << x.doc.error().text;
    std::vector<std::string> sent;
    for (const auto& q : x.queries) {
      // What remains after the prefix is the range alone, such as "501 TO 1000". The cut goes by
      // length, so a changed column list in the statement shows up as a wrong range here.
      if (contains(q, "FROM Orion.Volumes")) sent.push_back(q.substr(kVolumesPrefix.size()));
    }
    EXPECT_EQ(sent, c.ranges) << c.rows;
    const auto& doc = *x.doc;
    ASSERT_TRUE(doc.Volumes) << c.rows;
    ASSERT_EQ(doc.Volumes->size(), size_t(c.rows));
    // ID, name and size are checked for each row, in ascending order. A row lost, doubled or
    // swapped where two pages meet, such as 500 and 501, is caught at its index; ASSERT stops at
    // the first one instead of reporting hundreds.
    for (int i = 0; i < c.rows; ++i) {
      ASSERT_EQ((*doc.Volumes)[size_t(i)].ID, i + 1);
      ASSERT_EQ((*doc.Volumes)[size_t(i)].Name, "v" + std::to_string(i + 1));
      ASSERT_EQ((*doc.Volumes)[size_t(i)].SizeBytes, 1500);
    }
  }
}

// A server that ignores WITH ROWS answers every page with the first rows: a
// full page that repeats the page before it stops the run at the second page,
// with one line naming the entity, instead of reading for ever.
TEST(ExtractPaging, ServerIgnoringTheRowWindowStops) {
  const std::string ignored = "SWIS server ignored the row window for ";
  const std::string windows = ": WITH ROWS 501 TO 1000 returned the rows of WITH ROWS 1 TO 500\n";
  // With exactly 500 rows an honest server would answer the second window with nothing; one that
  // ignores the window sends the same 500 again, so this size must fail too. With 499 the first
  // page is short, no second request is made, and the fault is never noticed nor does any harm.
  // The prefix depends on the step: volumes have none.
  struct Case {
    std::string entity, rowTemplate;
    int rows;
    std::string want;  // empty: the run succeeds
  } cases[] = {
      {"Orion.Nodes", R"({"NodeID":%d})", 1200, "nodes: " + ignored + "Orion.Nodes" + windows},
      {"Orion.Volumes", R"({"VolumeID":%d})", 600, ignored + "Orion.Volumes" + windows},
      {"Orion.NPM.Interfaces", R"({"InterfaceID":%d})", 500,
       "interfaces: " + ignored + "Orion.NPM.Interfaces" + windows},
      // One short page: nothing is asked twice.
      {"Orion.Volumes", R"({"VolumeID":%d})", 499, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity + " " + std::to_string(c.rows));
    Fixture f;
    f.set(c.entity, rows(c.rows, c.rowTemplate));
    auto x = extractInProcess(
        f.json(), R"({"rules":[{"entity":")" + c.entity + R"(","action":"ignore_rows"}]})");
    size_t asked = 0;
    // The space after the entity matters: without it "FROM Orion.Nodes" would also count the
    // statements that read Orion.NodesCustomProperties. Each match adds 1, as true converts to 1.
    for (const auto& q : x.queries) asked += contains(q, "FROM " + c.entity + " ");
    if (c.want.empty()) {
      EXPECT_TRUE(x.doc) << x.doc.error().text;
      EXPECT_EQ(asked, 1u);
      continue;
    }
    ASSERT_FALSE(x.doc);
    EXPECT_EQ(x.doc.error().text + "\n", c.want);
    EXPECT_EQ(asked, 2u);
  }
}

// Servers that ignore the row window in other ways: each ends the run within a
// few pages with one line naming the entity and the window, status 1, and no
// file. Pages are judged by what they decode to, not by their bytes; rows that
// are alike but for an ordering column that reaches no field are distinct.
TEST(ExtractPaging, FaultyRowWindowsEndTheRun) {
  const std::string ignored = "SWIS server ignored the row window for ";
  // Builds the service's fault rule for one entity. The fault acts from page from_page on: with 4,
  // the windows up to row 1500 are answered properly and the request for 1501 TO 2000 is the first
  // to go wrong.
  auto rule = [](const std::string& entity, const std::string& action, int fromPage = 1) {
    return R"({"rules":[{"entity":")" + entity + R"(","action":")" + action + R"(","from_page":)" +
           std::to_string(fromPage) + "}]}";
  };
  const std::string node = R"({"NodeID":%d,"Caption":"n%d"})";
  // These rows differ only in EntityID, which orders the statement but has no place in the decoded
  // record. After decoding, two honest pages of them look the same, so a check on the records
  // alone would take a good server for a faulty one. The repeated case and the honoured case below
  // hold both sides of this.
  const std::string port =
      R"({"EntityID":%d,"NodeID":"n1","EntityClass":"port","Serial":"","Model":"x"})";
  // The alternating server sends pages 1, 2, 1, so a page has to be compared with more than the
  // one just before it; the repeat is found at the third request. The doubled page is refused by
  // its size alone, 1000 rows for a window of 500, after one request. The honoured case has 1100
  // rows, that is 500, 500 and 100, and needs all three requests.
  struct Case {
    std::string name, entity, rowTemplate;
    int rows;
    std::string faults;
    size_t asked;      // requests for the entity
    std::string want;  // the error line; empty: the run succeeds
  } cases[] = {
      {"padded repeat", "Orion.Nodes", node, 1200, rule("Orion.Nodes", "padded_rows"), 2,
       "nodes: " + ignored +
           "Orion.Nodes: WITH ROWS 501 TO 1000 returned the rows of WITH ROWS 1 "
           "TO 500"},
      {"alternating pages", "Orion.Nodes", node, 2600, rule("Orion.Nodes", "alternate_rows"), 3,
       "nodes: " + ignored +
           "Orion.Nodes: WITH ROWS 1001 TO 1500 returned the rows of WITH ROWS 1 TO 500"},
      {"more rows than asked", "Orion.Nodes", node, 1200, rule("Orion.Nodes", "double_rows"), 1,
       "nodes: " + ignored + "Orion.Nodes: WITH ROWS 1 TO 500 returned 1000 rows"},
      {"repeat after good pages", "Orion.NPM.Interfaces", R"({"InterfaceID":%d,"NodeID":1})", 3000,
       rule("Orion.NPM.Interfaces", "ignore_rows", 4), 4,
       "interfaces: " + ignored +
           "Orion.NPM.Interfaces: WITH ROWS 1501 TO 2000 returned the rows of WITH ROWS 1 TO 500"},
      {"ordering column outside the record, repeated", "NCM.EntityPhysical", port, 1100,
       rule("NCM.EntityPhysical", "ignore_rows"), 2,
       "NCM physical inventory: " + ignored +
           "NCM.EntityPhysical: WITH ROWS 501 TO 1000 returned the rows of WITH ROWS 1 TO 500"},
      {"ordering column outside the record, honoured", "NCM.EntityPhysical", port, 1100, "", 3, ""},
      {"custom properties repeated", "Orion.NodesCustomProperties",
       R"({"NodeID":%d,"City":"Graz"})", 1100, rule("Orion.NodesCustomProperties", "padded_rows"),
       2,
       "custom properties: " + ignored +
           "Orion.NodesCustomProperties: WITH ROWS 501 TO 1000 returned the rows of WITH ROWS 1 "
           "TO 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.set(c.entity, rows(c.rows, c.rowTemplate));
    // The value statement is sent only when there are property names, so this case has to serve
    // one. It also serves as many nodes as property rows, so that the rows belong to nodes the run
    // knows.
    if (c.entity == "Orion.NodesCustomProperties") {
      f.customProperties({"City"});
      f.set("Orion.Nodes", rows(c.rows, node));
    }
    auto x = extract(f.json(), {}, c.faults);
    size_t asked = 0;
    for (const auto& q : x.queries) asked += contains(q, "FROM " + c.entity + " ");
    EXPECT_EQ(asked, c.asked);
    if (c.want.empty()) {
      EXPECT_EQ(x.run.status, 0) << x.run.err;
      continue;
    }
    EXPECT_EQ(x.run.status, 1);
    EXPECT_EQ(x.run.err, c.want + "\n");
    EXPECT_EQ(x.text, "");
  }
}

// Every family reports a row that does not fit its record with the reader's
// decode error, behind the step's prefix where the step has one. (In process:
// the command prints the error as its one line, see ExtractFile.)
TEST(ExtractErrors, DecodeFailuresCarryTheirPrefixes) {
  // Integer fields go by the spelling of the number, not its value: 7.0 and 1e3 are refused
  // although both are whole. Only the start of each message is compared, up to "row: ". Volumes,
  // containers, alert definitions and subnets report without a step's name in front; keep that
  // difference when adding a case.
  struct Case {
    std::string entity, rows, prefix;
  } cases[] = {
      {"Orion.Nodes", R"([{"NodeID":"7"}])", "nodes: decode Orion.Nodes row: "},
      {"Orion.Nodes", R"([{"NodeID":7.0}])", "nodes: decode Orion.Nodes row: "},
      {"Orion.NPM.Interfaces", R"([{"InterfaceID":1,"Speed":"fast"}])",
       "interfaces: decode Orion.NPM.Interfaces row: "},
      {"Orion.NPM.CustomPollers", R"([{"CustomPollerID":5}])",
       "pollers: decode Orion.NPM.CustomPollers row: "},
      {"Orion.NPM.CustomPollerAssignment", R"([{"CustomPollerAssignmentID":1,"NodeID":"x"}])",
       "poller assignments: decode Orion.NPM.CustomPollerAssignment row: "},
      {"Orion.Volumes", R"([{"VolumeID":1,"Size":"big"}])", "decode Orion.Volumes row: "},
      {"Orion.Container", R"([{"ContainerID":1,"Name":7}])", "decode Orion.Container row: "},
      {"Orion.ContainerMembers", R"([{"ContainerID":1,"MemberPrimaryID":1e3}])",
       "group members: decode Orion.ContainerMembers row: "},
      {"Orion.AlertConfigurations", R"([{"AlertID":1,"Enabled":"yes"}])",
       "decode Orion.AlertConfigurations row: "},
      {"IPAM.Subnet", R"([{"SubnetId":1,"Address":17,"CIDR":24}])", "decode IPAM.Subnet row: "},
      {"NCM.Nodes", R"([{"NodeID":"g","CoreNodeID":"1"}])",
       "NCM inventory: decode NCM.Nodes row: "},
      {"NCM.EntityPhysical", R"([{"EntityID":1,"NodeID":"g","EntityClass":3}])",
       "NCM physical inventory: decode NCM.EntityPhysical row: "},
      {"Orion.AlertObjects", R"([{"AlertObjectID":1,"AlertID":true}])",
       "alert objects: decode Orion.AlertObjects row: "},
      {"Orion.AlertHistory", R"([{"AlertHistoryID":1,"EventType":0,"TimeStamp":5}])",
       "alert history: decode Orion.AlertHistory row: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity);
    Fixture f;
    // The history entity has to be present or the last two cases would never be reached: without
    // it the run does not read alert objects or history. The other cases fail before that point or
    // do not depend on it.
    f.withHistory().set(c.entity, c.rows);
    auto x = extractInProcess(f.json());
    ASSERT_FALSE(x.doc.has_value());
    EXPECT_TRUE(x.doc.error().text.starts_with(c.prefix)) << x.doc.error().text;
    EXPECT_EQ(x.doc.error().text.find('\n'), std::string::npos) << x.doc.error().text;
  }
}

// 600 rows make two pages, and the fault begins with the second, so 500 good rows are already read
// when the run fails. No document may come back: a partial list would look like a complete one.
TEST(ExtractErrors, FailureOnALaterPageDropsTheRun) {
  struct Case {
    std::string entity, rowTemplate, want;
  } cases[] = {
      {"Orion.Volumes", R"({"VolumeID":%d})", "SWIS server unavailable (HTTP 503)"},
      {"Orion.NPM.Interfaces", R"({"InterfaceID":%d})",
       "interfaces: SWIS server unavailable (HTTP 503)"},
      {"Orion.Nodes", R"({"NodeID":%d})", "nodes: SWIS server unavailable (HTTP 503)"},
  };
  // A 503 is tried again after 100 ms and then after 200 ms; when that fails too, the error is
  // reported. The comparison fixes the number of pauses as well as their lengths.
  const std::vector<std::chrono::nanoseconds> retried = {std::chrono::milliseconds(100),
                                                         std::chrono::milliseconds(200)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity);
    Fixture f;
    f.set(c.entity, rows(600, c.rowTemplate));
    auto x = extractInProcess(
        f.json(), R"({"rules":[{"entity":")" + c.entity + R"(","action":503,"from_page":2}]})");
    ASSERT_FALSE(x.doc.has_value());
    EXPECT_EQ(x.doc.error().text, c.want);
    EXPECT_EQ(x.pauses, retried);
  }
  // A refused statement is not retried.
  Fixture f;
  // A 400 means that the statement itself was refused, and sending it again would not change the
  // answer. The last statement sent is therefore the refused one, and no pause is recorded.
  auto x = extractInProcess(f.json(), R"({"rules":[{"entity":"Orion.Container","action":400}]})");
  ASSERT_FALSE(x.doc.has_value());
  EXPECT_EQ(x.doc.error().text,
            "SWIS query rejected (HTTP 400): check SWIS permissions and schema");
  EXPECT_EQ(x.queries.back(), kGroups);
  EXPECT_TRUE(x.pauses.empty());
}

// Node 1 shows how values become text, node 2 has two rows, node 3 has a row with nothing but
// nulls, and node 4 has no row. The row for node 99 belongs to no node and must neither fail the
// run nor add a node, hence the count of 4.
TEST(ExtractCustomProperties, TextFormsNullsAndRows) {
  Fixture f;
  f.customProperties({"City", "Rack", "Budget", "Ratio", "Critical", "Owner", "Tags"});
  f.set("Orion.Nodes", R"([{"NodeID":1},{"NodeID":2},{"NodeID":3},{"NodeID":4}])");
  f.set(
      "Orion.NodesCustomProperties",
      R"([{"NodeID":1,"City":"Rome","Rack":25,"Budget":1000000,"Ratio":2.50,"Critical":false,"Owner":null,"Tags":[1,"a",null]},
            {"NodeID":2,"City":"Oslo","Rack":1,"Budget":0.00001,"Ratio":123456,"Critical":true,"Owner":"ops","Tags":{"b":2,"a":null}},
            {"NodeID":2,"City":"Bern","Rack":2,"Budget":1234567,"Ratio":0.0001,"Critical":true,"Owner":"net","Tags":"x"},
            {"NodeID":3,"City":null,"Rack":null,"Budget":null,"Ratio":null,"Critical":null,"Owner":null,"Tags":null},
            {"NodeID":99,"City":"Nowhere","Rack":1,"Budget":1,"Ratio":1,"Critical":true,"Owner":"x","Tags":"y"}])");
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  auto doc = decode(x.text);
  ASSERT_EQ(doc.Nodes->size(), 4u);
  using Map = std::map<std::string, std::string>;
  // Numbers are written with the fewest digits that keep the value: 2.50 becomes 2.5, and 1000000
  // becomes 1e+06, while 25 stays plain. Owner is null in the row and so has no entry, but a null
  // inside the Tags array is kept and shown as <nil>.
  EXPECT_EQ((*doc.Nodes)[0].CustomProperties, (Map{{"City", "Rome"},
                                                   {"Rack", "25"},
                                                   {"Budget", "1e+06"},
                                                   {"Ratio", "2.5"},
                                                   {"Critical", "false"},
                                                   {"Tags", "[1 a <nil>]"}}));
  // Node 2 was served twice, first with Oslo and then with Bern; the values of the later row
  // stand. 1234567 takes the exponent form with all its digits, and 0.0001 is still written plain.
  EXPECT_EQ((*doc.Nodes)[1].CustomProperties, (Map{{"City", "Bern"},
                                                   {"Rack", "2"},
                                                   {"Budget", "1.234567e+06"},
                                                   {"Ratio", "0.0001"},
                                                   {"Critical", "true"},
                                                   {"Owner", "net"},
                                                   {"Tags", "x"}}));
  // A row of nulls gives an empty map, no row at all gives no map. In the file the two appear as
  // {} and null, so the difference survives writing.
  EXPECT_EQ((*doc.Nodes)[2].CustomProperties, Map{});
  EXPECT_FALSE((*doc.Nodes)[3].CustomProperties);
  EXPECT_TRUE(contains(x.text, "\"custom_properties\": {},"));
  EXPECT_TRUE(contains(x.text, "\"custom_properties\": null,"));
}

TEST(ExtractCustomProperties, UnsafeNamesStopBeforeAnyValueIsRead) {
  // The refused name is named, quoted, with what it holds beyond printable
  // ASCII (and quotes) as bytes, and cut after 64 bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"Rack Unit", "\"Rack Unit\""},
      {"Rack-Unit", "\"Rack-Unit\""},
      {"1st", "\"1st\""},
      {"City;DROP", "\"City;DROP\""},
      {"x'y", "\"x'y\""},
      {"a\\\"b\\u001b[2J\u00e9", "\"a\\x22b\\x1b[2J\\xc3\\xa9\""},
      {std::string(70, 'x') + "-", "\"" + std::string(64, 'x') + "\"..."},
  };
  // The names go into the value statement as column names, so one bad name ends the run even
  // though City before it is fine. The name list is the last statement sent. In the long case 70
  // letters and a hyphen are refused, and the message shows 64 letters, with the dots outside the
  // quotes.
  for (const auto& [bad, shown] : cases) {
    SCOPED_TRACE(bad);
    Fixture f;
    f.customProperties({"City", bad, "Rack"});
    auto x = extractInProcess(f.json());
    ASSERT_FALSE(x.doc);
    EXPECT_EQ(x.doc.error().text, "unsafe custom property name returned by SWIS: " + shown);
    EXPECT_EQ(x.queries.back(), kPropertyNames);
  }
  Fixture f;
  // A leading underscore is allowed, and so is a digit after the first character; "1st" above is
  // refused for beginning with one.
  f.customProperties({"_Rack2"});
  f.set("Orion.Nodes", R"([{"NodeID":1}])");
  f.set("Orion.NodesCustomProperties", R"([{"NodeID":1,"_Rack2":"x"}])");
  auto x = extractInProcess(f.json());
  ASSERT_TRUE(x.doc) << x.doc.error().text;
  EXPECT_EQ(*x.doc->Nodes->at(0).CustomProperties,
            (std::map<std::string, std::string>{{"_Rack2", "x"}}));
}

// Properties whose snake-case names are those of the node ID ("id",
// "node_id") keep their own values, and the node ID comes from NodeID, in
// whatever order the columns come.
TEST(ExtractCustomProperties, NamesLikeTheNodeIDKeepTheirValues) {
  using Map = std::map<std::string, std::string>;
  // (Names that differ from NodeID only in letter case cannot exist: SWIS
  // column names are not case-sensitive.)
  for (std::string row : {R"({"NodeID":%d,"Id":"own-id","Node_ID":"own-%d"})",
                          R"({"Node_ID":"own-%d","Id":"own-id","NodeID":%d})"}) {
    SCOPED_TRACE(row);
    Fixture f;
    f.customProperties({"Id", "Node_ID"});
    f.set("Orion.Nodes", rows(2, R"({"NodeID":%d})"));
    f.set("Orion.NodesCustomProperties", rows(2, row));
    auto x = extractInProcess(f.json());
    ASSERT_TRUE(x.doc) << x.doc.error().text;
    // Each node must get the value made from its own number, "own-1" for node 1 and "own-2" for
    // node 2. If Node_ID were taken for the node's key, the text would fail to be a number or the
    // value would be missing from the map.
    for (int64_t id : {1, 2}) {
      const auto& n = x.doc->Nodes->at(size_t(id - 1));
      EXPECT_EQ(n.ID, id);
      EXPECT_EQ(n.CustomProperties,
                (Map{{"Id", "own-id"}, {"Node_ID", "own-" + std::to_string(id)}}));
    }
  }
}

// Property rows report a bad NodeID under a prefix of their own, not as a row that failed to
// decode. Text is refused even when it holds digits, so "1" is no substitute for 1. The property
// name City is needed, or the rows would not be read at all.
TEST(ExtractCustomProperties, BadNodeIDs) {
  struct Case {
    std::string rows, want;
  } cases[] = {
      {R"([{"NodeID":"1","City":"a"}])", "custom property node ID: "},
      {R"([{"NodeID":1.5,"City":"a"}])", "custom property node ID: "},
      {R"([{"NodeID":true,"City":"a"}])", "custom property node ID: "},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.customProperties({"City"});
    f.set("Orion.NodesCustomProperties", c.rows);
    auto x = extractInProcess(f.json());
    ASSERT_FALSE(x.doc) << c.rows;
    EXPECT_TRUE(x.doc.error().text.starts_with(c.want)) << c.rows << ": " << x.doc.error().text;
  }
}

TEST(ExtractGroups, NestingMembershipAndParents) {
  Fixture f;
  f.set("Orion.Nodes", R"([{"NodeID":10},{"NodeID":11},{"NodeID":12}])");
  f.set("Orion.Container",
        R"([{"ContainerID":1,"Name":"A"},{"ContainerID":2,"Name":"B"},{"ContainerID":3,"Name":"C"},
            {"ContainerID":7,"Name":"D"},{"ContainerID":8,"Name":"E"}])");
  // A member of type Orion.Container is a nested group and sets that group's parent; a member of
  // type Orion.Nodes is listed under the group. The type is compared with its exact letter case,
  // so the "orion.nodes" row puts node 11 nowhere.
  f.set("Orion.ContainerMembers",
        R"([{"ContainerID":1,"MemberPrimaryID":2,"MemberEntityType":"Orion.Container"},
            {"ContainerID":1,"MemberPrimaryID":10,"MemberEntityType":"Orion.Nodes"},
            {"ContainerID":2,"MemberPrimaryID":11,"MemberEntityType":"Orion.Nodes"},
            {"ContainerID":3,"MemberPrimaryID":8,"MemberEntityType":"Orion.Container"},
            {"ContainerID":7,"MemberPrimaryID":8,"MemberEntityType":"Orion.Container"},
            {"ContainerID":7,"MemberPrimaryID":12,"MemberEntityType":"Orion.Nodes"},
            {"ContainerID":7,"MemberPrimaryID":12,"MemberEntityType":"Orion.Nodes"},
            {"ContainerID":7,"MemberPrimaryID":11,"MemberEntityType":"orion.nodes"},
            {"ContainerID":8,"MemberPrimaryID":77,"MemberEntityType":"Orion.Nodes"}])");
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  auto doc = decode(x.text);
  // One entry for each group in the order served, parent 0 meaning none. Group 8 is claimed by 3
  // and by 7, and the later row gives it parent 7. Group 3 has only a nested group, so it has no
  // member list rather than an empty one. Node 12 is listed twice because it was served twice, and
  // 77 stays although no such node exists.
  struct Want {
    int64_t parent;
    std::optional<std::vector<int64_t>> members;
  } want[] = {{0, std::vector<int64_t>{10}},
              {1, std::vector<int64_t>{11}},
              {0, std::nullopt},
              {0, std::vector<int64_t>{12, 12}},
              {7, std::vector<int64_t>{77}}};
  ASSERT_EQ(doc.Groups->size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ((*doc.Groups)[i].Kind, "container");
    EXPECT_EQ((*doc.Groups)[i].ParentID, want[i].parent) << i;
    EXPECT_EQ((*doc.Groups)[i].MemberNodeIDs, want[i].members) << i;
  }
  // The same memberships seen from the nodes: group IDs follow the member rows, repeats included.
  // A node is given only the groups that list it directly, so node 11 has group 2 but not group 1,
  // which contains group 2.
  EXPECT_EQ((*doc.Nodes)[0].GroupIDs, (std::vector<int64_t>{1}));
  EXPECT_EQ((*doc.Nodes)[1].GroupIDs, (std::vector<int64_t>{2}));
  EXPECT_EQ((*doc.Nodes)[2].GroupIDs, (std::vector<int64_t>{7, 7}));
}

// The RFC 3339 text of `t` moved by `seconds`, whole seconds.
std::string shifted(const base::Time& t, int64_t seconds) {
  // Only the seconds of t are taken over, so the text served to the run is the very text expected
  // back in LastFired, and the two can be compared as strings.
  return base::formatRFC3339(base::Time{t.unix + seconds, 0, 0});
}

// A repeated alert ID: its firings go to the last definition of that ID; a
// repeated alert object ID: the last mapping counts.
TEST(ExtractHistory, RepeatedIDsTakeTheLastOne) {
  base::Time now = base::nowUTC();
  auto at = [&](int64_t seconds) { return shifted(now, seconds); };
  Fixture f;
  f.withHistory();
  f.set("Orion.AlertConfigurations",
        R"([{"AlertID":1,"Name":"a1"},{"AlertID":1,"Name":"a2"},{"AlertID":2,"Name":"b"}])");
  f.set("Orion.AlertObjects",
        R"([{"AlertObjectID":10,"AlertID":1},{"AlertObjectID":10,"AlertID":2},
            {"AlertObjectID":11,"AlertID":1}])");
  f.set("Orion.AlertHistory",
        R"([{"AlertHistoryID":1,"AlertObjectID":10,"EventType":0,"TimeStamp":")" + at(-60) +
            R"("},
            {"AlertHistoryID":2,"AlertObjectID":11,"EventType":0,"TimeStamp":")" +
            at(-120) + R"("}])");
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  auto doc = decode(x.text);
  const auto& a = *doc.AlertDefinitions;
  ASSERT_EQ(a.size(), 3u);
  // Object 10 is mapped to alert 1 and then to alert 2, so its firing a minute ago counts for
  // alert 2. Object 11 belongs to alert 1, which is defined twice; the firing goes to the second
  // definition, a2, and the first stays at zero.
  EXPECT_EQ(a[0].FireCount12Months, 0);
  EXPECT_EQ(a[0].LastFired, "");
  EXPECT_EQ(a[1].FireCount12Months, 1);
  EXPECT_EQ(a[1].LastFired, at(-120));
  EXPECT_EQ(a[2].FireCount12Months, 1);
  EXPECT_EQ(a[2].LastFired, at(-60));
}

// Time stamps relative to the clock: the window is one calendar year back from
// the extraction time, which the run reads after the probe.
TEST(ExtractHistory, WindowLastFiredAndFailures) {
  // The test reads the clock before the run does, so the run's window starts slightly later than
  // yearAgo. Events near the edge are placed a full hour to either side, and the time between the
  // two readings cannot move them across it.
  base::Time now = base::nowUTC();
  auto at = [&](int64_t seconds) { return shifted(now, seconds); };
  base::Time yearAgo = base::addYears(now, -1);
  auto fromYearAgo = [&](int64_t seconds) { return shifted(yearAgo, seconds); };
  Fixture f;
  f.withHistory();
  f.set("Orion.AlertConfigurations",
        R"([{"AlertID":1,"Name":"a"},{"AlertID":2,"Name":"b"},{"AlertID":3,"Name":"c"}])");
  // Object 30 leads to alert 42, which has no definition, and object 99 below has no mapping. Both
  // have "garbage" for a time, and the run must still succeed: the time of an event that belongs
  // to no known definition is not judged.
  f.set(
      "Orion.AlertObjects",
      R"([{"AlertObjectID":10,"AlertID":1},{"AlertObjectID":11,"AlertID":1},{"AlertObjectID":20,"AlertID":2},
            {"AlertObjectID":30,"AlertID":42}])");
  f.set("Orion.AlertHistory",
        R"([{"AlertHistoryID":1,"AlertObjectID":10,"EventType":0,"TimeStamp":")" +
            fromYearAgo(3600) + R"("},
            {"AlertHistoryID":2,"AlertObjectID":11,"EventType":0,"TimeStamp":")" +
            fromYearAgo(-3600) + R"("},
            {"AlertHistoryID":3,"AlertObjectID":10,"EventType":1,"TimeStamp":")" +
            at(-60) + R"("},
            {"AlertHistoryID":4,"AlertObjectID":11,"EventType":0,"TimeStamp":")" +
            at(-7200) + R"("},
            {"AlertHistoryID":5,"AlertObjectID":10,"EventType":0,"TimeStamp":")" +
            at(86400 * 30) + R"("},
            {"AlertHistoryID":6,"AlertObjectID":20,"EventType":0,"TimeStamp":")" +
            fromYearAgo(-86400) + R"("},
            {"AlertHistoryID":7,"AlertObjectID":30,"EventType":0,"TimeStamp":"garbage"},
            {"AlertHistoryID":8,"AlertObjectID":99,"EventType":0,"TimeStamp":"garbage"}])");
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  auto doc = decode(x.text);
  EXPECT_TRUE(doc.AlertHistoryAvailable);
  const auto& a = *doc.AlertDefinitions;
  // Alert 1: one hour inside the window, two hours ago, and a future event count;
  // one hour outside does not. The latest event gives LastFired.
  EXPECT_EQ(a[0].FireCount12Months, 3);
  EXPECT_EQ(a[0].LastFired, at(86400 * 30));
  // The only event of alert 2 is a day older than the window. It adds nothing to the count but
  // still gives LastFired, so the two fields cover different spans.
  EXPECT_EQ(a[1].FireCount12Months, 0);
  EXPECT_EQ(a[1].LastFired, fromYearAgo(-86400));
  EXPECT_EQ(a[2].FireCount12Months, 0);
  EXPECT_EQ(a[2].LastFired, "");
  // Alert c is the last one, so the search starts at its name; the alerts before it do have the
  // key. For an alert that never fired the key is left out, not written as empty text.
  EXPECT_FALSE(contains(x.text.substr(x.text.find("\"name\": \"c\"")), "last_fired"));

  // A bad time stamp of a known definition stops the run.
  f.set(
      "Orion.AlertHistory",
      R"([{"AlertHistoryID":1,"AlertObjectID":20,"EventType":0,"TimeStamp":"2024-01-01T10:00:00"}])");
  // The fixture is the same but for the history, now a single event of object 20, which belongs to
  // the defined alert 2. Its time has no zone offset, which RFC 3339 requires.
  x = extract(f.json());
  EXPECT_EQ(x.run.status, 1);
  EXPECT_TRUE(x.run.err.starts_with("invalid alert history timestamp: ")) << x.run.err;

  // Without the history entity nothing more is read and the flag stays false.
  f.set("Metadata.Entity", "[]");
  x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  EXPECT_EQ(x.queries.back(), kHistoryEntity);
  EXPECT_FALSE(decode(x.text).AlertHistoryAvailable);
}

// An existing estate file survives every failure; only a successful run
// replaces it, completely.
TEST(ExtractFile, ExistingFileSurvivesFailures) {
  support::SwisService svc(
      serving(Fixture().set("Orion.Nodes", rows(3, R"({"NodeID":%d})")).json()));
  support::TempDir dir;
  std::string out = dir.file("estate.json");
  const std::string old = "previous estate, longer than nothing\n";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string faults;
    std::string want;
  } cases[] = {
      {"no password",
       {"--host", svc.host()},
       {{"ORION_USER", "reader"}, {"ORION_PASSWORD", ""}},
       "",
       "set ORION_USER and ORION_PASSWORD in the environment"},
      {"no user",
       {"--host", svc.host()},
       {{"ORION_PASSWORD", "x"}},
       "",
       "set ORION_USER and ORION_PASSWORD in the environment"},
      {"connection refused",
       {"--host", "http://127.0.0.1:1"},
       svc.env(),
       "",
       "Orion version probe: SWIS connection failed: "},
      {"failure mid-way",
       {"--host", svc.host()},
       svc.env(),
       R"({"rules":[{"entity":"Orion.AlertConfigurations","action":500}]})",
       "SWIS server unavailable (HTTP 500)"},
      // A late step: the leading members are written by then.
      {"failure in a late step",
       {"--host", svc.host()},
       svc.env(),
       R"({"rules":[{"entity":"IPAM.Subnet","action":500}]})",
       "SWIS server unavailable (HTTP 500)"},
      {"wrong password",
       {"--host", svc.host()},
       {{"ORION_USER", "reader"}, {"ORION_PASSWORD", "nope"}},
       "",
       "Orion version probe: SWIS authentication failed"},
  };
  for (const auto& c : cases) {
    // The old content is put back for each case, and the reset removes the fault rule of the case
    // before it; without that a leftover 500 would decide the next result.
    support::writeFile(out, old);
    svc.control(R"({"reset":true})");
    if (!c.faults.empty()) svc.control(c.faults);
    std::vector<std::string> args{"extract", "--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    support::RunOptions opts;
    opts.env = c.env;
    // The variable is removed for the child process when a case does not give it, because a value
    // in the environment of whoever runs the tests would otherwise be passed on and the "no user"
    // case would not fail. The empty password in the first case is treated as not set.
    if (!c.env.count("ORION_USER")) opts.unset.push_back("ORION_USER");
    auto r = support::tarnwick(args, opts);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_TRUE(r.err.starts_with(c.want)) << c.name << ": " << r.err;
    EXPECT_EQ(support::readFile(out), old) << c.name;
    // The old estate file must be the only entry left, so whatever the run wrote on the side
    // before failing has to be gone as well. This matters most in the late case, where output has
    // already begun.
    EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"estate.json"}) << c.name;
  }
  svc.control(R"({"reset":true})");

  // A missing directory is reported before the first request, naming the directory.
  svc.clearLog();
  auto r =
      support::tarnwick({"extract", "--host", svc.host(), "--out", dir.file("missing/estate.json")},
                        withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "create estate file: open " + dir.file("missing") + ": no such file or directory\n");
  EXPECT_TRUE(svc.queries().empty());

  // A target that is a directory is refused and stays a directory.
  r = support::tarnwick({"extract", "--host", svc.host(), "--out", dir.path()}, withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("create estate file: ")) << r.err;

  // Success replaces the old file whole, one final line feed.
  support::writeFile(out, std::string(100000, 'x'));
  r = support::tarnwick({"extract", "--host", svc.host(), "--out", out}, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string text = support::readFile(out);
  EXPECT_TRUE(text.starts_with("{\n  \"schema_version\": \"1.0\",\n"));
  EXPECT_TRUE(text.ends_with("\n}\n"));
  EXPECT_EQ(decode(text).Nodes->size(), 3u);
}

// The file that replaces an existing one (here mode 0644) is the owner's alone.
TEST(ExtractFile, ReplacedFileIsOwnerOnly) {
  if (support::windowsTarget()) GTEST_SKIP() << "Windows has no POSIX permission bits";
  support::SwisService svc(serving(Fixture().json()));
  support::TempDir dir;
  std::string out = dir.file("estate.json");
  support::writeFile(out, "old");
  // The mode is set outright, as the one a new file gets depends on the umask. The replacement
  // must not take it over: the result is 0600 however open the old file was.
  std::filesystem::permissions(out, std::filesystem::perms(0644));
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", out}, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::mode(out), 0600);
}

// The user and password are given, so the host is the only thing lacking. The run must notice this
// before it creates the output file.
TEST(ExtractFile, MissingHostFailsBeforeAnyRequest) {
  support::SwisService svc(serving(Fixture().json()));
  support::TempDir dir;
  auto r = support::tarnwick({"extract", "--out", dir.file("e.json")}, withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.err.empty());
  EXPECT_TRUE(svc.queries().empty());
  EXPECT_FALSE(support::exists(dir.file("e.json")));
}

}  // namespace

namespace {

// Every valid JSON value is taken where the document takes it: numbers beyond
// 64 bits in floating fields and in columns nobody reads, and surrogate escapes
// without their other half (a caption cut in the middle of a character).
TEST(ExtractValues, ValidJSONIsAccepted) {
  Fixture f;
  f.customProperties({"Big", "Small"});
  f.set(
      "Orion.Nodes",
      R"([{"NodeID":1,"Caption":"cut \ud83d","Extra":123456789012345678901234567890,"Neg":-99999999999999999999999}])");
  f.set("Orion.NodesCustomProperties",
        R"([{"NodeID":1,"Big":100000000000000000000000,"Small":-1e-400}])");
  f.set("Orion.NPM.Interfaces",
        R"([{"InterfaceID":1,"NodeID":1,"Speed":100000000000000000000000}])");
  f.set(
      "Orion.Volumes",
      R"([{"VolumeID":1,"NodeID":1,"Size":123456789012345678901234,"VolumeSpaceUsed":18446744073709551616}])");
  f.set("Orion.AlertConfigurations",
        R"([{"AlertID":1,"Name":"a\udc00b","Trigger":"x = '\ud800'"}])");
  auto x = extract(f.json());
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  // Half of a surrogate pair has no character of its own, so U+FFFD takes its place; EF BF BD are
  // its bytes in UTF-8. The text around it is kept.
  EXPECT_TRUE(contains(x.text, "\"caption\": \"cut \xef\xbf\xbd\"")) << x.text;
  EXPECT_TRUE(contains(x.text, "\"if_speed\": 1e+23,")) << x.text;
  EXPECT_TRUE(contains(x.text, "\"size_bytes\": 1.2345678901234569e+23,")) << x.text;
  // The served number is 2 to the power of 64, one more than an unsigned 64-bit integer holds. It
  // is kept as a double and written with the shortest digits that give the same double, hence the
  // zeros at the end. At this size the file still uses plain notation, while 1e+23 above is in
  // exponent form.
  EXPECT_TRUE(contains(x.text, "\"used_bytes\": 18446744073709552000")) << x.text;
  EXPECT_TRUE(contains(x.text, "\"Big\": \"1e+23\"")) << x.text;
  // A value too small for a double becomes zero and keeps its sign, giving "-0". Too large is
  // treated differently: 1e400 ends the run in the next test.
  EXPECT_TRUE(contains(x.text, "\"Small\": \"-0\"")) << x.text;
  // The literal is split before the b because a hex escape takes every hex digit that follows, and
  // b is one.
  EXPECT_TRUE(contains(x.text,
                       "\"name\": \"a\xef\xbf\xbd"
                       "b\""))
      << x.text;
  EXPECT_TRUE(contains(x.text, "\"x = '\xef\xbf\xbd'\"")) << x.text;
}

// What still fails, and with which text: integer fields take only integer
// literals within the signed 64-bit range (through the row decoder and its
// prefixes), and a custom property value beyond the range of a double is the
// decoder's error alone, as the response itself is well-formed.
TEST(ExtractValues, OutOfRangeValuesNameTheirPlace) {
  // 9223372036854775808 is one more than the largest signed 64-bit value but still fits an
  // unsigned one, and the message can repeat it. The next two fit neither type, and their message
  // gives no number. The 1e400 case has no step or row in front of its text, so a prefix added
  // there would break the comparison.
  struct Case {
    std::string entity, rows, want;
  } cases[] = {
      {"Orion.Nodes", R"([{"NodeID":9223372036854775808}])",
       "nodes: decode Orion.Nodes row: json: cannot unmarshal number 9223372036854775808 into "
       "integer: out of range (field id)\n"},
      {"Orion.Nodes", R"([{"NodeID":100000000000000000000000}])",
       "nodes: decode Orion.Nodes row: json: cannot unmarshal number into integer: not an "
       "integer literal within the 64-bit signed range (field id)\n"},
      {"Orion.Volumes", R"([{"VolumeID":1,"NodeID":-9223372036854775809}])",
       "decode Orion.Volumes row: json: cannot unmarshal number into integer: not an integer "
       "literal within the 64-bit signed range (field node_id)\n"},
      {"Orion.NodesCustomProperties", R"([{"NodeID":1,"Big":1e400}])",
       "Problem while parsing a number\n"},
      // Of two refused fields, the row names the one whose key comes first.
      {"Orion.Nodes", R"([{"NodeID":1,"Status":"up","Caption":5}])",
       "nodes: decode Orion.Nodes row: json: cannot unmarshal number into string (field "
       "caption)\n"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.customProperties({"Big"});
    f.set("Orion.Nodes", R"([{"NodeID":1}])");
    // For the cases on Orion.Nodes this replaces the valid row set just before; for the others
    // that row stays, so nodes decode and the run gets as far as the family under test.
    f.set(c.entity, c.rows);
    auto x = extract(f.json());
    EXPECT_EQ(x.run.status, 1) << c.rows;
    EXPECT_EQ(x.run.err, c.want) << c.rows;
  }
}

}  // namespace
