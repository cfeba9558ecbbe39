// What the report and the gap list say about small documents.
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

using analyze_test::analyze;
using analyze_test::doc;
using analyze_test::hasLine;

// `total` nodes of which the first `covered` carry a vendor.
std::string nodes(int covered, int total) {
  // Ids count from 1, so nodes(1, 2) gives node 1 with vendor "Cisco" and node 2 with an empty
  // vendor. The result is a bare member, to be wrapped by doc().
  std::string out = "\"nodes\": [";
  for (int i = 0; i < total; ++i) {
    if (i > 0) out += ", ";
    // Uncovered nodes carry an empty vendor instead of none, so the coverage cases also rely on an
    // empty text being no signal.
    out += "{\"id\": " + std::to_string(i + 1) + ", \"vendor\": \"" + (i < covered ? "Cisco" : "") +
           "\"}";
  }
  return out + "]";
}

// With no nodes the coverage must come out as 0.0% instead of a division by zero. Every heading is
// written even when its section has no entries, and a document that doesn't mention alert history
// is treated as having none.
TEST(Report, EmptyDocumentLayout) {
  auto o = analyze(doc(""));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(
      o.report,
      "# Estate report (Zabbix 7.0 LTS assessment)\n"
      "\n"
      "Source:  ; modules: \n"
      "\n"
      "Nodes: 0\nInterfaces: 0\nVolumes: 0\nGroups: 0\nCustom pollers: 0\nAlerts: 0\nSubnets: 0\n"
      "Inventory records: 0\n"
      "\n"
      "Signal coverage: 0.0% (0/0 nodes have vendor, machine type or sysObjectID)\n"
      "Unmapped device types: template mapping is not available in the pilot; "
      "no template assignments are inferred.\n"
      "\n"
      "## Device types (vendor / machine type / sysObjectID)\n"
      "\n"
      "## Module coverage\n"
      "\n"
      "## Alert inventory (definitions only; no trigger translation)\n"
      "Alert history unavailable; fire counts and never-fired status are unknown.\n"
      "\n"
      "## Do not migrate candidates\n"
      "Unmanaged nodes: 0\nDown nodes: 0\nUnassigned custom pollers: 0\n"
      "Never fired alerts: unknown (history unavailable)\n");
  EXPECT_EQ(o.gaps, "[]\n");
}

// The line stops before " nodes" with its parenthesis still open, as in "66.7% (2/3";
// checkCoverage adds the rest.
struct CoverageCase {
  int covered, total;
  std::string line;
};

// A failed ASSERT leaves only this function, so the caller's loop goes on to the next case.
void checkCoverage(const CoverageCase& c) {
  auto o = analyze(doc(nodes(c.covered, c.total)));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(hasLine(
      o.report, "Signal coverage: " + c.line + " nodes have vendor, machine type or sysObjectID)"))
      << o.report;
}

TEST(Coverage, PercentIsCorrectlyRounded) {
  // Where a percentage lies exactly halfway, the even digit wins: 49/400 is 12.25% and gives 12.2,
  // where rounding half up would give 12.3. Changing how the percentage is computed or formatted
  // can move these cases.
  const CoverageCase cases[] = {
      {2, 3, "66.7% (2/3"},       {1, 3, "33.3% (1/3"},
      {49, 400, "12.2% (49/400"},  // 12.25 ties to even
      {3, 16, "18.8% (3/16"},      // 18.75 ties to even
      {1, 8, "12.5% (1/8"},       {5, 5, "100.0% (5/5"},
      {0, 4, "0.0% (0/4"},        {1, 1000, "0.1% (1/1000"},
      {1, 2000, "0.1% (1/2000"},  // 0.05 lies above the tie
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    checkCoverage(c);
  }
}

