// Alert definitions read into signals, thresholds and scopes: every condition
// of the corpus of real ones and a table of made ones, then placed on hosts
// (hosts in scope, macros and their conflicts, the action's conditions).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "monitored_estate.hpp"
#include "plan_fixture.hpp"
#include "support/run.hpp"
#include "zabbix/actions_file.hpp"
#include "zabbix/alerts.hpp"
#include "zabbix/import_file.hpp"
#include "zabbix/plan.hpp"

namespace {

using zabbix::AlertOutcome;
using zabbix::ScopeKind;
using zabbix::Signal;

// Builds an enabled alert that has fired three times, so with history available it isn't a
// candidate unless a test changes it. An omitted reset leaves ResetConditions unset rather than
// set to an empty list, while the trigger list is set in every case, even when it holds nothing.
estate::Alert alert(std::vector<std::string> trigger, std::vector<std::string> reset = {},
                    int64_t severity = 2, std::string kind = "Node") {
  estate::Alert a;
  a.ID = 1;
  a.Name = "made";
  a.Enabled = true;
  a.Severity = severity;
  a.ObjectKind = std::move(kind);
  a.TriggerConditions = std::move(trigger);
  if (!reset.empty()) a.ResetConditions = std::move(reset);
  a.FireCount12Months = 3;
  return a;
}

// The scope as "kind:text" items, for comparing.
std::string scopeText(const zabbix::AlertReading& r) {
  // The lookup below uses at(), which throws for a kind not in this map, so a new ScopeKind needs
  // its word here before a reading that carries it can be compared.
  static const std::map<ScopeKind, std::string> kNames = {
      {ScopeKind::Vendor, "vendor"}, {ScopeKind::Tag, "tag"},     {ScopeKind::HostGroup, "group"},
      {ScopeKind::HostName, "name"}, {ScopeKind::Hosts, "hosts"}, {ScopeKind::Carried, "carried"},
      {ScopeKind::None, "none"}};
  std::string out;
  // The items keep the reading's own order, so the expected strings fix that order too: two
  // clauses come out as "hosts:...; name:...", and the same two swapped would fail.
  for (const auto& s : r.scope) out += (out.empty() ? "" : "; ") + kNames.at(s.kind) + ":" + s.text;
  return out;
}

// Joins the reasons of a reading into one text, so check() can look for a fragment without knowing
// which reason holds it or how many there are.
std::string whyText(const zabbix::AlertReading& r) {
  std::string out;
  for (const auto& w : r.why) out += (out.empty() ? "" : " | ") + w;
  return out;
}

// What one condition must read as. The outcome, signal, macro value and scope have to match in
// full, while why is a fragment that only has to occur somewhere in the reasons.
struct Expect {
  AlertOutcome outcome;
  Signal signal;
  // Compared as text, not as a number, so the way it is written counts: "87.5" matches and "87.50"
  // would not.
  const char* macroValue;  // "" when none
  const char* scope;       // scopeText
  const char* why;         // a part of whyText ("" when there is none)
};

// Compares a reading with its expected row. Outcome and signal are compared through their printed
// names, so a failure shows words instead of enum numbers, and each message carries the row's name
// because many rows run through this one function.
void check(const zabbix::AlertReading& r, const Expect& x, const std::string& name) {
  EXPECT_EQ(zabbix::outcomeText(r.outcome), zabbix::outcomeText(x.outcome))
      << name << ": " << whyText(r);
  EXPECT_EQ(zabbix::signalRow(r.signal).name, zabbix::signalRow(x.signal).name) << name;
  EXPECT_EQ(r.macroValue, x.macroValue) << name;
  EXPECT_EQ(scopeText(r), x.scope) << name;
  // An empty fragment would be found in any text, so "" needs a branch of its own: it demands that
  // the reading gives no reason at all.
  if (*x.why == 0) {
    EXPECT_EQ(whyText(r), "") << name;
  } else {
    EXPECT_NE(whyText(r).find(x.why), std::string::npos) << name << ": " << whyText(r);
  }
}

// Joins the path without checking that a corpus is there. The corpus test skips itself before its
// first call here, and a new caller has to do the same.
std::string corpusFile(const std::string& name) {
  return support::readFile(support::corpusDir() + "/alert-conditions/" + name);
}

// The <Trigger> or <Reset> element of a whole definition's export.
std::string part(const std::string& text, const std::string& tag) {
  // Takes the first opening tag and the first closing tag and keeps both in the result. The 3
  // added to the tag's length covers the "</" and ">" of the closing tag: for "<Reset>x</Reset>" a
  // is 0 and b is 8, so 8 + 5 + 3 = 16 characters, the whole element. A tag written with
  // attributes isn't found, and the result is then "".
  size_t a = text.find("<" + tag + ">"), b = text.find("</" + tag + ">");
  if (a == std::string::npos || b == std::string::npos) return "";
  return text.substr(a, b - a + tag.size() + 3);
}

// The text of the first element of that name with no markup inside it, or "" when there is none.
// The [^<]* can't cross a child element, so this suits plain values such as the name or severity,
// and part() serves for the condition chains. Entities in the text stay as written.
std::string element(const std::string& text, const std::string& tag) {
  std::smatch m;
  if (std::regex_search(text, m, std::regex("<" + tag + ">([^<]*)</" + tag + ">"))) return m[1];
  return "";
}

// The numbers are codes, not a ranking: Notice is 4 and Informational 0, and Serious is 3 beside
// Critical's 2. A word not in the table gives 0, the same as Informational.
int64_t severityOf(const std::string& word) {
  static const std::map<std::string, int64_t> kWords = {
      {"Informational", 0}, {"Warning", 1}, {"Critical", 2}, {"Serious", 3}, {"Notice", 4}};
  auto it = kWords.find(word);
  return it == kWords.end() ? 0 : it->second;
}

// Reads the corpus in two passes, bare condition texts first and whole exported definitions
// second, noting every file name used. The last loop then compares those names with the directory,
// so a file added to the corpus fails the test until it gets a row.
TEST(AlertReading, EveryConditionOfTheCorpus) {
  const std::string dir = support::corpusDir();
  if (dir.empty() || !std::filesystem::is_directory(dir + "/alert-conditions"))
    GTEST_SKIP() << "no corpus";
  // Condition texts as SWIS returns them: a trigger and the reset of the same
  // definition where the corpus holds both.
  struct Pair {
    const char* trigger;
    // Null when the corpus has no reset for the trigger; the alert then goes to readAlert with its
    // reset conditions unset.
    const char* reset;
    Expect want;
  };
  // These files hold only a condition, so the alert around it takes the helper's defaults,
  // severity 2 and kind "Node", even where the condition watches something else.
  const Pair texts[] = {
      {"01.xml",
       "02.xml",
       {AlertOutcome::NotTranslated, Signal::None, "", "", "IPRequests.State = 2"}},
      {"03.xml",
       "04.xml",
       {AlertOutcome::NotTranslated, Signal::None, "", "", "event created DiscoveryLogs.event"}},
      {"05.xml",
       "06.xml",
       {AlertOutcome::NotTranslated, Signal::None, "", "",
        "node status Nodes.Status = 3 OR Nodes.Status = 14"}},
      {"07.xml",
       "09.xml",
       {AlertOutcome::Translated, Signal::NodeDown, "",
        "hosts:CustomProperties.PrimaryContacts IS NOT NULL; name:Nodes.Caption = "
        "\"L1S-ASA-TRAINING\"",
        ""}},
      {"08.xml",
       nullptr,
       {AlertOutcome::NotTranslated, Signal::None, "", "", "Transactions.Status = 3"}},
      {"10.xml",
       nullptr,
       {AlertOutcome::Partial, Signal::NodeDown, "",
        "tag:CustomProperties.Infrastructure = \"Server\"", "held for at least 1 min in Orion"}},
      {"20.xml",
       "21.xml",
       {AlertOutcome::NotTranslated, Signal::ComponentDown, "", "",
        "an application component (SAM) has no stock Zabbix trigger"}},
  };
  // Holds bare file names, trigger and reset files alike, in the same form as the directory loop
  // at the end looks them up.
  std::set<std::string> seen;
  for (const auto& p : texts) {
    std::vector<std::string> reset;
    if (p.reset != nullptr) reset.push_back(corpusFile(p.reset));
    // The true says that alert history is available, so the helper's three firings count and no
    // reason about a candidate gets into the expected text.
    auto r = zabbix::readAlert(alert({corpusFile(p.trigger)}, reset), true);
    check(r, p.want, p.trigger);
    seen.insert(p.trigger);
    if (p.reset != nullptr) seen.insert(p.reset);
  }
  // Whole definitions as Orion exports them: name, severity, object kind,
  // enabled, the trigger and reset chains.
  struct Whole {
    const char* file;
    const char* objectKind;
    Expect want;
  };
  // Here the severity, object kind, name and enabled flag come from the file itself, not from the
  // helper's defaults.
  const Whole wholes[] = {
      {"11.xml",
       "Node",
       {AlertOutcome::Partial, Signal::ResponseTime, "0.2", "",
        "the reset condition Nodes.AvgResponseTime < 100 is not carried"}},
      {"12.xml",
       "APM: Component",
       {AlertOutcome::NotTranslated, Signal::ComponentDown, "", "", "application component"}},
      {"13.xml",
       "APM: Component",
       {AlertOutcome::NotTranslated, Signal::ComponentDown, "", "", "application component"}},
      {"14.xml", "Node", {AlertOutcome::Translated, Signal::NodeRebooted, "", "", ""}},
      {"15.xml", "Node", {AlertOutcome::Translated, Signal::NodeDown, "", "", ""}},
      {"16.xml", "Interface", {AlertOutcome::Translated, Signal::InterfaceDown, "", "", ""}},
      {"17.xml",
       "Volume",
       {AlertOutcome::Translated, Signal::VolumeSpace, "95",
        "carried:Volumes.Type = \"Fixed Disk\"", ""}},
      {"18.xml",
       "Node",
       {AlertOutcome::Partial, Signal::PacketLoss, "40", "",
        "the reset condition Nodes.PercentLoss < 5 is not carried"}},
      {"19.xml",
       "Node",
       {AlertOutcome::Translated, Signal::NodeDown, "", "name:Nodes.Caption = \"L1S-ASA-TRAINING\"",
        ""}},
  };
  for (const auto& w : wholes) {
    const std::string text = corpusFile(w.file);
    // The reset list always has one entry here: a file with no <Reset> element gives a list
    // holding "", not an unset field as in the first pass.
    estate::Alert a = alert({part(text, "Trigger")}, {part(text, "Reset")},
                            severityOf(element(text, "Severity")), element(text, "ObjectType"));
    a.Name = element(text, "Name");
    a.Enabled = element(text, "Enabled") == "true";
    // The kind and the trigger are checked before the reading, because element() and part() answer
    // "" for a tag they can't find. A failed extraction then shows up as such, not only as a
    // puzzling outcome from readAlert.
    EXPECT_EQ(a.ObjectKind, w.objectKind) << w.file;
    EXPECT_FALSE(a.TriggerConditions->front().empty()) << w.file;
    check(zabbix::readAlert(a, true), w.want, w.file);
    seen.insert(w.file);
  }
  // Every file of the corpus is in one of the tables.
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/alert-conditions")) {
    // Only .xml and .txt files need a row; a file with another extension in the directory is
    // passed over.
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".xml") || name.ends_with(".txt")) {
      EXPECT_TRUE(seen.contains(name)) << name << " is in no case of this table";
    }
  }
}

