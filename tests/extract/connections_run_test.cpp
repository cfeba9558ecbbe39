// Extraction over several connections (extract --connections N) against the
// real test service: the document is the one of a single connection, byte for
// byte; pages travel on N connections and no more; a page that fails, an
// endless entity, an outage and a run killed and resumed behave as over one
// connection, apart from the requests still travelling when a read ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "checkpoint/checkpoint_format.hpp"
#include "estate/fields.hpp"
#include "extract/bindings.hpp"
#include "extract/pages.hpp"
#include "extract_support.hpp"

namespace {

using namespace extract_test;
using namespace std::chrono_literals;

const std::string kSample = SOURCE_DIR "/tools/fixtures/swis-fixture.json";
const std::string kFixtureGen = BUILD_DIR "/tools/fixture_gen/fixture_gen";
constexpr int kConnections[] = {1, 2, 4, 8};
// The pause of a page made late, in milliseconds: far longer than any other
// page takes to come back, even on a loaded machine.
constexpr int kLate = 1000;

// Entities of many pages: some end on a short page, some on a full one (and
// then an empty page), some have one page or none.
std::string estate() {
  return Fixture()
      .withHistory()
      .set("Orion.Nodes",
           rows(2300, R"({"NodeID":%d,"Caption":"node-%d","IPAddress":"10.0.0.%d","Status":1})"))
      .set("Orion.NPM.Interfaces",
           rows(4100, R"({"InterfaceID":%d,"NodeID":%d,"IfName":"eth%d","Speed":1000})"))
      .set("Orion.Volumes", rows(1000, R"({"VolumeID":%d,"NodeID":%d,"Caption":"C:\\ %d"})"))
      .set("Orion.AlertConfigurations",
           rows(3,
                R"({"AlertID":%d,"Name":"alert %d","Enabled":true,"Trigger":"Node.Status = %d"})"))
      .set("Orion.AlertObjects", rows(3, R"({"AlertObjectID":%d,"AlertID":%d})"))
      .set(
          "Orion.AlertHistory",
          rows(
              1499,
              R"({"AlertHistoryID":%d,"AlertObjectID":1,"EventType":0,"TimeStamp":"2030-01-01T00:00:00Z"})"))
      .json();
}

// Texts a hostile estate holds, on every page: control characters and a NUL,
// quotes and backslashes, markup, a macro, a direction override, a pair of
// surrogates, and interface names of some 3,000 characters.
std::string hostileEstate() {
  const std::string odd =
      R"(\u0000\u001b[31m \"q\" \\ </script>&<{$SNMP_COMMUNITY}\u202e\ud83d\ude00 )";
  const std::string longText(3000, 'x');
  return Fixture()
      .set("Orion.Nodes",
           rows(4100, R"({"NodeID":%d,"Caption":")" + odd +
                          R"(node-%d","IPAddress":"10.0.0.%d","DNS":")" + odd + R"(","Status":1})"))
      .set("Orion.NPM.Interfaces", rows(1200, R"({"InterfaceID":%d,"NodeID":%d,"IfName":")" + odd +
                                                  longText + R"(%d","Speed":1000})"))
      .set("Orion.AlertConfigurations",
           rows(2, R"({"AlertID":%d,"Name":")" + odd +
                       R"(","Enabled":true,"Trigger":"Node.Caption = ')" + odd + R"('"})"))
      .json();
}

std::vector<std::string> extractArgs(const support::SwisService& svc, const std::string& out,
                                     int connections) {
  return {
      "extract", "--host", svc.host(), "--out", out, "--connections", std::to_string(connections)};
}

// The magic line and the header record of a journal: a checkpoint that
// resumes from it is an uninterrupted run started at its instant, so that the
// documents of two runs compare byte for byte.
std::string headOf(const std::string& journal) {
  std::string_view rest(journal);
  rest.remove_prefix(checkpoint::kCheckpointMagic.size());
  auto r = checkpoint::parseCheckpointRecord(rest, rest.size());
  EXPECT_EQ(r.found, checkpoint::CheckpointRecord::Found::Whole);
  EXPECT_EQ(r.kind, checkpoint::CheckpointKind::Header);
  return journal.substr(0, checkpoint::kCheckpointMagic.size() + r.size);
}