// The order is that of the bytes, not of a language: "Cisco" comes before "cisco" because capitals
// have lower codes, and "Ärzte" comes last because its first byte is 0xc3. Nodes 2 and 4 share all
// three parts and are counted on one line.
TEST(Report, DeviceTypesSortByteOrderWithTheEmptyKeyFirst) {
  auto o = analyze(doc(R"("nodes": [
      {"id": 1, "vendor": "cisco"}, {"id": 2, "vendor": "Cisco", "machine_type": "C9300"},
      {"id": 3}, {"id": 4, "vendor": "Cisco", "machine_type": "C9300"},
      {"id": 5, "sys_object_id": "1.3.6.1.4.1.9"}, {"id": 6, "vendor": " "}, {"id": 7, "vendor": "Ärzte"}])"));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_NE(
      o.report.find("## Device types (vendor / machine type / sysObjectID)\n"
                    "-   /  / : 1\n"  // a blank vendor sorts before the slash of the empty key
                    "-  /  / : 1\n"
                    "-  /  / 1.3.6.1.4.1.9: 1\n"
                    "- Cisco / C9300 / : 2\n"
                    "- cisco /  / : 1\n"
                    "- \xc3\x84rzte /  / : 1\n"
                    "\n## Module coverage\n"),
      std::string::npos)
      << o.report;
  // Only node 3 lacks a signal. Node 6 counts as covered although its vendor is a single space,
  // because texts aren't trimmed before the test for empty.
  EXPECT_TRUE(hasLine(
      o.report, "Signal coverage: 85.7% (6/7 nodes have vendor, machine type or sysObjectID)"));
  // Equal first and last positions mean that the text doesn't occur twice; the next check shows
  // that it does occur.
  EXPECT_EQ(o.gaps.find("node:3"), o.gaps.rfind("node:3"));  // one no_template gap, for node 3 only
  EXPECT_NE(o.gaps.find("\"no_template\",\n    \"subject_ref\": \"node:3\""), std::string::npos)
      << o.gaps;
}

// extractedAt is pasted in as raw JSON, quotes included, so that a case can pass null. An empty
// lastStatusChange leaves the key out of the node altogether.
struct DurationCase {
  std::string name;
  std::string extractedAt;  // JSON value
  std::string lastStatusChange;
  std::string detail;
};

void checkDownDuration(const DurationCase& c) {
  // Status 2 makes the node count as down, and the vendor keeps a no_template gap out of the
  // result. The object stays open here, because its closing brace is added after the optional
  // time.
  std::string node = R"({"id": 7, "vendor": "x", "status": 2)";
  if (!c.lastStatusChange.empty())
    node += R"(, "last_status_change": ")" + c.lastStatusChange + "\"";
  auto o = analyze(
      doc("\"source\": {\"extracted_at\": " + c.extractedAt + "}, \"nodes\": [" + node + "}]"));
  ASSERT_TRUE(o.ok()) << o.error();
  // The same detail must reach both outputs: a candidate line in the report and a gap in the gap
  // list.
  EXPECT_TRUE(hasLine(o.report, "- down_node node:7: " + c.detail)) << o.report;
  EXPECT_TRUE(hasLine(o.report, "Down nodes: 1"));
  EXPECT_NE(o.gaps.find("\"detail\": \"" + c.detail + "\""), std::string::npos) << o.gaps;
}