TEST(AlertReading, MadeConditions) {
  // One row per rule of the reader. The macro value is in the macro's unit, not the condition's:
  // 12.5 percent available becomes 100 - 12.5 = 87.5 percent used, and a response time of 1500 ms
  // becomes 1.5 s. A refused condition may still name its signal, as "Nodes.CPULoad < 5" does with
  // Cpu, but its macro value and scope stay empty.
  struct Case {
    std::vector<std::string> trigger;
    std::vector<std::string> reset;
    int64_t severity;
    Expect want;
  } cases[] = {
      // Each signal, its threshold in the macro's unit.
      {{"Nodes.Status = 2"},
       {"Nodes.Status = 1"},
       2,
       {AlertOutcome::Translated, Signal::NodeDown, "", "", ""}},
      {{"Nodes.Status = 'Down'"}, {}, 2, {AlertOutcome::Translated, Signal::NodeDown, "", "", ""}},
      {{"Interfaces.OperStatus = 2"},
       {},
       1,
       {AlertOutcome::Translated, Signal::InterfaceDown, "", "", ""}},
      {{"Volumes.VolumePercentUsed >= 90"},
       {"Volumes.VolumePercentUsed < 90"},
       1,
       {AlertOutcome::Translated, Signal::VolumeSpace, "90", "", ""}},
      {{"Volumes.VolumePercentAvailable <= 12.5"},
       {},
       2,
       {AlertOutcome::Translated, Signal::VolumeSpace, "87.5", "", ""}},
      {{"Nodes.CPULoad > 85"}, {}, 2, {AlertOutcome::Translated, Signal::Cpu, "85", "", ""}},
      {{"Nodes.PercentMemoryUsed > 93"},
       {},
       1,
       {AlertOutcome::Translated, Signal::Memory, "93", "", ""}},
      {{"Nodes.ResponseTime > 1500"},
       {},
       1,
       {AlertOutcome::Translated, Signal::ResponseTime, "1.5", "", ""}},
      {{"Nodes.PercentLoss >= 20"},
       {},
       1,
       {AlertOutcome::Translated, Signal::PacketLoss, "20", "", ""}},
      {{"Interfaces.InPercentUtil > 75"},
       {},
       1,
       {AlertOutcome::Translated, Signal::InterfaceUtilization, "75", "", ""}},
      // Each scope kind.
      {{"Nodes.Status = 2 AND Nodes.Vendor = 'Cisco'"},
       {},
       2,
       {AlertOutcome::Translated, Signal::NodeDown, "", "vendor:Nodes.Vendor = \"Cisco\"", ""}},
      {{"Nodes.Status = 2 AND Nodes.Vendor IN ('Cisco', 'Juniper')"},
       {},
       2,
       {AlertOutcome::Translated, Signal::NodeDown, "",
        "vendor:Nodes.Vendor IN (\"Cisco\", \"Juniper\")", ""}},
      {{"Nodes.CPULoad > 90 AND Nodes.CustomProperties.City = 'Leeds'"},
       {},
       2,
       {AlertOutcome::Translated, Signal::Cpu, "90", "tag:CustomProperties.City = \"Leeds\"", ""}},
      {{"Nodes.Status = 2 AND Containers.Name = 'Core'"},
       {},
       2,
       {AlertOutcome::Translated, Signal::NodeDown, "", "group:Containers.Name = \"Core\"", ""}},
      {{"Nodes.Status = 2 AND Nodes.Caption LIKE 'sw-%'"},
       {},
       2,
       {AlertOutcome::Translated, Signal::NodeDown, "", "name:Nodes.Caption starts with \"sw-\"",
        ""}},
      {{"Nodes.Status = 2 AND Nodes.MachineType = 'Catalyst 9300'"},
       {},
       2,
       {AlertOutcome::Translated, Signal::NodeDown, "",
        "hosts:Nodes.MachineType = \"Catalyst 9300\"", ""}},
      {{"Nodes.Status = 2 AND (Nodes.Vendor = 'Cisco' OR Nodes.CustomProperties.City = 'York')"},
       {},
       2,
       {AlertOutcome::Translated, Signal::NodeDown, "",
        "hosts:Nodes.Vendor = \"Cisco\" OR CustomProperties.City = \"York\"", ""}},
      // A clause with no counterpart: partial, and said.
      {{"Nodes.Status = 2 AND Nodes.IOSVersion LIKE '15.%'"},
       {},
       2,
       {AlertOutcome::Partial, Signal::NodeDown, "", "none:Nodes.IOSVersion starts with \"15.\"",
        "the clause Nodes.IOSVersion starts with \"15.\" has no Zabbix counterpart"}},
      {{"Interfaces.Status = 2 AND Interfaces.Caption LIKE '%uplink%'"},
       {},
       2,
       {AlertOutcome::Partial, Signal::InterfaceDown, "",
        "none:Interfaces.Caption contains \"uplink\"", "has no Zabbix counterpart"}},
      // Not translated, with the reason.
      {{"Nodes.CPULoad < 5"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::Cpu, "", "", "alerts on a low CPU"}},
      {{"Nodes.CPULoad > 'high'"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::Cpu, "", "", "is not a number"}},
      {{"Nodes.CPULoad > 90 AND Nodes.PercentMemoryUsed > 90"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::Cpu, "", "", "two things at once"}},
      {{"Nodes.CPULoad > 90 AND Nodes.CPULoad < 95"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::Cpu, "", "", "a band"}},
      {{"Nodes.Status = 9"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::None, "", "", "node status"}},
      {{"Nodes.Caption = 'x'"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::None, "", "", "watches nothing"}},
      {{"CustomPollerStatus.Status > 5"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::PollerValue, "", "", "custom poller"}},
      // Unreadable: not translated, never an error.
      {{"Nodes.Status = = 2"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::None, "", "", "could not be read"}},
      {{"<ArrayOfAlertConditionShelve><Nope/>"},
       {},
       1,
       {AlertOutcome::NotTranslated, Signal::None, "", "", "could not be read"}},
      {{}, {}, 1, {AlertOutcome::NotTranslated, Signal::None, "", "", "no trigger condition"}},
      // Resets and sustain.
      {{"Nodes.CPULoad > 90"},
       {"Nodes.CPULoad < 70"},
       2,
       {AlertOutcome::Partial, Signal::Cpu, "90", "", "the reset condition Nodes.CPULoad < 70"}},
      {{"Nodes.CPULoad > 90"},
       {"Nodes.CPULoad <= 90"},
       2,
       {AlertOutcome::Translated, Signal::Cpu, "90", "", ""}},
      {{"Nodes.Status = 2"},
       {"Nodes.Status = = 1"},
       2,
       {AlertOutcome::Partial, Signal::NodeDown, "", "", "reset condition could not be read"}},
  };
  for (const auto& c : cases) {
    // The rows have no number, so the first trigger text tells them apart in a failure message.
    const std::string name = c.trigger.empty() ? "(none)" : c.trigger[0];
    // The kind isn't passed, so the interface and volume rows are read as "Node" alerts as well;
    // their signal has to come from the condition's text.
    estate::Alert a = alert(c.trigger, c.reset, c.severity);
    if (c.trigger.empty()) a.TriggerConditions = std::vector<std::string>{};
    check(zabbix::readAlert(a, true), c.want, name);
  }
}

