// extract --monitoring through the program and the test service on the sample
// fixture: the member as the fixture holds it, the rest of the document and the
// statements as without the flag, redaction, a run resumed after a kill, every
// part the server refuses recorded as missing (the run still ends 0), and no
// statement naming a secret column.
#include <gtest/gtest.h>
#include <signal.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../tools/monitoring_facts.hpp"
#include "estate/redacted_token.hpp"
#include "extract_support.hpp"
#include "json/writer.hpp"

namespace {

using namespace std::chrono_literals;
using extract_test::withEnv;

const std::string kSample = SOURCE_DIR "/tools/fixtures/swis-fixture.json";
const std::string kGolden = SOURCE_DIR "/tests/extract/golden/expected-estate.json";
const std::string kMonitoringGolden = SOURCE_DIR "/tests/extract/golden/expected-monitoring.json";

struct Run {
  support::RunResult run;
  std::string text;  // the document, empty when none was written
  std::vector<std::string> queries;
};

struct Options {
  std::vector<std::string> extra;  // after extract --host H --out F
  std::string faults{};            // the service's control document
  std::string user = "reader";
};

Run extractSample(const Options& o) {
  support::SwisServiceOptions so;
  so.fixturePath = kSample;
  so.faults = o.faults;
  so.user = o.user;
  support::SwisService svc(so);
  support::TempDir dir;
  std::vector<std::string> args{"extract", "--host", svc.host(), "--out", dir.file("estate.json")};
  args.insert(args.end(), o.extra.begin(), o.extra.end());
  Run r;
  r.run = support::tarnwick(args, withEnv(svc.env()));
  if (support::exists(dir.file("estate.json"))) r.text = support::readFile(dir.file("estate.json"));
  r.queries = svc.queries();
  return r;
}

// The document's text without the extraction time and the fire counts, which
// depend on the clock (as the golden file holds them).
std::string clockFree(std::string text) {
  auto replace = [&text](const std::string& key, const char* stops, const std::string& with) {
    std::string out;
    size_t pos = 0;
    for (size_t at; (at = text.find(key, pos)) != std::string::npos;) {
      size_t end = text.find_first_of(stops, at + key.size());
      if (end == std::string::npos) end = text.size();
      out.append(text, pos, at - pos).append(key).append(with);
      pos = end;
    }
    text = out.append(text, pos);
  };
  replace("\"extracted_at\": \"", "\"", "(the extraction time)");
  replace("\"fire_count_12_months\": ", ",\n", "\"(counted from the extraction time)\"");
  return text;
}

// The document cut at its "monitoring" member: what comes before (closed as a
// document without it) and the member itself.
struct Parts {
  std::string before, member;
};
Parts cut(const std::string& text) {
  const std::string key = ",\n  \"monitoring\": ";
  const size_t at = text.find(key);
  if (at == std::string::npos) return {text, ""};
  return {text.substr(0, at) + "\n}\n", text.substr(at + 2)};
}

const estate::Monitoring& memberOf(const estate::Estate& e) {
  static const estate::Monitoring none;
  EXPECT_TRUE(e.Monitoring.has_value());
  return e.Monitoring ? *e.Monitoring : none;
}

bool isMonitoringStatement(const std::string& q) {
  for (const char* s :
       {"SNMPVersion", "UnManageUntil", "Orion.NodeSettings", "Orion.Credential", "Orion.Accounts",
        "Orion.Limitations", "Orion.SNMPv3Credentials", "Orion.HA.", "Orion.Thresholds",
        "CustomPollerThresholds", "SNMPGetType", "ServerType"}) {
    if (q.find(s) != std::string::npos) return true;
  }
  return false;
}

TEST(MonitoringRun, WithoutTheFlagTheStatementsAndTheDocumentAreThoseOfBefore) {
  auto plain = extractSample({});
  ASSERT_EQ(plain.run.status, 0) << plain.run.err;
  EXPECT_EQ(plain.text.find("\"monitoring\""), std::string::npos);
  EXPECT_EQ(clockFree(plain.text), support::readFile(kGolden));
  for (const auto& q : plain.queries) EXPECT_FALSE(isMonitoringStatement(q)) << q;

  // With the flag the same statements come first, in the same order, and the
  // document is the same up to the member.
  auto with = extractSample({{"--monitoring"}});
  ASSERT_EQ(with.run.status, 0) << with.run.err;
  ASSERT_GT(with.queries.size(), plain.queries.size());
  EXPECT_EQ(std::vector<std::string>(with.queries.begin(),
                                     with.queries.begin() + long(plain.queries.size())),
            plain.queries);
  for (size_t i = plain.queries.size(); i < with.queries.size(); ++i)
    EXPECT_TRUE(isMonitoringStatement(with.queries[i])) << with.queries[i];
  EXPECT_EQ(clockFree(cut(with.text).before), support::readFile(kGolden));
}

// The member is compared with the reviewed one; a few facts of the fixture are
// checked on their own, as a reader of the fixture would tell them.
TEST(MonitoringRun, TheMemberIsWhatTheFixtureHolds) {
  auto r = extractSample({{"--monitoring"}});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.run.err, "");
  const std::string member = cut(r.text).member;
  ASSERT_FALSE(member.empty());
  if (std::getenv("TARNWICK_UPDATE_GOLDEN") != nullptr)
    support::writeFile(kMonitoringGolden, member);
  EXPECT_EQ(member, support::readFile(kMonitoringGolden))
      << "set TARNWICK_UPDATE_GOLDEN=1 to rewrite the golden file, then review it";