void writeCheckpoint(const std::string& path, const std::string& text) {
  support::writeFile(path, text);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A header made by a run that fails at once (before any page is recorded).
std::string freshHead(support::SwisService& svc) {
  support::TempDir dir;
  svc.control(R"({"reset":true,"rules":[{"entity":"Orion.Nodes","action":400}]})");
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--resume"},
      withEnv(svc.env()));
  EXPECT_EQ(r.status, 1) << r.err;
  svc.control(R"({"reset":true,"clear_log":true})");
  return headOf(support::readFile(dir.file("estate.json.checkpoint")));
}

struct Outcome {
  support::RunResult result;
  std::string doc;
  std::vector<std::string> queries;
  size_t connections = 0;  // the client's connections the service saw
};

// Extracts with `connections`, resuming from `head` when given.
Outcome extractWith(support::SwisService& svc, int connections, const std::string& head = "",
                    std::map<std::string, std::string> env = {},
                    const std::vector<std::string>& extra = {}) {
  support::TempDir dir;
  std::string out = dir.file("estate.json");
  auto args = extractArgs(svc, out, connections);
  if (!head.empty()) {
    writeCheckpoint(dir.file("estate.json.checkpoint"), head);
    args.push_back("--resume");
  }
  args.insert(args.end(), extra.begin(), extra.end());
  svc.clearLog();
  for (const auto& [k, v] : svc.env()) env[k] = v;
  Outcome run;
  run.result = support::tarnwick(args, withEnv(env));
  if (support::exists(out)) run.doc = support::readFile(out);
  std::set<std::string> peers;
  for (const auto& q : svc.log()) {
    if (q.path.find("/Query") == std::string::npos) continue;
    run.queries.push_back(q.query);
    peers.insert(q.peer);
  }
  run.connections = peers.size();
  return run;
}

std::string withoutInstant(const std::string& doc) {
  return std::regex_replace(doc, std::regex("\"extracted_at\": \"[^\"]*\""),
                            "\"extracted_at\": \"\"");
}

// The first rows of the pages of `entity` asked for, in the order asked.
std::vector<int64_t> pageStarts(const std::vector<std::string>& queries,
                                const std::string& entity) {
  std::vector<int64_t> out;
  const std::regex window("WITH ROWS ([0-9]+) TO");
  for (const auto& q : queries) {
    if (q.find(" FROM " + entity + " ") == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(q, m, window)) out.push_back(std::stoll(m[1]));
  }
  return out;
}