// Follows one alert through the two ways to become a candidate. Zero firings count only when
// history is available, while a disabled alert is a candidate even with four firings and no
// history. Each step changes the same object, so the order of the lines matters.
TEST(AlertReading, DisabledAndNeverFiredAreCandidates) {
  estate::Alert a = alert({"Nodes.Status = 2"});
  EXPECT_FALSE(zabbix::readAlert(a, true).candidate);
  a.FireCount12Months = 0;
  EXPECT_TRUE(zabbix::readAlert(a, true).candidate);
  // Without history, no fire count proves anything.
  EXPECT_FALSE(zabbix::readAlert(a, false).candidate);
  a.FireCount12Months = 4;
  a.Enabled = false;
  EXPECT_TRUE(zabbix::readAlert(a, false).candidate);
}

}  // namespace

namespace {

// Three hosts: two switches (Cisco IOS and Juniper templates) in two cities and
// groups, and a Windows node on ICMP Ping alone (no agent yet).
estate::Estate placedEstate() {
  auto a = zabbix_test::node(1, "sw-core-1");
  a.Vendor = "Cisco";
  a.MachineType = "Catalyst 9300";
  a.SysObjectID = "1.3.6.1.4.1.9.1.2494";
  a.CustomProperties = std::map<std::string, std::string>{{"City", "Leeds"}};
  auto b = zabbix_test::node(2, "sw-edge-2");
  b.Vendor = "Juniper Networks";
  b.SysObjectID = "1.3.6.1.4.1.2636.1.1.1.2.29";
  b.CustomProperties = std::map<std::string, std::string>{{"City", "York"}};
  auto c = zabbix_test::node(3, "srv-3");
  c.Vendor = "Windows";
  c.ObjectSubType = "WMI";
  c.CustomProperties = std::map<std::string, std::string>{{"City", "Leeds"}};
  // Only the two switches are in the group. The Windows node has none, which is why an alert that
  // reaches all three hosts needs rights on "Orion/Ungrouped" beside "Orion/Core".
  a.GroupIDs = std::vector<int64_t>{1};
  b.GroupIDs = std::vector<int64_t>{1};
  estate::Estate e = zabbix_test::estateOf({a, b, c});
  e.Groups = std::vector<estate::Group>{zabbix_test::group(1, "Core")};
  // Needed for a fire count of zero to mean anything; the macro test relies on it to turn one of
  // its alerts into a candidate.
  e.AlertHistoryAvailable = true;
  return e;
}

// The ID and name must differ between alerts, because action names, conflict notes and the CSV
// refer to an alert by them: ID 2 gives "Orion alert 2: alert 2".
estate::Alert numbered(int64_t id, std::string condition, int64_t severity) {
  estate::Alert a = alert({std::move(condition)}, {}, severity);
  a.ID = id;
  a.Name = "alert " + std::to_string(id);
  return a;
}

// The numbers are positions in the plan's node list, not Orion node IDs: the node with ID 1 isn't
// at index 1. Order is kept, so expectations fix it as well.
std::vector<std::string> hostNames(const zabbix::Plan& p, const std::vector<size_t>& nodes) {
  std::vector<std::string> out;
  for (size_t k : nodes) out.emplace_back(p.nodes[k].host);
  return out;
}

// Writes each condition as "type/operator value", then the second value in square brackets and the
// kind of reference in round ones where they exist. A tag condition reads "26/0 Leeds [City]" and
// a named host "1/0 sw-core-1 (host)", so one string comparison covers every part and the order.
std::string conditionsText(const zabbix::AlertPlan& a) {
  std::string out;
  for (const auto& c : a.conditions) {
    out += (out.empty() ? "" : "; ") + std::to_string(c.type) + "/" + std::to_string(c.op) + " " +
           c.value + (c.value2.empty() ? "" : " [" + c.value2 + "]") +
           (c.refKind.empty() ? "" : " (" + std::string(c.refKind) + ")");
  }
  return out;
}

// Plans the estate with default options apart from the actions flag, which is off unless a test
// asks for it. The estate has to be one makePlan accepts, since the plan is moved out of the
// result.
zabbix::Plan planOf(const estate::Estate& e, bool enabled = false) {
  zabbix::PlanOptions o;
  o.actionsEnabled = enabled;
  auto p = zabbix::makePlan(e, o);
  EXPECT_TRUE(p.has_value());
  return std::move(*p);
}

}  // namespace