  const estate::Estate doc = extract_test::decode(r.text);
  const estate::Monitoring& m = memberOf(doc);
  ASSERT_TRUE(m.Nodes && doc.Nodes);
  EXPECT_EQ(m.Nodes->size(), doc.Nodes->size());
  std::map<int64_t, estate::NodePolling> byNode;
  for (const auto& n : *m.Nodes) byNode[n.NodeID] = n;
  struct Node {
    int64_t id, version;
    const char* port;
    int64_t engine, credential;
    const char* until;
  } nodes[] = {
      {101, 3, "161", 1, 5, ""},                      // v3, readable details
      {109, 3, "161", 1, 6, ""},                      // v3, details not readable
      {108, 2, "16100", 1, 1, ""},                    // v2c on an odd port
      {130, 1, "1161", 3, 4, ""},                     // v1 on an odd port
      {112, 0, "161", 2, 0, ""},                      // WMI
      {118, 2, "161", 2, 2, "2026-04-01T06:00:00Z"},  // unmanaged with an end
      {105, 2, "161", 1, 1, ""},                      // managed: a stale end is no window
  };
  for (const auto& n : nodes) {
    SCOPED_TRACE(n.id);
    ASSERT_EQ(byNode.count(n.id), 1u);
    const auto& got = byNode[n.id];
    EXPECT_EQ(got.SNMPVersion, n.version);
    EXPECT_EQ(got.AgentPort, n.port);
    EXPECT_EQ(got.EngineID, n.engine);
    EXPECT_EQ(got.CredentialID, n.credential);
    EXPECT_EQ(got.UnmanageUntil, n.until);
  }
  ASSERT_TRUE(m.Credentials);
  const auto v3 = std::find_if(m.Credentials->begin(), m.Credentials->end(),
                               [](const estate::Credential& c) { return c.ID == 5; });
  ASSERT_NE(v3, m.Credentials->end());
  EXPECT_EQ(v3->Name, "core-v3");
  EXPECT_EQ(v3->UserName, "orion-poller");
  EXPECT_EQ(v3->AuthenticationMethod, "SHA1");
  EXPECT_EQ(v3->PrivacyMethod, "AES128");
  ASSERT_TRUE(m.EnginePools && m.EnginePools->size() == 1);
  EXPECT_EQ((*m.EnginePools)[0].EngineIDs, (std::vector<int64_t>{2, 3}));
  ASSERT_TRUE(m.Thresholds);
  for (const auto& t : *m.Thresholds) EXPECT_EQ(t.ThresholdType, 1) << t.Name;
  ASSERT_TRUE(m.Account);
  EXPECT_EQ(m.Account->AccountID, "reader");
  ASSERT_EQ(m.Account->Limitations.size(), 1u);
  EXPECT_EQ(m.Account->Limitations[0].Definition, "Group of Nodes: Berlin DC1");
  ASSERT_EQ(m.Missing.size(), 1u);
  EXPECT_EQ(m.Missing[0].Part, "Orion.SNMPv3Credentials");
  EXPECT_EQ(m.Missing[0].Reason,
            "no row for credential 6: its user name, context and methods are unknown");
}

