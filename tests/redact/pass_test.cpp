/*
 * Checks redact::redact, which replaces names, addresses and texts of an Estate by tokens in place
 * and reports an error for a condition it cannot handle. The field tests keep an untouched copy of
 * the input, run the pass on a second copy and compare the two. One looks at the replaced values,
 * another puts the originals back and requires the rest to encode identically, so a field added to
 * the pass must be made known to both. Further tests cover monitoring data, keys, unset lists and
 * error messages.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "estate/document.hpp"
#include "estate/document_json.hpp"
#include "estate/redacted_token.hpp"
#include "redact/redact.hpp"
#include "redact/token.hpp"

namespace {

using estate::Estate;

// Equal values recur across records, one caption differs only in case, and empty, unset and filled
// members stand side by side. The tests reach records by index, so the order of nodes and alerts
// matters.
Estate sample() {
  Estate e;
  e.SchemaVersion = "1.0";
  e.Source = {"Orion", "2024.2", std::vector<std::string>{"IPAM", "NCM", "NPM"}, {}, true};
  estate::Node n1;
  n1.ID = 1;
  n1.Caption = "core-sw-01";
  n1.IPAddress = "10.0.0.1";
  n1.DNS = "core-sw-01.example.net";
  n1.Vendor = "Cisco";
  n1.MachineType = "Catalyst 9300";
  n1.SysObjectID = "1.3.6.1.4.1.9.1.2494";
  n1.ObjectSubType = "SNMP";
  n1.Status = 2;
  n1.GroupIDs = std::vector<int64_t>{7};
  // Leeds returns below as the Site of the subnet, so one token has to serve a custom property and
  // a subnet field alike. The empty Owner has to stay empty.
  n1.CustomProperties = std::map<std::string, std::string>{{"City", "Leeds"}, {"Owner", ""}};
  n1.Location = "Rack 4";
  n1.InMaintenance = true;
  n1.UnmanageFrom = "2024-01-01T00:00:00Z";
  estate::Node n2 = n1;
  n2.ID = 2;
  n2.Caption = "core-sw-01";  // the same caption as n1
  n2.IPAddress = "10.0.0.2";
  n2.DNS = "";
  n2.CustomProperties = std::nullopt;
  estate::Node n3 = n1;
  n3.ID = 3;
  n3.Caption = "Core-sw-01";
  n3.CustomProperties = std::map<std::string, std::string>{};
  e.Nodes = std::vector<estate::Node>{n1, n2, n3};
  e.Interfaces = std::vector<estate::Interface>{
      {10, 1, "Gi1/0/1", 1, "uplink to dist", "ethernetCsmacd", 1e9, "00:11:22:33:44:55", 1, 2}};
  e.Volumes = std::vector<estate::Volume>{{20, 1, "C:\\ Label:OS", 2, "Fixed Disk", 1e11, 5e10}};
  e.Groups =
      std::vector<estate::Group>{{7, "Leeds switches", "container", 0, std::vector<int64_t>{1, 2}}};
  e.CustomPollers = std::vector<estate::CustomPoller>{
      {"abc-123", "cpu temperature", "1.3.6.1.4.1.9.9.13", "Node", "Gauge", "C", std::nullopt}};
  estate::Alert a;
  a.ID = 42;
  a.Name = "Core switch down";
  a.Enabled = true;
  a.Severity = 2;
  a.ObjectKind = "Node";
  // The quoted literal equals the caption of n1 and must get that caption's token. The bare 2 is a
  // literal too and is replaced, while the Status field of the node keeps its number.
  a.TriggerConditions = std::vector<std::string>{"Nodes.Caption = 'core-sw-01' AND Status = 2"};
  a.ResetConditions = std::vector<std::string>{
      "<Expr><NodeType>Constant</NodeType><Value>core-sw-01</Value></Expr>"};
  a.NotificationActions = std::vector<estate::Action>{{"settings", "mailto:noc@example.net"}};
  a.LastFired = "2024-05-01T10:00:00Z";
  a.FireCount12Months = 3;
  estate::Alert b;
  b.ID = 43;
  b.Name = "quiet";
  b.TriggerConditions = std::vector<std::string>{};
  e.AlertDefinitions = std::vector<estate::Alert>{a, b};
  e.AlertHistoryAvailable = true;
  e.Subnets = std::vector<estate::Subnet>{{5, "10.0.0.0/24", "Leeds mgmt", "110", "Leeds"}};
  e.DeviceInventory =
      std::vector<estate::Inventory>{{1, "Cisco", "C9300-48P", "17.9.4", "FOC1234X0AB", "IOS-XE"}};
  e.Gaps = std::nullopt;
  return e;
}

// The fields the pass replaces, visited in the same order for two documents.
std::vector<std::pair<std::string, std::string>> replaced(const Estate& before,
                                                          const Estate& after) {
  // Each entry pairs an original value with what stands in its place after the pass. Both
  // documents need the same shape, since after is read at positions taken from before.
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < before.Nodes->size(); ++i) {
    const auto &b = (*before.Nodes)[i], &a = (*after.Nodes)[i];
    out.insert(out.end(), {{b.Caption, a.Caption},
                           {b.IPAddress, a.IPAddress},
                           {b.DNS, a.DNS},
                           {b.Location, a.Location}});
    if (b.CustomProperties) {
      // at() throws when a property name is gone from after, so this lookup also fails the test if
      // the pass changes names.
      for (const auto& [k, v] : *b.CustomProperties) out.push_back({v, a.CustomProperties->at(k)});
    }
  }
  const auto &bi = (*before.Interfaces)[0], &ai = (*after.Interfaces)[0];
  out.insert(out.end(), {{bi.IfName, ai.IfName}, {bi.IfAlias, ai.IfAlias}, {bi.MAC, ai.MAC}});
  out.push_back({(*before.Volumes)[0].Name, (*after.Volumes)[0].Name});
  out.push_back({(*before.Groups)[0].Name, (*after.Groups)[0].Name});
  out.push_back({(*before.CustomPollers)[0].Name, (*after.CustomPollers)[0].Name});
  for (size_t i = 0; i < before.AlertDefinitions->size(); ++i) {
    const auto &b = (*before.AlertDefinitions)[i], &a = (*after.AlertDefinitions)[i];
    out.push_back({b.Name, a.Name});
    if (b.NotificationActions)
      out.push_back({(*b.NotificationActions)[0].Recipient, (*a.NotificationActions)[0].Recipient});
  }
  const auto &bs = (*before.Subnets)[0], &as = (*after.Subnets)[0];
  out.insert(out.end(), {{bs.CIDR, as.CIDR}, {bs.Name, as.Name}, {bs.Site, as.Site}});
  out.push_back({(*before.DeviceInventory)[0].Serial, (*after.DeviceInventory)[0].Serial});
  return out;
}

// Maps each original value to the first token seen for it, which makes both directions checkable:
// equal values share a token, different values do not.
TEST(RedactionPass, ReplacesListedFieldsByTokens) {
  const Estate before = sample();
  Estate e = before;
  ASSERT_TRUE(redact::redact(e).has_value());
  std::map<std::string, std::string> tokenOf;
  for (const auto& [was, now] : replaced(before, e)) {
    if (was.empty()) {
      EXPECT_EQ(now, "");
      continue;
    }
    EXPECT_TRUE(estate::isRedactedToken(now)) << was << " -> " << now;
    // emplace keeps an entry that already exists. For the second core-sw-01 it returns the token
    // stored for the first, which is then compared with the new one.
    auto [it, fresh] = tokenOf.emplace(was, now);
    EXPECT_EQ(it->second, now) << "equal values must give equal tokens: " << was;
  }
  // Distinct values, distinct tokens (case and blanks matter).
  std::set<std::string> tokens;
  for (const auto& [was, now] : tokenOf) EXPECT_TRUE(tokens.insert(now).second) << was;
  EXPECT_NE(tokenOf.at("core-sw-01"), tokenOf.at("Core-sw-01"));

  // Literals inside conditions get the same token as the records.
  const auto& alert = (*e.AlertDefinitions)[0];
  // The head stops before the status number: quotes, column names and operators survive, and what
  // follows must be exactly one token, with nothing after it.
  const std::string head = "Nodes.Caption = '" + tokenOf.at("core-sw-01") + "' AND Status = ";
  const std::string& trigger = (*alert.TriggerConditions)[0];
  ASSERT_TRUE(trigger.starts_with(head)) << trigger;
  EXPECT_TRUE(estate::isRedactedToken(trigger.substr(head.size()))) << trigger;
  EXPECT_EQ((*alert.ResetConditions)[0], "<Expr><NodeType>Constant</NodeType><Value>" +
                                             tokenOf.at("core-sw-01") + "</Value></Expr>");
}

// Only the fields listed in replaced() and the condition texts are put back, so a change to any
// other encoded field shows up as a difference in the final comparison.
TEST(RedactionPass, LeavesEverythingElseAlone) {
  const Estate before = sample();
  Estate e = before;
  ASSERT_TRUE(redact::redact(e).has_value());
  // Put the replaced fields back: what remains must equal the input exactly.
  Estate back = e;
  for (size_t i = 0; i < back.Nodes->size(); ++i) {
    auto& a = (*back.Nodes)[i];
    const auto& b = (*before.Nodes)[i];
    a.Caption = b.Caption, a.IPAddress = b.IPAddress, a.DNS = b.DNS, a.Location = b.Location;
    if (a.CustomProperties) {
      // Equal sizes, and at() finding every name below, together mean that the set of names is
      // unchanged.
      EXPECT_EQ(a.CustomProperties->size(), b.CustomProperties->size());
      for (auto& [k, v] : *a.CustomProperties) v = b.CustomProperties->at(k);  // names stay
    }
  }
  auto& ai = (*back.Interfaces)[0];
  ai.IfName = (*before.Interfaces)[0].IfName, ai.IfAlias = (*before.Interfaces)[0].IfAlias,
  ai.MAC = (*before.Interfaces)[0].MAC;
  (*back.Volumes)[0].Name = (*before.Volumes)[0].Name;
  (*back.Groups)[0].Name = (*before.Groups)[0].Name;
  (*back.CustomPollers)[0].Name = (*before.CustomPollers)[0].Name;
  for (size_t i = 0; i < back.AlertDefinitions->size(); ++i) {
    auto& a = (*back.AlertDefinitions)[i];
    const auto& b = (*before.AlertDefinitions)[i];
    a.Name = b.Name;
    a.TriggerConditions = b.TriggerConditions;
    a.ResetConditions = b.ResetConditions;
    if (a.NotificationActions)
      (*a.NotificationActions)[0].Recipient = (*b.NotificationActions)[0].Recipient;
  }
  auto& s = (*back.Subnets)[0];
  s.CIDR = (*before.Subnets)[0].CIDR, s.Name = (*before.Subnets)[0].Name,
  s.Site = (*before.Subnets)[0].Site;
  (*back.DeviceInventory)[0].Serial = (*before.DeviceInventory)[0].Serial;

  // Compare through the file form, which covers every field and the null/[] distinction.
  EXPECT_EQ(estate::encodeEstate(back), estate::encodeEstate(before));
  // Read from e and not from back, whose condition lists were overwritten from before and would
  // hide an unset list that had become an empty one.
  EXPECT_FALSE((*e.AlertDefinitions)[1].ResetConditions.has_value());
  EXPECT_TRUE((*e.AlertDefinitions)[1].TriggerConditions.has_value());
  EXPECT_FALSE((*e.Nodes)[1].CustomProperties.has_value());
  EXPECT_TRUE((*e.Nodes)[2].CustomProperties.has_value());
  EXPECT_EQ((*e.Nodes)[0].CustomProperties->count("City"), 1u);
}

// The monitoring member: names, addresses, user names, contexts and texts
// become tokens; kinds, methods, ports and numbers stay.
TEST(RedactionPass, MonitoringNamesAndTextsBecomeTokens) {
  Estate before = sample();
  estate::Monitoring m;
  // Nodes, Thresholds, PollerThresholds and Missing are not put back further down, so the pass has
  // to return them unchanged, including texts such as "> 80".
  m.Nodes = std::vector<estate::NodePolling>{{1, 3, "1161", 2, 120, 7, "2027-02-01T00:00:00Z"}};
  m.Engines = std::vector<estate::Engine>{
      {2, "POLLER-02", "10.0.0.12", "Additional", "Poller Leeds", 10, 20, 30, 60}};
  m.EnginePools = std::vector<estate::EnginePool>{{1, "Leeds pool", {2, 3}}};
  m.Credentials = std::vector<estate::Credential>{
      {7, "core v3", "SnmpCredentialsV3", "Orion", "monitor", "ctx-a", "SHA1", "AES128"}};
  m.Thresholds = std::vector<estate::Threshold>{
      {"Orion.Nodes", 1, "Nodes.Stats.CpuLoad", 1, 80.0, std::nullopt}};
  m.PollerThresholds = std::vector<estate::PollerThreshold>{{"abc-123", "> 80", "> 90"}};
  m.Pollers = std::vector<estate::PollerDetails>{
      {"abc-123", "GetTable", 10, true, "temperature of the core", "CISCO-ENVMON-MIB"}};
  m.Account = estate::Account{"DOMAIN\\reader", false, true, false, {{4, "Group: Leeds"}}};
  m.Missing = {{"Orion.HA.Pools", "no such entity"}};
  before.Monitoring = m;

  Estate e = before;
  ASSERT_TRUE(redact::redact(e).has_value());
  const estate::Monitoring& r = *e.Monitoring;
  // The source strings of these ten fields are all non-empty, since an empty one would stay empty
  // and fail the token check.
  const std::string tokened[] = {
      (*r.Engines)[0].ServerName,  (*r.Engines)[0].IP,
      (*r.Engines)[0].DisplayName, (*r.EnginePools)[0].Name,
      (*r.Credentials)[0].Name,    (*r.Credentials)[0].UserName,
      (*r.Credentials)[0].Context, (*r.Pollers)[0].Description,
      r.Account->AccountID,        r.Account->Limitations[0].Definition,
  };
  for (const auto& t : tokened) EXPECT_TRUE(estate::isRedactedToken(t)) << t;

  // With those put back, the member is the input exactly.
  estate::Monitoring back = r;
  (*back.Engines)[0] = (*m.Engines)[0];
  (*back.EnginePools)[0].Name = (*m.EnginePools)[0].Name;
  (*back.Credentials)[0] = (*m.Credentials)[0];
  (*back.Pollers)[0].Description = (*m.Pollers)[0].Description;
  back.Account = m.Account;
  // restored differs from before in Monitoring alone, so the comparison judges that member and not
  // the tokens elsewhere in e.
  Estate restored = before;
  restored.Monitoring = back;
  EXPECT_EQ(estate::encodeEstate(restored), estate::encodeEstate(before));
}

// Both inputs are identical, so the captions differ only because each call draws its own key. With
// a shared key, the same caption would give the same token twice.
TEST(RedactionPass, TwoPassesDrawDifferentKeys) {
  Estate a = sample(), b = sample();
  ASSERT_TRUE(redact::redact(a).has_value());
  ASSERT_TRUE(redact::redact(b).has_value());
  EXPECT_NE((*a.Nodes)[0].Caption, (*b.Nodes)[0].Caption);
}

// An unset list stays unset and an empty one stays empty. The second call reuses e, now with a
// default alert whose trigger list is unset.
TEST(RedactionPass, EmptyDocumentAndUnsetListsPass) {
  Estate e;
  ASSERT_TRUE(redact::redact(e).has_value());
  EXPECT_FALSE(e.Nodes.has_value());
  e.Nodes = std::vector<estate::Node>{};
  e.AlertDefinitions = std::vector<estate::Alert>{estate::Alert{}};
  ASSERT_TRUE(redact::redact(e).has_value());
  EXPECT_TRUE(e.Nodes->empty());
  EXPECT_FALSE((*e.AlertDefinitions)[0].TriggerConditions.has_value());
}

TEST(RedactionPass, ConditionFailureNamesAlertAndList) {
  // trigger and reset replace the condition lists of alert 42. The first case breaks both lists
  // and expects the trigger error, which fixes the order: triggers before resets. The second fails
  // at the second entry, and its message names the list but no position.
  struct Case {
    std::vector<std::string> trigger, reset;
    std::string message;
  } cases[] = {
      {{"<a><!-- c --></a>"},
       {"x = 'open"},
       "alert 42 trigger: unsupported alert condition XML construct"},
      {{"Status = 1", "x = 'open"}, {}, "alert 42 trigger: unterminated alert condition literal"},
      {{"Status = 1"},
       {"<Expr><NodeType>Operator</NodeType><Value>BETWEEN</Value></Expr>"},
       "alert 42 reset: unsupported alert expression operator"},
  };
  for (const auto& c : cases) {
    // Each case needs a new document, because the pass writes into its argument and a failed run
    // must not affect the next.
    Estate e = sample();
    (*e.AlertDefinitions)[0].TriggerConditions = c.trigger;
    (*e.AlertDefinitions)[0].ResetConditions = c.reset;
    auto got = redact::redact(e);
    // ASSERT leaves the test here when the pass succeeds, as error() may only be read when there
    // is no value.
    ASSERT_FALSE(got.has_value()) << c.message;
    EXPECT_EQ(got.error().text, c.message);
    // The pass stopped at the failing condition: later records were not visited.
    EXPECT_EQ((*e.Subnets)[0].CIDR, "10.0.0.0/24");
  }
}

}  // namespace