// Each alert tries one way of turning a scope into action conditions. The plan keeps the order of
// the definitions, so a[i] is the alert numbered i + 1.
TEST(AlertPlacement, HostsInScopeAndTheActionsConditions) {
  estate::Estate e = placedEstate();
  e.AlertDefinitions = std::vector<estate::Alert>{
      numbered(1, "Nodes.Status = 2", 2),
      numbered(2, "Nodes.Status = 2 AND Nodes.Vendor = 'Cisco'", 2),
      numbered(3, "Nodes.Status = 2 AND Nodes.CustomProperties.City = 'Leeds'", 1),
      numbered(4, "Nodes.Status = 2 AND Containers.Name = 'Core'", 3),
      numbered(5, "Nodes.Status = 2 AND Nodes.Caption LIKE 'SW-%'", 2),
      // Two tag clauses: Zabbix ORs conditions of one type, so the hosts themselves.
      numbered(6,
               "Nodes.Status = 2 AND Nodes.Vendor = 'Cisco' AND Nodes.CustomProperties.City = "
               "'Leeds'",
               2),
      numbered(7, "Nodes.CPULoad > 90", 2),
      numbered(8, "Nodes.Status = 2 AND Nodes.Caption = 'nowhere'", 2),
  };
  zabbix::Plan p = planOf(e);
  const auto& a = p.alerts.alerts;
  // An ASSERT, because the lines below index up to a[7] and would read past the end of a shorter
  // list.
  ASSERT_EQ(a.size(), 8u);
  using V = std::vector<std::string>;
  EXPECT_EQ(hostNames(p, a[0].hosts), (V{"sw-core-1", "sw-edge-2", "srv-3"}));
  EXPECT_EQ(conditionsText(a[0]), "3/2 Unavailable by ICMP ping; 4/5 4");
  EXPECT_EQ(hostNames(p, a[1].hosts), (V{"sw-core-1"}));
  // The vendor clause becomes a condition on the host tag orion.vendor, so the action names no
  // host; compare the name pattern below, which is spelled out as one condition per matching host.
  EXPECT_EQ(conditionsText(a[1]), "3/2 Unavailable by ICMP ping; 4/5 4; 26/0 Cisco [orion.vendor]");
  EXPECT_EQ(hostNames(p, a[2].hosts), (V{"sw-core-1", "srv-3"}));
  EXPECT_EQ(conditionsText(a[2]), "3/2 Unavailable by ICMP ping; 4/5 2; 26/0 Leeds [City]");
  EXPECT_EQ(hostNames(p, a[3].hosts), (V{"sw-core-1", "sw-edge-2"}));
  EXPECT_EQ(conditionsText(a[3]),
            "3/2 Unavailable by ICMP ping; 4/5 3; 0/0 Orion/Core (hostgroup)");
  // LIKE ignores case, as Orion's database does.
  EXPECT_EQ(hostNames(p, a[4].hosts), (V{"sw-core-1", "sw-edge-2"}));
  EXPECT_EQ(conditionsText(a[4]),
            "3/2 Unavailable by ICMP ping; 4/5 4; 1/0 sw-core-1 (host); 1/0 sw-edge-2 (host)");
  // Vendor Cisco and city Leeds together leave only sw-core-1. Carried as two tag conditions they
  // would also let in srv-3, which is in Leeds but isn't Cisco.
  EXPECT_EQ(conditionsText(a[5]), "3/2 Unavailable by ICMP ping; 4/5 4; 1/0 sw-core-1 (host)");
  // CPU: the Windows node on ICMP Ping has no trigger for it.
  EXPECT_EQ(hostNames(p, a[6].hosts), (V{"sw-core-1", "sw-edge-2", "srv-3"}));
  // The host without a trigger stays in the scope list and is counted apart, and that alone lowers
  // the outcome to partial: the condition text by itself reads as translated.
  EXPECT_EQ(a[6].uncovered, 1u);
  EXPECT_EQ(zabbix::outcomeText(a[6].reading.outcome), "partial");
  // The second condition ends in 2 here, though the first alert has the same Orion severity and
  // got 4. It therefore depends on the signal as well as on the alert's severity.
  EXPECT_EQ(conditionsText(a[6]), "3/2 High CPU utilization; 4/5 2");
  // No host in scope: no action.
  EXPECT_TRUE(a[7].hosts.empty());
  EXPECT_FALSE(a[7].action);
  // Disabled without the flag; user groups read the hosts' groups.
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_TRUE(a[i].action) << i;
    EXPECT_FALSE(a[i].enabled) << i;
  }
  // Each group is listed once, however many hosts share it: both switches are in Core and give a
  // single entry.
  EXPECT_EQ(a[3].rights, (V{"Orion/Core"}));
  EXPECT_EQ(a[0].rights, (V{"Orion/Core", "Orion/Ungrouped"}));
  EXPECT_EQ(a[0].actionName, "Orion alert 1: alert 1");
}