// The words of a statement that name a column or an entity, split at dots.
std::vector<std::string> namesIn(const std::string& statement) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false;
  for (char ch : statement + " ") {
    if (ch == '\'') quoted = !quoted;
    const bool part = !quoted && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
    if (part) {
      word.push_back(ch);
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

std::string lower(std::string s) {
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// The secret columns: the communities of Orion.Nodes, and anything that holds
// a key, a password or a passphrase.
bool namesASecret(const std::string& statement) {
  for (const auto& w : namesIn(statement)) {
    const std::string n = lower(w);
    if (n == "community" || n == "rwcommunity" || n.find("key") != std::string::npos ||
        n.find("password") != std::string::npos || n.find("passphrase") != std::string::npos)
      return true;
  }
  return false;
}

TEST(MonitoringRun, TheSecretCheckSeesEverySecretName) {
  for (const char* s :
       {"SELECT NodeID, Community FROM Orion.Nodes", "SELECT RWCOMMUNITY FROM Orion.Nodes",
        "SELECT PrivacyKey FROM Orion.SNMPv3Credentials",
        "SELECT AuthenticationKeyIsPassword FROM Orion.SNMPv3Credentials",
        "SELECT x FROM Orion.Accounts WHERE PasswordHash = 'a'",
        "SELECT AuthPassphrase FROM Orion.SNMPv3Credentials"})
    EXPECT_TRUE(namesASecret(s)) << s;
  for (const char* s : {"SELECT NodeID, SNMPVersion FROM Orion.Nodes",
                        "SELECT AccountID FROM Orion.Accounts WHERE AccountID = 'keyholder'"})
    EXPECT_FALSE(namesASecret(s)) << s;
}

// Every statement a run sends (with the flag, with redaction, through a
// checkpoint, with an account of every kind) is free of secret columns, and
// none of the fixture's secrets reaches the document or the checkpoint.
TEST(MonitoringRun, NoStatementNamesASecretColumn) {
  struct Case {
    const char* name;
    Options o;
  } cases[] = {
      {"reader", {{"--monitoring"}}},
      {"redacted", {{"--monitoring", "--redact"}}},
      {"admin", {{"--monitoring"}, "", "admin"}},
      {"viewer", {{"--monitoring"}, "", "viewer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = extractSample(c.o);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_FALSE(r.queries.empty());
    for (const auto& q : r.queries) EXPECT_FALSE(namesASecret(q)) << q;
    EXPECT_EQ(r.text.find("fixture-secret"), std::string::npos);
  }

  support::SwisServiceOptions so;
  so.fixturePath = kSample;
  support::SwisService svc(so);
  support::TempDir dir;
  // The checkpoint is kept when the document cannot be put in place: a folder
  // of the output's name stands there.
  std::filesystem::create_directory(dir.file("estate.json"));
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", dir.file("estate.json"),
                              "--resume", "--monitoring"},
                             withEnv(svc.env()));
  const std::string cp = dir.file("estate.json.checkpoint");
  if (support::exists(cp)) {
    const std::string journal = support::readFile(cp);
    EXPECT_EQ(journal.find("fixture-secret"), std::string::npos);
    for (const auto& q : extract_test::recordedStatements(journal)) EXPECT_FALSE(namesASecret(q));
  }
  for (const auto& q : svc.queries()) EXPECT_FALSE(namesASecret(q)) << q;
  (void)r;
}

struct MissingCase {
  std::string name;
  std::string rules;  // the service's fault rules
  std::string user = "reader";
  // The missing parts expected, each "part: reason".
  std::vector<std::string> missing;
  // What the run must not ask the server for (a part not read).
  std::string neverAsked{};
};

std::string missingText(const estate::MissingPart& p) {
  return p.Part + ": " + p.Reason;
}

const char* const kNoV3Row =
    "Orion.SNMPv3Credentials: no row for credential 6: its user name, context and methods are "
    "unknown";

class MonitoringMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(MonitoringMissing, IsRecordedAndTheRunEndsZero) {
  const auto& c = GetParam();
  auto r = extractSample({{"--monitoring"}, R"({"rules":[)" + c.rules + "]}", c.user});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.run.err, "");
  // Nothing before the member changes.
  EXPECT_EQ(clockFree(cut(r.text).before), support::readFile(kGolden));
  const estate::Estate doc = extract_test::decode(r.text);
  const estate::Monitoring& m = memberOf(doc);
  std::vector<std::string> got;
  for (const auto& p : m.Missing) got.push_back(missingText(p));
  EXPECT_EQ(got, c.missing);
  if (!c.neverAsked.empty()) {
    for (const auto& q : r.queries) EXPECT_EQ(q.find(c.neverAsked), std::string::npos) << q;
  }
  // A part that is missing has no list; the others are there.
  auto has = [&got](const std::string& part) {
    return std::any_of(got.begin(), got.end(),
                       [&](const std::string& g) { return g.starts_with(part + ": "); });
  };
  EXPECT_EQ(m.Nodes.has_value(), !has("Orion.Nodes"));
  EXPECT_EQ(m.Credentials.has_value(), !has("Orion.Credential"));
  EXPECT_EQ(m.Engines.has_value(), !has("Orion.Engines"));
  EXPECT_EQ(m.EnginePools.has_value(), !has("Orion.HA.Pools") && !has("Orion.HA.PoolMembers"));
  EXPECT_EQ(m.Thresholds.has_value(), !has("Orion.Thresholds"));
  EXPECT_EQ(m.PollerThresholds.has_value(), !has("Orion.NPM.CustomPollerThresholds"));
  EXPECT_EQ(m.Pollers.has_value(), !has("Orion.NPM.CustomPollers"));
  EXPECT_EQ(m.Account.has_value(), !has("Orion.Accounts"));
}

std::string rule(const std::string& entity, const std::string& action,
                 const std::string& column = "") {
  return R"({"entity":")" + entity + R"(","action":")" + action + "\"" +
         (column.empty() ? "" : R"(,"column":")" + column + "\"") + "}";
}