std::vector<int64_t> sorted(std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Pages 1 to n, by their first rows.
std::vector<int64_t> firstPages(int n) {
  std::vector<int64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(1 + int64_t(i) * 500);
  return out;
}

// --- The document ---------------------------------------------------------

struct EstateCase {
  std::string name;
  std::string fixture;      // JSON text, or
  std::string fixturePath;  // a file, or
  bool generated = false;   // generatedEstate()
  // An entity of at least eight full pages: every connection carries one.
  bool manyPages = true;
};

std::string generatedEstate();

class SameDocument : public testing::TestWithParam<EstateCase> {};

// Every number of connections writes the document of one connection, byte for
// byte (runs started at one recorded instant), and the same without a
// checkpoint (apart from the instant); the service sees at most N connections
// of the client, each kept for all the pages it carries (exactly N when an
// entity has pages enough for all).
TEST_P(SameDocument, WhateverTheConnections) {
  const auto& c = GetParam();
  support::SwisServiceOptions o;
  o.fixture = c.fixture;
  o.fixturePath = c.generated ? generatedEstate() : c.fixturePath;
  if (o.fixture.empty() && !support::exists(o.fixturePath)) GTEST_SKIP() << "no " << o.fixturePath;
  support::SwisService svc(o);
  const std::string head = freshHead(svc);
  Outcome one = extractWith(svc, 1, head);
  ASSERT_EQ(one.result.status, 0) << one.result.err;
  ASSERT_FALSE(one.doc.empty());
  Outcome plainOne = extractWith(svc, 1);
  ASSERT_EQ(plainOne.result.status, 0) << plainOne.result.err;
  for (int n : kConnections) {
    SCOPED_TRACE("--connections " + std::to_string(n));
    Outcome got = extractWith(svc, n, head);
    ASSERT_EQ(got.result.status, 0) << got.result.err;
    EXPECT_EQ(got.result.err, "");
    EXPECT_TRUE(got.doc == one.doc) << "the document differs from the one of one connection";
    if (c.manyPages) {
      EXPECT_EQ(got.connections, size_t(n));
    } else {
      EXPECT_LE(got.connections, size_t(n));
    }
    // Every statement of one connection, and beyond them only pages past the
    // end of an entity (at most n - 1 of each).
    std::multiset<std::string> mine(got.queries.begin(), got.queries.end());
    for (const auto& q : one.queries) {
      auto at = mine.find(q);
      ASSERT_NE(at, mine.end()) << q;
      mine.erase(at);
    }
    std::map<std::string, int> extra;
    for (const auto& q : mine) {
      EXPECT_NE(q.find(" WITH ROWS "), std::string::npos) << q;
      ++extra[q.substr(0, q.find(" WITH ROWS "))];
    }
    for (const auto& [entity, count] : extra) EXPECT_LE(count, n - 1) << entity;

    Outcome plain = extractWith(svc, n);
    ASSERT_EQ(plain.result.status, 0) << plain.result.err;
    EXPECT_TRUE(withoutInstant(plain.doc) == withoutInstant(plainOne.doc));
  }
}

// A generated estate of 1,200 nodes (tools/fixture_gen), made once per run.
std::string generatedEstate() {
  static const std::string path = [] {
    std::string p = BUILD_DIR "/connections-test-estate.json";
    if (!support::exists(kFixtureGen)) return p;
    auto r = support::run(kFixtureGen, {"--nodes", "1200", "--out", p + ".part"});
    if (r.status == 0) std::filesystem::rename(p + ".part", p);
    return p;
  }();
  return path;
}

INSTANTIATE_TEST_SUITE_P(Connections, SameDocument,
                         testing::Values(EstateCase{"TheSample", "", kSample, false, false},
                                         EstateCase{"ManyPages", estate(), ""},
                                         EstateCase{"HostileTexts", hostileEstate(), ""},
                                         EstateCase{"Generated", "", "", true}),
                         [](const auto& info) { return info.param.name; });

// --- The paged reader -----------------------------------------------------

// An error text without the port of the service it came from.
std::string withoutPort(const std::string& text) {
  return std::regex_replace(text, std::regex("127\\.0\\.0\\.1:[0-9]+"), "127.0.0.1:PORT");
}

struct Read {
  base::Result<base::BlockList<estate::Volume>> rows;
  std::vector<int64_t> starts;
  std::vector<std::pair<int64_t, int64_t>> progress;
  bool progressElsewhere = false;
};

Read readVolumes(const std::string& rows, const std::string& faults, int connections,
                 int64_t ceiling = extract::kEntityRowCeiling) {
  // One connection asks for each page once the one before it is decoded.
  auto got = extract_test::readVolumes(
      rows, faults,
      {.connections = connections, .ceiling = ceiling, .slowAnswer = std::chrono::hours(1)});
  return {std::move(got.rows), pageStarts(got.queries, "Orion.Volumes"), std::move(got.progress),
          got.progressElsewhere};
}

std::string rule(const std::string& action, int fromPage, int toPage = -1, int delayMs = 0) {
  std::string r = R"({"entity":"Orion.Volumes","action":)" + action + R"(,"from_page":)" +
                  std::to_string(fromPage);
  if (toPage > 0) r += R"(,"to_page":)" + std::to_string(toPage);
  if (delayMs > 0) r += R"(,"delay_ms":)" + std::to_string(delayMs);
  return r + "}";
}

std::string rules(const std::vector<std::string>& list) {
  std::string out = R"({"rules":[)";
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
  return out + "]}";
}

// Whatever the connections, the read gives what one connection gives (the
// rows, or the error that ends it), progress is told on the reading thread in
// page order, and the pages asked for are those of one connection and, after
// them, at most N - 1 more that were travelling when the read ended. Where a
// page answers late (delay_ms), the pages after it are sent meanwhile, no
// more than the connections allow.
TEST(PagesInFlight, AsOverOneConnectionApartFromThoseTravelling) {
  struct Case {
    std::string name;
    int rows, bad;
    std::string faults;
    int64_t ceiling = extract::kEntityRowCeiling;
    // With a late page, the pages asked for beyond one connection's are at
    // most N - 1 - fewer, and some; -1: at most N - 1.
    int fewer = -1;
  } cases[] = {
      {"short last page", 3200, 0, ""},
      {"full last page, then an empty one", 3000, 0, ""},
      {"one short page", 499, 0, ""},
      {"no rows", 0, 0, ""},
      {"a row within a full page does not fit", 4000, 1250, ""},
      {"a row within a late full page does not fit", 6000, 1250, rules({rule("200", 3, 3, kLate)}),
       extract::kEntityRowCeiling, 0},
      {"a late page is refused after later ones were sent", 6000, 0,
       rules({rule("400", 3, 3, kLate)}), extract::kEntityRowCeiling, 0},
      {"a late page fails every attempt", 6000, 0, rules({rule("\"close\"", 3, 3, 300)})},
      // A page that comes back short or failed before the late one before it
      // has no page sent after it.
      {"a short page answered before a late full one", 700, 0, rules({rule("200", 1, 1, kLate)}),
       extract::kEntityRowCeiling, 1},
      {"a page refused before a late one was answered", 6000, 0,
       rules({rule("200", 1, 1, kLate), rule("400", 2, 2)}), extract::kEntityRowCeiling, 1},
      {"a page refused while an earlier one is late", 6000, 0,
       rules({rule("200", 2, 2, kLate), rule("400", 4, 4)})},
      {"an unreadable page", 4000, 0, rules({rule("\"html\"", 3, 3)})},
      {"the same rows again", 4000, 0, rules({rule("\"ignore_rows\"", 2)})},
      {"more rows than asked", 4000, 0, rules({rule("\"double_rows\"", 2)})},
      {"endless new pages", 30, 0, rules({rule("\"endless_rows\"", 1)}), 2200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fixture = volumes(c.rows, c.bad);
    Read one = readVolumes(fixture, c.faults, 1, c.ceiling);
    std::vector<int64_t> oneStarts = sorted(one.starts);
    const int64_t last = oneStarts.empty() ? 0 : oneStarts.back();
    for (int n : {2, 4, 8}) {
      SCOPED_TRACE("connections " + std::to_string(n));
      Read got = readVolumes(fixture, c.faults, n, c.ceiling);
      EXPECT_FALSE(got.progressElsewhere);
      EXPECT_EQ(got.progress, one.progress);
      ASSERT_EQ(bool(got.rows), bool(one.rows));
      if (one.rows) {
        ASSERT_EQ(got.rows->size(), one.rows->size());
        for (size_t i = 0; i < one.rows->size(); ++i)
          ASSERT_EQ((*got.rows)[i].ID, (*one.rows)[i].ID);
      } else {
        EXPECT_EQ(withoutPort(got.rows.error().text), withoutPort(one.rows.error().text));
      }
      // One connection's pages (libcurl itself sends a request again once
      // when a connection it reused closes without an answer: the attempts
      // are counted by distinct pages), then pages past the last one it asked
      // for, each once and among the n - 1 after it.
      std::vector<int64_t> mine = sorted(got.starts);
      std::vector<int64_t> beyond;
      for (int64_t s : mine)
        if (s > last) beyond.push_back(s);
      mine.resize(mine.size() - beyond.size());
      mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
      oneStarts.erase(std::unique(oneStarts.begin(), oneStarts.end()), oneStarts.end());
      EXPECT_EQ(mine, oneStarts);
      EXPECT_LE(beyond.size(), size_t(n - 1));
      EXPECT_TRUE(std::adjacent_find(beyond.begin(), beyond.end()) == beyond.end());
      for (int64_t s : beyond) EXPECT_LE(s, last + 500 * int64_t(n - 1));
      // While a page is late the others travel: never more than the window
      // allows, and at least one of them (how many reach the server within
      // the delay depends on how busy the machine is).
      if (c.fewer >= 0) {
        EXPECT_LE(beyond.size(), size_t(n - 1 - c.fewer));
        if (n - 1 - c.fewer > 0) {
          EXPECT_GE(beyond.size(), 1u);
        }
      }
      if (c.ceiling != extract::kEntityRowCeiling) {
        EXPECT_TRUE(beyond.empty());
      }
    }
  }
}

// --- Runs of the program --------------------------------------------------

// A page of the nodes fails after the later ones were sent; the run ends with
// the error of one connection and its checkpoint holds the pages before the
// failing one, in order, and none of those sent after it.
TEST(ConnectionsRun, APageThatFailsEndsTheRunAsOverOneConnection) {
  support::SwisService svc(
      serving(Fixture().set("Orion.Nodes", rows(6000, R"({"NodeID":%d})")).json()));
  struct Case {
    std::string name;
    std::string action;
    std::vector<int64_t> recorded;
  } cases[] = {
      {"refused", "400", {1, 501}},
      {"no answer", R"("close")", {1, 501}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    for (int n : kConnections) {
      SCOPED_TRACE("--connections " + std::to_string(n));
      svc.control(R"({"reset":true,"rules":[{"entity":"Orion.Nodes","action":)" + c.action +
                  R"(,"from_page":3,"to_page":3,"delay_ms":)" + std::to_string(kLate) + "}]}");
      support::TempDir dir;
      const std::string out = dir.file("estate.json");
      svc.clearLog();
      auto args = extractArgs(svc, out, n);
      args.push_back("--resume");
      auto r = support::tarnwick(args, withEnv(svc.env()));
      EXPECT_EQ(r.status, 1);
      if (n == 1) error = r.err;
      EXPECT_EQ(r.err, error);
      EXPECT_FALSE(support::exists(out));
      auto starts = pageStarts(svc.queries(), "Orion.Nodes");
      // The pages up to the failing one and the n - 1 after it; the failing
      // one tried three times when it had no answer (libcurl sends it once
      // more itself when a connection it reused closes without one).
      std::vector<int64_t> distinct = sorted(starts);
      distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
      EXPECT_EQ(distinct, firstPages(2 + n));
      const auto attempts = std::count(starts.begin(), starts.end(), 1001);
      if (c.action == "400") {
        EXPECT_EQ(attempts, 1);
      } else {
        EXPECT_GE(attempts, 3);
        EXPECT_LE(attempts, 4);
      }
      std::vector<std::string> recorded;
      for (int64_t s : c.recorded)
        recorded.push_back(extract::pageStatement(extract::bindings::kNodes, s));
      EXPECT_EQ(recordedStatements(support::readFile(out + ".checkpoint")), recorded);
    }
  }
}

// An entity that never ends stops at the ceiling with the same pages asked
// for as over one connection: none is sent past it.
TEST(ConnectionsRun, AnEndlessEntityStopsAtTheCeiling) {
  support::SwisService svc(
      serving(Fixture().set("Orion.Nodes", rows(30, R"({"NodeID":%d})")).json(),
              R"({"rules":[{"entity":"Orion.Nodes","action":"endless_rows"}]})"));
  for (int n : kConnections) {
    SCOPED_TRACE("--connections " + std::to_string(n));
    Outcome got = extractWith(svc, n, "", {{"TARNWICK_TEST_ENTITY_ROWS", "2000"}});
    EXPECT_EQ(got.result.status, 1);
    EXPECT_EQ(got.result.err,
              "nodes: SWIS server sent more than 2000 rows of Orion.Nodes, more than any Orion "
              "estate holds: stopped reading\n");
    EXPECT_EQ(sorted(pageStarts(got.queries, "Orion.Nodes")), firstPages(5));
  }
}

// Under --retry-for, an outage that every connection meets is ridden out and
// the document is the one of an uninterrupted run.
TEST(ConnectionsRun, AnOutageIsRiddenOut) {
  support::SwisService svc(serving(estate()));
  const std::string head = freshHead(svc);
  Outcome one = extractWith(svc, 1, head);
  ASSERT_EQ(one.result.status, 0) << one.result.err;
  for (int n : {2, 8}) {
    SCOPED_TRACE("--connections " + std::to_string(n));
    svc.control(R"({"reset":true,"outage":{"action":503,"after":6,"ms":1500}})");
    Outcome got = extractWith(svc, n, head, {}, {"--retry-for", "2m"});
    ASSERT_EQ(got.result.status, 0) << got.result.err;
    EXPECT_TRUE(got.doc == one.doc);
    svc.control(R"({"reset":true})");
  }
}

// A run killed with kill -9 while its pages travel on four connections
// resumes with any number of connections to the document of an uninterrupted
// run; its checkpoint holds the pages in statement order.
TEST(ConnectionsRun, AKilledRunResumesWithAnyConnections) {
  if (support::windowsTarget()) GTEST_SKIP() << "SIGKILL of a program under Wine";
  support::SwisService svc(serving(estate()));
  support::TempDir killed;
  const std::string out = killed.file("estate.json"), cp = out + ".checkpoint";
  svc.control(
      R"({"reset":true,"clear_log":true,"rules":[{"entity":"Orion.NPM.Interfaces","action":"delay:60000","from_page":4}]})");
  auto args = extractArgs(svc, out, 4);
  args.push_back("--resume");
  auto p = support::startTarnwick(args, withEnv(svc.env()));
  const std::string third = extract::pageStatement(extract::bindings::kInterfaces, 1001);
  bool seen = false;
  for (int i = 0; i < 3000 && !seen; ++i) {
    if (support::exists(cp)) {
      auto recorded = recordedStatements(support::readFile(cp), false);
      seen = std::find(recorded.begin(), recorded.end(), third) != recorded.end();
    }
    if (!seen) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(seen) << third;
  std::this_thread::sleep_for(100ms);  // the stalled pages are under way
  ::kill(p->pid(), SIGKILL);
  auto r = p->wait();
  ASSERT_EQ(r.status, 128 + SIGKILL) << r.err;
  svc.control(R"({"reset":true})");
  const std::string journal = support::readFile(cp);
  // The interfaces' pages up to the third, in order, and none of those
  // travelling (from the fourth on).
  std::vector<std::string> interfaces;
  for (const auto& s : recordedStatements(journal, false))
    if (s.find("FROM Orion.NPM.Interfaces") != std::string::npos) interfaces.push_back(s);
  std::vector<std::string> want;
  for (int64_t s : firstPages(3))
    want.push_back(extract::pageStatement(extract::bindings::kInterfaces, s));
  EXPECT_EQ(interfaces, want);
  // The document of an uninterrupted run started at the recorded instant.
  const std::string full = extractWith(svc, 1, headOf(journal)).doc;
  ASSERT_FALSE(full.empty());

  for (int n : kConnections) {
    SCOPED_TRACE("resumed with --connections " + std::to_string(n));
    support::TempDir dir;
    writeCheckpoint(dir.file("estate.json.checkpoint"), journal);
    svc.clearLog();
    auto resumed = extractArgs(svc, dir.file("estate.json"), n);
    resumed.push_back("--resume");
    auto rr = support::tarnwick(resumed, withEnv(svc.env()));
    ASSERT_EQ(rr.status, 0) << rr.err;
    EXPECT_TRUE(support::readFile(dir.file("estate.json")) == full);
    // The recorded pages are not asked again, apart from the last one of the
    // interfaces (compared where the checkpoint's pages end).
    auto starts = pageStarts(svc.queries(), "Orion.NPM.Interfaces");
    EXPECT_EQ(std::count(starts.begin(), starts.end(), 1), 0);
    EXPECT_EQ(std::count(starts.begin(), starts.end(), 1001), 1);
  }
}

}  // namespace

namespace {

// A number of connections outside 1 to 8 is refused before anything is sent.
TEST(ConnectionsRun, ANumberOutsideOneToEightIsRefusedBeforeAnyRequest) {
  support::SwisService svc(serving(Fixture().json()));
  for (const char* n : {"0", "9", "-1", "x"}) {
    SCOPED_TRACE(n);
    support::TempDir dir;
    svc.clearLog();
    auto r = support::tarnwick(
        {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--connections", n},
        withEnv(svc.env()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("--connections: Value ") + n + " not in range 1 to 8\n");
    EXPECT_TRUE(svc.queries().empty());
    EXPECT_FALSE(support::exists(dir.file("estate.json")));
  }
}

}  // namespace