TEST(DownDuration, DetailOfTheDownNode) {
  // Fractions count before rounding: 10:00:00.5 less 09:59:30.000000001 is 30.499999999 s, which
  // gives 1m0s. Offsets are resolved first, so 10:00+02:00 and 06:00-01:00 are 08:00 and 07:00
  // UTC, one hour apart. From 1700 to 2024 is more than int64 nanoseconds can hold, so the
  // duration stops at the limit instead of wrapping. An extraction time of year 1, the zero
  // instant, is treated like a missing one.
  const DurationCase cases[] = {
      {"HalfMinuteRoundsUp", R"("2024-05-14T10:00:00Z")", "2024-05-14T08:29:30Z",
       "down since 2024-05-14T08:29:30Z; duration 1h31m0s"},
      {"TwentyNineSecondsRoundDown", R"("2024-05-14T10:00:00Z")", "2024-05-14T08:29:31Z",
       "down since 2024-05-14T08:29:31Z; duration 1h30m0s"},
      {"FractionsCount", R"("2024-05-14T10:00:00.5Z")", "2024-05-14T09:59:30.000000001Z",
       "down since 2024-05-14T09:59:30.000000001Z; duration 1m0s"},
      {"JustUnderHalf", R"("2024-05-14T10:00:29.999999999Z")", "2024-05-14T10:00:00Z",
       "down since 2024-05-14T10:00:00Z; duration 0s"},
      {"Equal", R"("2024-05-14T10:00:00Z")", "2024-05-14T10:00:00Z",
       "down since 2024-05-14T10:00:00Z; duration 0s"},
      {"MinutesOnly", R"("2024-05-14T10:00:00Z")", "2024-05-14T09:55:00Z",
       "down since 2024-05-14T09:55:00Z; duration 5m0s"},
      {"NoDayUnit", R"("2024-05-14T10:00:00Z")", "2024-05-12T09:00:00Z",
       "down since 2024-05-12T09:00:00Z; duration 49h0m0s"},
      {"AfterExtraction", R"("2024-05-14T10:00:00Z")", "2024-05-14T10:03:00Z",
       "down since 2024-05-14T10:03:00Z; duration -3m0s"},
      {"NegativeHalfGoesAwayFromZero", R"("2024-05-14T10:00:00Z")", "2024-05-14T10:00:30Z",
       "down since 2024-05-14T10:00:30Z; duration -1m0s"},
      {"OffsetsAreInstants", R"("2024-05-14T10:00:00+02:00")", "2024-05-14T06:00:00-01:00",
       "down since 2024-05-14T06:00:00-01:00; duration 1h0m0s"},
      {"ClampedAtTheLimit", R"("2024-05-14T10:00:00Z")", "1700-01-01T00:00:00Z",
       "down since 1700-01-01T00:00:00Z; duration 2562047h47m0s"},
      {"ClampedNegative", R"("1700-01-01T00:00:00Z")", "9999-12-31T23:59:59Z",
       "down since 9999-12-31T23:59:59Z; duration -2562047h47m0s"},
      {"NoZone", R"("2024-05-14T10:00:00Z")", "2024-05-14T08:00:00",
       "down since 2024-05-14T08:00:00; duration unknown"},
      {"NotATime", R"("2024-05-14T10:00:00Z")", "last Tuesday",
       "down since last Tuesday; duration unknown"},
      {"Missing", R"("2024-05-14T10:00:00Z")", "", "down since unknown; duration unknown"},
      {"ExtractedAtNull", "null", "2024-05-14T08:00:00Z",
       "down since 2024-05-14T08:00:00Z; duration unknown"},
      {"ExtractedAtZeroInstant", R"("0001-01-01T00:00:00Z")", "2024-05-14T08:00:00Z",
       "down since 2024-05-14T08:00:00Z; duration unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    checkDownDuration(c);
  }
}

// Each expected gap is one string that checkNodeStatus takes apart, so its kind may hold no space
// and its subject no colon followed by a space.
struct StatusCase {
  std::string node;
  std::vector<std::string> gaps;  // "kind subject: detail" in order
  int unmanaged, down;
};

void checkNodeStatus(const StatusCase& c) {
  auto o = analyze(doc("\"nodes\": [" + c.node + "]"));
  ASSERT_TRUE(o.ok()) << o.error();
  std::string expected = "[";
  for (size_t i = 0; i < c.gaps.size(); ++i) {
    const std::string& g = c.gaps[i];
    // The first colon with a space after it ends the subject, so the colon inside "node:1" doesn't
    // count. In "unmanaged_node node:1: unmanaged since soon" sp is 14 and colon is 21, which
    // leaves the six characters of "node:1" between them.
    size_t sp = g.find(' '), colon = g.find(": ");
    expected += std::string(i ? "," : "") + "\n  {\n    \"kind\": \"" + g.substr(0, sp) +
                "\",\n    \"subject_ref\": \"" + g.substr(sp + 1, colon - sp - 1) +
                "\",\n    \"detail\": \"" + g.substr(colon + 2) + "\"\n  }";
  }
  // With no gaps this closes the bracket at once and gives "[]"; otherwise the closing bracket
  // stands on a line of its own.
  expected += c.gaps.empty() ? "]\n" : "\n]\n";
  // Comparing the whole text also catches surplus gaps and a changed order.
  EXPECT_EQ(o.gaps, expected);
  EXPECT_TRUE(hasLine(o.report, "Unmanaged nodes: " + std::to_string(c.unmanaged)));
  EXPECT_TRUE(hasLine(o.report, "Down nodes: " + std::to_string(c.down)));
}

TEST(NodeStatus, GapsAndCounts) {
  // A node in maintenance is unmanaged whatever its status: with status 2 it is not counted as
  // down too, and with status 1 it still gets the gap. The unmanage time is copied as it stands,
  // even when it is no time, like "soon". A node without a signal gets its no_template gap ahead
  // of the one for its status.
  const StatusCase cases[] = {
      {R"({"id": 1, "vendor": "v", "status": 9, "unmanage_from": "2024-01-02T03:04:05Z"})",
       {"unmanaged_node node:1: unmanaged since 2024-01-02T03:04:05Z"},
       1,
       0},
      {R"({"id": 1, "vendor": "v", "status": 2, "in_maintenance": true, "unmanage_from": "soon"})",
       {"unmanaged_node node:1: unmanaged since soon"},
       1,
       0},
      {R"({"id": 1, "vendor": "v", "status": 1, "in_maintenance": true})",
       {"unmanaged_node node:1: unmanaged since unknown"},
       1,
       0},
      {R"({"id": 1, "vendor": "v", "status": 3})", {}, 0, 0},
      {R"({"id": -5, "status": 2})",
       {"no_template node:-5: no vendor, machine type or sysObjectID signal",
        "down_node node:-5: down since unknown; duration unknown"},
       0,
       1},
      {R"({"id": 8, "status": 9})",
       {"no_template node:8: no vendor, machine type or sysObjectID signal",
        "unmanaged_node node:8: unmanaged since unknown"},
       1,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    checkNodeStatus(c);
  }
}

// The three alerts differ in what makes a gap: alert 1 is enabled with no fires, alert 2 is
// disabled with no fires, and alert 3 is enabled with five. The history flag is left to each test,
// because the same alerts are read differently with and without it.
const std::string kAlerts = R"("alert_definitions": [
    {"id": 1, "name": "A", "enabled": true, "severity": 2, "object_kind": "Node", "fire_count_12_months": 0,
     "trigger_conditions": ["x > 1", "<y & z>"], "reset_conditions": ["r"],
     "notification_actions": [{"medium": "settings", "recipient": "ops"}]},
    {"id": 2, "name": "B", "enabled": false, "severity": 0, "object_kind": "Volume", "fire_count_12_months": 0,
     "last_fired": "2023-01-01T00:00:00Z"},
    {"id": 3, "name": "C", "enabled": true, "severity": 1, "object_kind": "Interface", "fire_count_12_months": 5,
     "trigger_conditions": []}])";