std::string notInCatalog(const std::string& entity) {
  return entity + ": SWIS refused the query: HTTP 400: Source entity [" + entity +
         "] not found in catalog";
}

std::string denied(const std::string& entity, const std::string& account = "reader") {
  return entity + ": SWIS refused the query: HTTP 403: Access to " + entity +
         " denied for account '" + account + "'";
}

INSTANTIATE_TEST_SUITE_P(
    Extract, MonitoringMissing,
    testing::Values(
        MissingCase{"NothingRefused", "", "reader", {kNoV3Row}},
        MissingCase{"PoolsTheVersionLacks",
                    rule("Orion.HA.Pools", "unknown_entity"),
                    "reader",
                    {kNoV3Row, notInCatalog("Orion.HA.Pools")},
                    "Orion.HA.PoolMembers"},
        MissingCase{"PoolMembersTheVersionLacks",
                    rule("Orion.HA.PoolMembers", "unknown_entity"),
                    "reader",
                    {kNoV3Row, notInCatalog("Orion.HA.PoolMembers")}},
        MissingCase{"UnmanageEndTheVersionLacks",
                    rule("Orion.Nodes", "unknown_column", "UnManageUntil"),
                    "reader",
                    {"Orion.Nodes.UnManageUntil: SWIS refused the query: HTTP 400: Cannot "
                     "resolve property UnManageUntil",
                     kNoV3Row}},
        MissingCase{"PollingColumnsTheVersionLacks",
                    rule("Orion.Nodes", "unknown_column", "SNMPVersion"),
                    "reader",
                    {"Orion.Nodes: SWIS refused the query: HTTP 400: Cannot resolve property "
                     "SNMPVersion",
                     "Orion.SNMPv3Credentials: not read: the nodes' read credentials are unknown"},
                    "UnManageUntil"},
        MissingCase{"CredentialsTheAccountMayNotRead",
                    rule("Orion.Credential", "access_denied"),
                    "reader",
                    {denied("Orion.Credential"),
                     "Orion.SNMPv3Credentials: not read: the credentials they belong to could "
                     "not be read"},
                    "Orion.SNMPv3Credentials"},
        MissingCase{"SNMPv3TheAccountMayNotRead",
                    rule("Orion.SNMPv3Credentials", "access_denied"),
                    "reader",
                    {denied("Orion.SNMPv3Credentials")}},
        MissingCase{"NodeSettingsRefused",
                    rule("Orion.NodeSettings", "access_denied"),
                    "reader",
                    {denied("Orion.NodeSettings"),
                     "Orion.SNMPv3Credentials: not read: the nodes' read credentials are unknown"},
                    "Orion.SNMPv3Credentials"},
        MissingCase{"AccountsRefused",
                    rule("Orion.Accounts", "access_denied"),
                    "reader",
                    {denied("Orion.Accounts"),
                     "Orion.SNMPv3Credentials: not read: the account's rights are unknown"},
                    "Orion.SNMPv3Credentials"},
        MissingCase{"LimitationsRefused",
                    rule("Orion.Limitations", "access_denied"),
                    "reader",
                    {denied("Orion.Limitations"), kNoV3Row}},
        MissingCase{
            "EnginesThresholdsAndPollerThresholdsTheVersionLacks",
            rule("Orion.Engines", "unknown_column", "ServerType") + "," +
                rule("Orion.Thresholds", "unknown_entity") + "," +
                rule("Orion.NPM.CustomPollerThresholds", "unknown_entity"),
            "reader",
            {kNoV3Row,
             "Orion.Engines: SWIS refused the query: HTTP 400: Cannot resolve property "
             "ServerType",
             notInCatalog("Orion.Thresholds"), notInCatalog("Orion.NPM.CustomPollerThresholds")}},
        MissingCase{"PollerColumnsTheVersionLacks",
                    rule("Orion.NPM.CustomPollers", "unknown_column", "SNMPGetType"),
                    "reader",
                    {kNoV3Row,
                     "Orion.NPM.CustomPollers: SWIS refused the query: HTTP 400: Cannot resolve "
                     "property SNMPGetType"}},
        MissingCase{"AnAccountWithoutTheNodeManagementRight",
                    "",
                    "viewer",
                    {"Orion.SNMPv3Credentials: not read: the account lacks the node-management "
                     "right"},
                    "Orion.SNMPv3Credentials"},
        MissingCase{"AnAccountThatIsNotListed",
                    "",
                    "nobody",
                    {"Orion.Accounts: no row for the account this run signs in with",
                     "Orion.SNMPv3Credentials: not read: the account's rights are unknown"}}),
    [](const auto& info) { return info.param.name; });