// On sw-core-1 three alerts want the CPU macro: 90 and 85 from severities 2 and 3, and 80 from a
// warning. The warning drops out although 80 is the strictest, and 85 beats 90. On sw-edge-2 only
// the first alert applies, so 90 stands.
TEST(AlertPlacement, MacrosOnExactlyTheHostsInScopeAndConflictsListed) {
  estate::Estate e = placedEstate();
  e.AlertDefinitions = std::vector<estate::Alert>{
      numbered(1, "Nodes.CPULoad > 90", 2),
      // A warning's stricter value loses to a critical one, and is listed.
      numbered(2, "Nodes.CPULoad > 80 AND Nodes.Vendor = 'Cisco'", 1),
      // Of two critical values, the stricter.
      numbered(3, "Nodes.CPULoad > 85 AND Nodes.CustomProperties.City = 'Leeds'", 3),
      numbered(4, "Nodes.ResponseTime > 250 AND Nodes.CustomProperties.City = 'York'", 1),
      numbered(5, "Volumes.VolumePercentAvailable < 10", 2),
      // Neither a candidate's nor a partial scope's macro is set.
      numbered(6, "Nodes.PercentMemoryUsed > 70", 2),
      numbered(7, "Nodes.PercentLoss > 30 AND Nodes.IOSVersion = '15'", 2),
  };
  (*e.AlertDefinitions)[5].FireCount12Months = 0;
  // Planned with actions enabled, so that the candidate's action being off below is due to its
  // fire count and not to the flag.
  zabbix::Plan p = planOf(e, true);
  std::vector<std::string> got;
  for (const auto& m : p.alerts.macros)
    got.push_back(std::string(p.nodes[m.node].host) + " " + m.macro + "=" + m.value);
  // The 250 ms threshold arrives as 0.25 s. No entry names srv-3: it lies in the scope of CPU
  // alerts but has no trigger that would use the macro.
  EXPECT_EQ(got, (std::vector<std::string>{"sw-core-1 {$CPU.UTIL.CRIT}=85",
                                           "sw-edge-2 {$CPU.UTIL.CRIT}=90",
                                           "sw-edge-2 {$ICMP_RESPONSE_TIME_WARN}=0.25"}));
  std::vector<std::string> conflicts;
  for (const auto& c : p.alerts.conflicts)
    conflicts.push_back(std::string(p.nodes[c.node].host) + " " + c.macro + " " + c.keptValue +
                        " over " + c.otherValue);
  // Each value that lost gets its own entry against the one kept, so three alerts on one macro
  // give two conflicts. A host with a single value gives none.
  EXPECT_EQ(conflicts, (std::vector<std::string>{"sw-core-1 {$CPU.UTIL.CRIT} 85 over 90",
                                                 "sw-core-1 {$CPU.UTIL.CRIT} 85 over 80"}));
  const auto& a = p.alerts.alerts;
  // Volume space: no host has a file system template; no action.
  EXPECT_EQ(a[4].macro, "{$VFS.FS.PUSED.MAX.CRIT}");
  // The macro's name is worked out from the alert even when no host can use it, so a filled macro
  // field doesn't mean that an action or a host macro exists.
  EXPECT_FALSE(a[4].action);
  EXPECT_NE(whyText(a[5].reading).find("a candidate not to migrate"), std::string::npos);
  EXPECT_FALSE(a[5].enabled);
  EXPECT_NE(whyText(a[6].reading).find("its scope is not carried whole"), std::string::npos);
  // Enabled with the flag.
  EXPECT_TRUE(a[0].enabled);
}