// Only trigger conditions are listed beneath an alert; the expected text runs on without a break,
// so a line for alert 1's reset condition or notification action would fail it. Alert 2 has a last
// fired time but still counts among the two without events, because the count over 12 months
// decides.
TEST(Report, AlertsWithHistory) {
  auto o = analyze(doc("\"alert_history_available\": true, " + kAlerts));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_NE(o.report.find("## Alert inventory (definitions only; no trigger translation)\n"
                          "- alert:1 A | enabled=true | severity=2 | object=Node "
                          "| last fired=unknown | fires in last 12 months=0\n"
                          "  - trigger: `x > 1`\n"
                          "  - trigger: `<y & z>`\n"
                          "- alert:2 B | enabled=false | severity=0 | object=Volume "
                          "| last fired=2023-01-01T00:00:00Z | fires in last 12 months=0\n"
                          "- alert:3 C | enabled=true | severity=1 | object=Interface "
                          "| last fired=unknown | fires in last 12 months=5\n"
                          "\n## Do not migrate candidates\n"
                          "Unmanaged nodes: 0\nDown nodes: 0\nUnassigned custom pollers: 0\n"
                          "No trigger events observed (last 12 months): 2; "
                          "retention unknown, so never-fired status is unproven.\n"),
            std::string::npos)
      << o.report;
  EXPECT_EQ(o.report.find("disabled_alert"), std::string::npos);  // not a candidate line
  const std::string never =
      "no trigger events observed in last 12 months; retention unknown, not proof it never fired";
  // The object ends without a comma or line feed, so the expected list below supplies the
  // separators itself.
  const auto gap = [](const std::string& kind, const std::string& ref, const std::string& detail) {
    return "  {\n    \"kind\": \"" + kind + "\",\n    \"subject_ref\": \"" + ref +
           "\",\n    \"detail\": \"" + detail + "\"\n  }";
  };
  // Alert 2 is both disabled and without fires, so it gets two gaps, the disabled one first. Alert
  // 3 gets none.
  EXPECT_EQ(o.gaps,
            "[\n" + gap("never_fired_alert", "alert:1", never) + ",\n" +
                gap("disabled_alert", "alert:2", "disabled definition; candidate not to migrate") +
                ",\n" + gap("never_fired_alert", "alert:2", never) + "\n]\n");
}