// An Orion that has none of the entities (an old version) and no NPM: every
// part is missing with its reason, the NPM ones are not asked for, and the
// run ends 0 with the document of before and the member.
TEST(MonitoringRun, AnOrionWithoutTheEntitiesGivesAMemberOfMissingParts) {
  extract_test::Fixture f;
  f.modules({"IPAM", "NCM"});
  f.set("Orion.Nodes", extract_test::rows(3, R"({"NodeID":%d,"Caption":"n%d"})"));
  auto x = extract_test::extract(f.json(), {"--monitoring"});
  ASSERT_EQ(x.run.status, 0) << x.run.err;
  EXPECT_EQ(x.run.err, "");
  auto plain = extract_test::extract(f.json());
  ASSERT_EQ(plain.run.status, 0) << plain.run.err;
  EXPECT_EQ(clockFree(cut(x.text).before), clockFree(plain.text));
  const estate::Estate doc = extract_test::decode(x.text);
  const estate::Monitoring& m = memberOf(doc);
  std::vector<std::string> got;
  for (const auto& p : m.Missing) got.push_back(missingText(p));
  EXPECT_EQ(got, (std::vector<std::string>{
                     notInCatalog("Orion.NodeSettings"),
                     notInCatalog("Orion.Credential"),
                     notInCatalog("Orion.Accounts"),
                     "Orion.SNMPv3Credentials: not read: the account's rights are unknown",
                     notInCatalog("Orion.HA.Pools"),
                     notInCatalog("Orion.Thresholds"),
                     "Orion.NPM.CustomPollerThresholds: module NPM absent from source",
                     "Orion.NPM.CustomPollers: module NPM absent from source",
                 }));
  // Orion.Nodes answers: the nodes are there, without credentials.
  ASSERT_TRUE(m.Nodes);
  EXPECT_EQ(m.Nodes->size(), 3u);
  EXPECT_FALSE(m.Credentials || m.EnginePools || m.Thresholds || m.PollerThresholds || m.Pollers ||
               m.Account);
  for (const auto& q : x.queries) {
    EXPECT_EQ(q.find("Orion.NPM.CustomPollerThresholds"), std::string::npos) << q;
    EXPECT_EQ(q.find("Orion.HA.PoolMembers"), std::string::npos) << q;
  }
}