// A node's own Orion threshold and an alert's value for one macro: the host
// holds the macro once (Zabbix refuses a file with a macro twice on a host),
// with the node's own value, and its row says what the alert would have set.
TEST(AlertPlacement, ANodesOwnThresholdKeepsItsMacroOverAnAlertsValue) {
  estate::Estate e = zabbix_test::macrosEstate();
  e.AlertDefinitions = std::vector<estate::Alert>{alert({"Nodes.CPULoad > 95"})};
  zabbix::Plan p = planOf(e);
  // Count hosts with their own CPU threshold and hosts that take the alert's. Both must end above
  // zero, or the checks in the loop could pass without having met one of the two cases.
  size_t own = 0, fromAlert = 0;
  for (size_t n : p.hosts) {
    const zabbix::HostPlan& h = p.nodes[n];
    std::map<std::string, int> seen;
    bool ownCpu = false;
    // The host's own macros and those from alerts are kept in separate lists, so both are tallied
    // into one map; a macro present in both would count 2 and fail.
    for (const auto& m : h.macros) {
      ++seen[m.macro];
      ownCpu = ownCpu || m.macro == "{$CPU.UTIL.CRIT}";
    }
    for (const zabbix::AlertMacro* m : zabbix::macrosOf(p.alerts, n)) {
      ++seen[m->macro];
      if (m->macro == "{$CPU.UTIL.CRIT}") ++fromAlert;
    }
    for (const auto& [macro, count] : seen) EXPECT_EQ(count, 1) << h.host << " " << macro;
    const bool said = std::any_of(h.why.begin(), h.why.end(), [](std::string_view w) {
      return w.find("alert 1 would set {$CPU.UTIL.CRIT} to 95: the node's own Orion threshold") !=
             std::string_view::npos;
    });
    // An equality, so it checks both directions: the note must be there when the node has its own
    // CPU macro and must be absent when it hasn't.
    EXPECT_EQ(said, ownCpu) << h.host;
    if (ownCpu) ++own;
  }
  EXPECT_GT(own, 0u);
  EXPECT_GT(fromAlert, 0u);
}