// The alerts still carry fire counts, but without history these are ignored: each line ends after
// the last fired time, with no field for fires.
TEST(Report, AlertsWithoutHistory) {
  auto o = analyze(doc("\"alert_history_available\": false, " + kAlerts));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_NE(
      o.report.find("## Alert inventory (definitions only; no trigger translation)\n"
                    "Alert history unavailable; fire counts and never-fired status are unknown.\n"
                    "- alert:1 A | enabled=true | severity=2 | object=Node | last fired=unknown\n"),
      std::string::npos)
      << o.report;
  EXPECT_TRUE(hasLine(
      o.report, "- alert:3 C | enabled=true | severity=1 | object=Interface | last fired=unknown"));
  // The leading line feed makes sure that the text matched at the end is a whole line. The size
  // check comes first because the subtraction below would wrap around on a shorter report.
  const std::string last = "\nNever fired alerts: unknown (history unavailable)\n";
  ASSERT_GT(o.report.size(), last.size());
  EXPECT_EQ(o.report.substr(o.report.size() - last.size()), last);
  // A count of zero proves nothing without history, so it makes no gap. The disabled gap depends
  // on the enabled flag alone and stays.
  EXPECT_EQ(o.gaps.find("never_fired_alert"), std::string::npos);
  EXPECT_NE(o.gaps.find("disabled_alert"), std::string::npos);
}

TEST(Report, PollersAndDocumentGapsUnderTheCandidates) {
  // An empty and a null assignment list both make a poller unassigned, hence the count of 2. The
  // gaps of the document itself are carried through: its down_node gap is listed as a candidate,
  // yet "Down nodes" stays 0 because that number counts nodes, not gaps. NCM becomes an absent
  // module through its unsupported_module gap, and the chassis gap is not listed as a candidate.
  auto o = analyze(doc(R"("source": {"modules": ["NPM", "IPAM"]},
      "nodes": [{"id": 1, "vendor": "v", "status": 9}],
      "custom_pollers": [{"id": "a", "assigned_node_ids": [1]}, {"id": "b", "assigned_node_ids": []},
                         {"id": "c", "assigned_node_ids": null}],
      "gaps": [{"kind": "down_node", "subject_ref": "node:99", "detail": "from elsewhere"},
               {"kind": "unsupported_module", "subject_ref": "NCM", "detail": "module absent from source"},
               {"kind": "missing_chassis_inventory", "subject_ref": "node:1", "detail": "d"}])"));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_NE(
      o.report.find("\n## Module coverage\n- NPM: present\n- IPAM: present\n- NCM: absent\n\n"),
      std::string::npos)
      << o.report;
  EXPECT_NE(o.report.find("\n## Do not migrate candidates\n"
                          "Unmanaged nodes: 1\nDown nodes: 0\nUnassigned custom pollers: 2\n"
                          "- down_node node:99: from elsewhere\n"
                          "- unmanaged_node node:1: unmanaged since unknown\n"
                          "- unassigned_poller poller:b: assigned to no node\n"
                          "- unassigned_poller poller:c: assigned to no node\n"
                          "Never fired alerts: unknown (history unavailable)\n"),
            std::string::npos)
      << o.report;
  EXPECT_TRUE(hasLine(o.report, "Source:  ; modules: NPM, IPAM"));
  // Document gaps first, then node, then poller gaps.
  std::vector<std::string> order;
  for (const auto& l : analyze_test::lines(o.gaps)) {
    // The prefix is 19 characters long, so what remains is the quoted subject with its trailing
    // comma.
    if (l.rfind("    \"subject_ref\": ", 0) == 0) order.push_back(l.substr(19));
  }
  // Pollers b and c appear twice, once for not being emitted and once for being unassigned, while
  // a has only the first. The first node:1 is the document's own chassis gap and the second is the
  // unmanaged node found by the analysis.
  EXPECT_EQ(order, (std::vector<std::string>{"\"node:99\",", "\"NCM\",", "\"node:1\",",
                                             "\"node:1\",", "\"poller:a\",", "\"poller:b\",",
                                             "\"poller:b\",", "\"poller:c\",", "\"poller:c\","}));
}

TEST(Report, TextsAreNotEscapedForMarkdown) {
  // The JSON escape in the trigger decodes to a real line feed, which goes into the report
  // unchanged. The condition therefore spreads over two lines, and a reader of the report can't
  // count on one line for each trigger.
  auto o = analyze(doc(R"("source": {"product": "Orion *", "version": "`v`"},
      "alert_definitions": [{"id": 4, "name": "# <b>&", "enabled": true, "trigger_conditions": ["a`b\nc"]}])"));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(hasLine(o.report, "Source: Orion * `v`; modules: "));
  EXPECT_NE(
      o.report.find("- alert:4 # <b>& | enabled=true | severity=0 | object= | last fired=unknown\n"
                    "  - trigger: `a`b\nc`\n"),
      std::string::npos)
      << o.report;
}

}  // namespace