TEST(MonitoringRun, AnAdministratorHasNoLimitations) {
  auto r = extractSample({{"--monitoring"}, "", "admin"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const estate::Estate doc = extract_test::decode(r.text);
  const estate::Monitoring& m = memberOf(doc);
  ASSERT_TRUE(m.Account);
  EXPECT_TRUE(m.Account->AllowAdmin);
  EXPECT_TRUE(m.Account->Limitations.empty());
  for (const auto& q : r.queries) EXPECT_EQ(q.find("Orion.Limitations"), std::string::npos) << q;
}

// A failure that is not the server refusing the statement is retried as every
// page is, and past the retries ends the run as for any entity.
TEST(MonitoringRun, AnUnavailableServerIsRetriedAndEndsTheRun) {
  auto r =
      extractSample({{"--monitoring"}, R"({"rules":[{"entity":"Orion.HA.Pools","action":503}]})"});
  EXPECT_EQ(r.run.status, 1);
  EXPECT_NE(r.run.err.find("SWIS server unavailable (HTTP 503)"), std::string::npos) << r.run.err;
  EXPECT_NE(r.run.err.find("Orion.HA.Pools"), std::string::npos) << r.run.err;
  EXPECT_EQ(r.text, "");
  const auto pools = std::count_if(r.queries.begin(), r.queries.end(), [](const std::string& q) {
    return q.find("FROM Orion.HA.Pools") != std::string::npos;
  });
  EXPECT_EQ(pools, 3);
}

// With --redact every name, address, user name, context, description and
// limitation text of the member is a token; versions, ports, kinds, methods
// and numbers stay, and the server's reasons name the account by its token.
TEST(MonitoringRun, RedactedMemberHidesNamesAndKeepsKinds) {
  const std::string rules = R"({"rules":[)" + rule("Orion.HA.Pools", "access_denied") + "]}";
  auto clear = extractSample({{"--monitoring"}, rules});
  auto redacted = extractSample({{"--monitoring", "--redact"}, rules});
  ASSERT_EQ(clear.run.status, 0) << clear.run.err;
  ASSERT_EQ(redacted.run.status, 0) << redacted.run.err;
  const estate::Estate a = extract_test::decode(clear.text),
                       b = extract_test::decode(redacted.text);
  const estate::Monitoring &ma = memberOf(a), &mb = memberOf(b);

  std::vector<std::pair<std::string, std::string>> tokened;  // clear, redacted
  ASSERT_TRUE(ma.Engines && mb.Engines && ma.Engines->size() == mb.Engines->size());
  for (size_t i = 0; i < ma.Engines->size(); ++i) {
    const auto &x = (*ma.Engines)[i], &y = (*mb.Engines)[i];
    tokened.insert(tokened.end(),
                   {{x.ServerName, y.ServerName}, {x.IP, y.IP}, {x.DisplayName, y.DisplayName}});
    EXPECT_EQ(x.ServerType, y.ServerType);
    EXPECT_EQ(x.Nodes, y.Nodes);
  }
  ASSERT_TRUE(ma.Credentials && mb.Credentials);
  for (size_t i = 0; i < ma.Credentials->size(); ++i) {
    const auto &x = (*ma.Credentials)[i], &y = (*mb.Credentials)[i];
    tokened.insert(tokened.end(),
                   {{x.Name, y.Name}, {x.UserName, y.UserName}, {x.Context, y.Context}});
    EXPECT_EQ(x.Type, y.Type);
    EXPECT_EQ(x.AuthenticationMethod, y.AuthenticationMethod);
    EXPECT_EQ(x.PrivacyMethod, y.PrivacyMethod);
  }
  ASSERT_TRUE(ma.Pollers && mb.Pollers);
  for (size_t i = 0; i < ma.Pollers->size(); ++i) {
    tokened.push_back({(*ma.Pollers)[i].Description, (*mb.Pollers)[i].Description});
    EXPECT_EQ((*ma.Pollers)[i].MIB, (*mb.Pollers)[i].MIB);
  }
  ASSERT_TRUE(ma.Account && mb.Account);
  tokened.push_back({ma.Account->AccountID, mb.Account->AccountID});
  tokened.push_back(
      {ma.Account->Limitations.at(0).Definition, mb.Account->Limitations.at(0).Definition});
  for (const auto& [was, now] : tokened) {
    if (was.empty()) {
      EXPECT_EQ(now, "");
    } else {
      EXPECT_TRUE(estate::isRedactedToken(now)) << was << " -> " << now;
      std::string escaped;
      json::appendString(escaped, was);
      EXPECT_EQ(redacted.text.find(escaped), std::string::npos) << "in clear: " << was;
    }
  }
  // Polling, thresholds and poller thresholds hold no names: the same.
  auto encodedNodes = [](const estate::Monitoring& m) {
    estate::Monitoring only;
    only.Nodes = m.Nodes;
    only.Thresholds = m.Thresholds;
    only.PollerThresholds = m.PollerThresholds;
    estate::Estate e;
    e.Monitoring = only;
    return estate::encodeEstate(e);
  };
  EXPECT_EQ(encodedNodes(ma), encodedNodes(mb));
  // The reason quotes the account: by its token.
  ASSERT_EQ(mb.Missing.size(), 2u);
  EXPECT_EQ(mb.Missing[1].Reason,
            "SWIS refused the query: HTTP 403: Access to Orion.HA.Pools "
            "denied for account '" +
                mb.Account->AccountID + "'");
}

// The benchmark's generated estate (fixture_gen --monitoring) extracted with
// --monitoring holds the facts its rules say, node by node, and several pages
// of them (the statements of the facts are paged as any other).
TEST(MonitoringRun, AGeneratedEstateHoldsTheFactsOfItsRules) {
  const std::string gen = BUILD_DIR "/tools/fixture_gen/fixture_gen";
  if (!support::exists(gen)) GTEST_SKIP() << "no fixture_gen in this build";
  support::TempDir dir;
  const std::string fixture = dir.file("fixture.json");
  constexpr int64_t kNodes = 1200;
  auto made =
      support::run(gen, {"--nodes", std::to_string(kNodes), "--monitoring", "--out", fixture});
  ASSERT_EQ(made.status, 0) << made.err;
  support::SwisServiceOptions so;
  so.fixturePath = fixture;
  so.user = "bench";
  support::SwisService svc(so);
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--monitoring"},
      withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  const estate::Estate doc = extract_test::decode(support::readFile(dir.file("estate.json")));
  const estate::Monitoring& m = memberOf(doc);
  ASSERT_TRUE(m.Nodes && doc.Nodes);
  ASSERT_EQ(m.Nodes->size(), size_t(kNodes));
  for (size_t i = 0; i < doc.Nodes->size(); ++i) {
    const estate::Node& n = (*doc.Nodes)[i];
    const estate::NodePolling& got = (*m.Nodes)[i];
    const facts::NodeKind kind =
        facts::nodeKind(n.ID, n.Vendor == "Windows", n.Vendor == "net-snmp");
    EXPECT_EQ(n.ObjectSubType, facts::subType(kind));
    const facts::Polling want = facts::polling(n.ID, kind);
    ASSERT_EQ(got.NodeID, n.ID);
    EXPECT_EQ(got.SNMPVersion, want.snmpVersion) << n.ID;
    EXPECT_EQ(got.AgentPort, want.port) << n.ID;
    EXPECT_EQ(got.EngineID, want.engineID) << n.ID;
    EXPECT_EQ(got.PollInterval, want.pollInterval) << n.ID;
    EXPECT_EQ(got.CredentialID, want.credentialID) << n.ID;
  }
  ASSERT_TRUE(m.Engines && m.Engines->size() == 3);
  int64_t nodes = 0;
  for (const auto& e : *m.Engines) nodes += e.Nodes;
  EXPECT_EQ(nodes, kNodes);
  ASSERT_TRUE(m.Credentials);
  EXPECT_EQ(m.Credentials->size(), std::size(facts::kCredentials));
  EXPECT_EQ((*m.Credentials)[4].UserName, facts::kCredentials[4].userName);
  size_t thresholds = 0;
  for (int64_t id = 1; id <= kNodes; ++id) {
    for (int rule = 0; rule < facts::kNodeRules; ++rule)
      thresholds += bool(facts::nodeThreshold(id, rule));
  }
  for (int64_t v = 1; v <= 2 * kNodes; ++v) thresholds += bool(facts::volumeThreshold(v));
  ASSERT_TRUE(m.Thresholds);
  EXPECT_EQ(m.Thresholds->size(), thresholds);
  ASSERT_TRUE(m.Pollers && m.PollerThresholds);
  EXPECT_EQ(m.Pollers->size(), 100u);
  std::vector<std::string> missing;
  for (const auto& p : m.Missing) missing.push_back(missingText(p));
  EXPECT_EQ(missing, (std::vector<std::string>{kNoV3Row}));
  const std::vector<std::string> queries = svc.queries();
  const auto settingsPages = std::count_if(
      queries.begin(), queries.end(),
      [](const std::string& q) { return q.find("FROM Orion.NodeSettings") != std::string::npos; });
  EXPECT_EQ(settingsPages, 3);
}

// --- Resumed after a kill ------------------------------------------------

// Waits until `path` holds `text`, or 30 s.
bool waitForText(const std::string& path, const std::string& text) {
  for (int i = 0; i < 3000; ++i) {
    if (support::exists(path) && support::readFile(path).find(text) != std::string::npos)
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The checkpoint's magic line and header record: what a run resuming from
// nothing but its start is given.
std::string headOf(const std::string& journal) {
  const size_t magic = journal.find('\n') + 1;
  const size_t line = journal.find('\n', magic) + 1;
  const std::string fields = journal.substr(magic, line - magic);
  const size_t len = std::stoul(fields.substr(fields.find(' ', 2) + 1));
  return journal.substr(0, line + len + 1);
}

void writeCheckpoint(const std::string& path, const std::string& text) {
  support::writeFile(path, text);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

struct KillCase {
  std::string name;
  std::string rules;  // the refusals of both runs
  std::vector<std::string> extra;
};

class MonitoringResume : public testing::TestWithParam<KillCase> {};

// Killed while the service stalls on the thresholds (the engines already in the
// checkpoint), the run resumed gives the document of a run that started at the
// same instant and was never stopped.
TEST_P(MonitoringResume, ResumesToTheSameDocument) {
  if (support::windowsTarget()) GTEST_SKIP() << "SIGKILL of a program under Wine";
  const auto& c = GetParam();
  support::SwisServiceOptions so;
  so.fixturePath = kSample;
  support::SwisService svc(so);
  support::TempDir dir;
  const std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  std::vector<std::string> args{"extract", "--host",   svc.host(),    "--out",
                                out,       "--resume", "--monitoring"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());

  const std::string stall = R"({"entity":"Orion.Thresholds","action":"delay:60000"})";
  svc.control(R"({"reset":true,"rules":[)" + c.rules + (c.rules.empty() ? "" : ",") + stall + "]}");
  auto p = support::startTarnwick(args, withEnv(svc.env()));
  EXPECT_TRUE(waitForText(cp, "FROM Orion.HA.Pools"));
  std::this_thread::sleep_for(100ms);  // the stalled request is under way
  ::kill(p->pid(), SIGKILL);
  auto killed = p->wait();
  ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
  const std::string journal = support::readFile(cp);
  EXPECT_EQ(journal.find("fixture-secret"), std::string::npos);

  svc.control(R"({"reset":true,"clear_log":true,"rules":[)" + c.rules + "]}");
  auto r = support::tarnwick(args, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string resumed = support::readFile(out);
  EXPECT_FALSE(support::exists(cp));
  // The statements before the monitoring facts came from the checkpoint.
  for (const auto& q : svc.queries())
    EXPECT_EQ(q.find("FROM Orion.AlertHistory"), std::string::npos) << q;

  support::TempDir fresh;
  writeCheckpoint(fresh.file("estate.json.checkpoint"), headOf(journal));
  std::vector<std::string> again{
      "extract",  "--host",      svc.host(), "--out", fresh.file("estate.json"),
      "--resume", "--monitoring"};
  again.insert(again.end(), c.extra.begin(), c.extra.end());
  auto whole = support::tarnwick(again, withEnv(svc.env()));
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string uninterrupted = support::readFile(fresh.file("estate.json"));
  if (std::find(c.extra.begin(), c.extra.end(), "--redact") == c.extra.end()) {
    EXPECT_EQ(resumed, uninterrupted);
  } else {
    // Tokens differ between runs: the same document but for them.
    auto untokened = [](std::string s) {
      for (size_t at = 0; (at = s.find("redacted-", at)) != std::string::npos; at += 9)
        s.replace(at + 9, 16, std::string(16, 'x'));
      return s;
    };
    EXPECT_EQ(untokened(resumed), untokened(uninterrupted));
    EXPECT_EQ(resumed.find("ORION-APE-01"), std::string::npos);
  }
  EXPECT_NE(resumed.find("\"monitoring\": {"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Extract, MonitoringResume,
    testing::Values(KillCase{"Plain", "", {}}, KillCase{"Redacted", "", {"--redact"}},
                    KillCase{"WithARefusedPart", rule("Orion.Credential", "access_denied"), {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