// Runs one plan through all three writers for both server versions. Alert 1 keeps sw-core-1 at 90
// because its severity outweighs alert 2's stricter 80, so alert 2 sets its value on one host
// although three are in scope: one is lost to alert 1 and one has no CPU trigger.
TEST(AlertFiles, AlertsCsvActionsJsonAndHostMacros) {
  estate::Estate e = placedEstate();
  e.AlertDefinitions = std::vector<estate::Alert>{
      numbered(1, "Nodes.CPULoad > 90 AND Nodes.Vendor = 'Cisco'", 2),
      numbered(2, "Nodes.CPULoad > 80", 1),
      numbered(3, "IPRequests.State = 2", 1),
  };
  (*e.AlertDefinitions)[1].Name = "CPU, \"warm\"";
  for (zabbix::Version v : {zabbix::Version::V70, zabbix::Version::V60}) {
    zabbix::PlanOptions o;
    o.version = v;
    auto p = zabbix::makePlan(e, o);
    ASSERT_TRUE(p);
    // The whole text is compared, the same for both versions. Rows end in CRLF while a bare line
    // feed separates entries inside a quoted cell, and quotes within a cell are doubled. The
    // conflict is told from both sides, in the winner's row and in the loser's.
    EXPECT_EQ(
        zabbix::alertsCsv(e, *p),
        std::string(zabbix::kAlertsHeader) +
            "\r\n"
            "1,alert 1,CPU,Nodes.CPULoad > 90; {$CPU.UTIL.CRIT} = 90,"
            "\"Nodes.Vendor = \"\"Cisco\"\" -> host tag orion.vendor\",High CPU utilization,1,"
            "\"{$CPU.UTIL.CRIT}=90 on 1 hosts\n"
            "{$CPU.UTIL.CRIT} on sw-core-1: this one's 90 kept over 80 of alert 2\","
            "Orion alert 1: alert 1 (disabled),translated,\r\n"
            "2,\"CPU, \"\"warm\"\"\",CPU,Nodes.CPULoad > 80; {$CPU.UTIL.CRIT} = 80,,"
            "High CPU utilization,3,\"{$CPU.UTIL.CRIT}=80 on 1 hosts\n"
            "{$CPU.UTIL.CRIT} on sw-core-1: 90 of alert 1 kept over this one's 80\","
            "\"Orion alert 2: CPU, \"\"warm\"\" (disabled)\",partial,1 of 3 hosts in scope "
            "have no stock trigger for CPU in their templates\r\n"
            "3,alert 3,,,,,,,,not translated,it watches nothing a stock Zabbix trigger "
            "watches: IPRequests.State = 2\r\n");
    const std::string json = zabbix::actionsJson(e, *p);
    // The key for group rights differs by version. The opening quote is part of the search, so
    // "hostgroup_rights" can't pass for "rights".
    EXPECT_NE(json.find(v == zabbix::Version::V70 ? "\"hostgroup_rights\"" : "\"rights\""),
              std::string::npos);
    // The flag is off in these options, so no action may be enabled. This JSON is written with a
    // space after the colon, unlike the compact import file searched below, and the search text
    // has to follow that.
    EXPECT_EQ(json.find("\"status\": 0"), std::string::npos);
    EXPECT_NE(json.find("\"value2\": \"orion.vendor\""), std::string::npos);
    const std::string hosts = zabbix::importFile(e, *p, 1);
    // The description names the alert whose value the host ended up with, so a reader of the host
    // in Zabbix can trace the number back to its definition.
    EXPECT_NE(hosts.find("\"macros\":[{\"macro\":\"{$CPU.UTIL.CRIT}\",\"value\":\"90\","
                         "\"description\":\"Orion alert 1: alert 1\"}]"),
              std::string::npos);
    EXPECT_NE(hosts.find("\"macros\":[{\"macro\":\"{$CPU.UTIL.CRIT}\",\"value\":\"80\","
                         "\"description\":\"Orion alert 2: CPU, \\\"warm\\\"\"}]"),
              std::string::npos);
    // Once: the Windows node on ICMP Ping has no CPU trigger, and no macro.
    size_t macros = 0;
    // Steps one character past each hit to find the next, counting the hosts that have a macro
    // list; a host without macros gets no such key at all.
    for (size_t at = hosts.find("\"macros\""); at != std::string::npos;
         at = hosts.find("\"macros\"", at + 1))
      ++macros;
    EXPECT_EQ(macros, 2u);
  }
}
