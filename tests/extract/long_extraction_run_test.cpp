// Long extractions: outages ridden out under --retry-for, and runs killed and
// taken up again with --resume, which must write the document an uninterrupted
// run would have written.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "base/digest.hpp"
#include "extract_support.hpp"

namespace {

using extract_test::Fixture;
using extract_test::rows;
using extract_test::serving;
using extract_test::withEnv;
using namespace std::chrono_literals;

// Three pages of nodes, interfaces and alert history, and a page of the rest.
std::string estate() {
  return Fixture()
      .withHistory()
      .set("Orion.Nodes",
           rows(1100, R"({"NodeID":%d,"Caption":"node-%d","IPAddress":"10.0.0.%d"})"))
      .set("Orion.NPM.Interfaces",
           rows(1100,
                R"({"InterfaceID":%d,"NodeID":%d,"IfName":"eth%d","MAC":"00:11:22:33:44:55"})"))
      .set("Orion.Volumes", rows(20, R"({"VolumeID":%d,"NodeID":%d,"Caption":"C:\\ %d"})"))
      .set("Orion.AlertConfigurations",
           rows(3,
                R"({"AlertID":%d,"Name":"alert %d","Enabled":true,"Trigger":"Node.Status = %d"})"))
      .set("Orion.AlertObjects", rows(3, R"({"AlertObjectID":%d,"AlertID":%d})"))
      .set(
          "Orion.AlertHistory",
          rows(
              1100,
              R"({"AlertHistoryID":%d,"AlertObjectID":1,"EventType":0,"TimeStamp":"2030-01-01T00:00:00Z"})"))
      .json();
}

// The document without its extraction instant, which differs between runs.
std::string withoutInstant(const std::string& doc) {
  return std::regex_replace(doc, std::regex("\"extracted_at\": \"[^\"]*\""),
                            "\"extracted_at\": \"\"");
}

// The document with every keyed token alike (the key differs per run).
std::string withoutTokens(const std::string& doc) {
  return std::regex_replace(doc, std::regex("redacted-[0-9a-f]{16}"), "redacted-T");
}

// --- Outages under --retry-for -------------------------------------------

struct OutageCase {
  std::string name;
  std::string outage;  // the "outage" control member
  std::string retryFor;
  int status;
  std::string error;  // the error line, when the run fails
};

class Outage : public testing::TestWithParam<OutageCase> {};

TEST_P(Outage, IsRiddenOutOrEndsWithTheLastOutcomesMessage) {
  const auto& c = GetParam();
  auto plain = extract_test::extract(estate());
  ASSERT_EQ(plain.run.status, 0) << plain.run.err;
  auto x =
      extract_test::extract(estate(), {"--retry-for", c.retryFor}, "{\"outage\":" + c.outage + "}");
  EXPECT_EQ(x.run.status, c.status) << x.run.err;
  if (c.status == 0) {
    EXPECT_EQ(x.run.err, "");
    EXPECT_EQ(withoutInstant(x.text), withoutInstant(plain.text));
  } else {
    EXPECT_EQ(x.run.err, c.error + "\n");
    EXPECT_EQ(x.text, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    RetryFor, Outage,
    testing::Values(
        OutageCase{"Status503ShorterThanTheBudget",
                   R"({"action":503,"retry_after":"0","after":4,"requests":2})", "30s", 0, ""},
        OutageCase{"ResetConnectionsShorterThanTheBudget",
                   R"({"action":"close","after":7,"requests":2})", "1m", 0, ""},
        OutageCase{"TooManyRequestsIsTriedAgain",
                   R"({"action":429,"retry_after":"0","after":2,"requests":2})", "30s", 0, ""},
        OutageCase{"TimedOutageShorterThanTheBudget",
                   R"({"action":502,"retry_after":"1","after":5,"ms":1500})", "1m", 0, ""},
        OutageCase{"LongerThanTheBudget", R"({"action":503,"retry_after":"1","after":3})", "2s", 1,
                   "nodes: SWIS server unavailable (HTTP 503)"}),
    [](const auto& info) { return info.param.name; });

// A Retry-After that asks for no wait, for one that is over, or for one too
// long to count: every retry still pauses, and the run ends with its budget.
// With pauses of the jittered backoff (at most 1 s, 2 s, 4 s ...), a 3 s
// budget has room for a handful of requests; without them it took thousands.
struct EndlessOutageCase {
  std::string name;
  std::string retryAfter;
  size_t most;  // requests at most, the probe's first one included
};

class EndlessOutage : public testing::TestWithParam<EndlessOutageCase> {};

TEST_P(EndlessOutage, PausesAndEndsWithinTheBudgetAndOneTimeOut) {
  const auto& c = GetParam();
  const auto began = std::chrono::steady_clock::now();
  auto x =
      extract_test::extract(estate(), {"--retry-for", "3s"},
                            R"({"outage":{"action":503,"retry_after":")" + c.retryAfter + R"("}})");
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(x.run.status, 1);
  EXPECT_EQ(x.run.err, "Orion version probe: SWIS server unavailable (HTTP 503)\n");
  EXPECT_GE(x.queries.size(), 2u);
  EXPECT_LE(x.queries.size(), c.most);
  // The budget is used up, not overrun by more than one request time-out (30 s).
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 3s + 30s);
}

INSTANTIATE_TEST_SUITE_P(RetryFor, EndlessOutage,
                         testing::Values(EndlessOutageCase{"RetryAfterZero", "0", 12},
                                         EndlessOutageCase{"RetryAfterADateInThePast",
                                                           "Thu, 01 Jan 1970 00:00:01 GMT", 12},
                                         // Past the year 2262, beyond a count of nanoseconds: the
                                         // 5-minute cap, cut to what is left of the budget.
                                         EndlessOutageCase{"RetryAfterADateInTheYear9999",
                                                           "Fri, 31 Dec 9999 23:59:59 GMT", 2},
                                         EndlessOutageCase{"RetryAfterHugeSeconds",
                                                           "99999999999999999999", 2}),
                         [](const auto& info) { return info.param.name; });

TEST(RetryFor, ABudgetThatEndsOnTooManyRequestsSaysSo) {
  auto x = extract_test::extract(estate(), {"--retry-for", "1s"},
                                 R"({"outage":{"action":429,"retry_after":"1"}})");
  EXPECT_EQ(x.run.status, 1);
  EXPECT_EQ(x.run.err,
            "Orion version probe: SWIS server kept refusing the query for too many requests "
            "(HTTP 429) until the retry budget ran out\n");
  EXPECT_EQ(x.queries.size(), 2u);
}

TEST(RetryFor, ConnectionFailureAfterTheBudgetKeepsThePlatformsWords) {
  auto x = extract_test::extract(estate(), {"--retry-for", "1500ms"},
                                 R"({"outage":{"action":"close","after":2}})");
  EXPECT_EQ(x.run.status, 1);
  EXPECT_TRUE(x.run.err.starts_with("nodes: SWIS connection failed: Post \"")) << x.run.err;
}

TEST(RetryFor, AuthenticationFailureDuringAnOutageIsNotRetried) {
  support::SwisService svc(serving(estate()));
  svc.next({"503", "503", "401", "503"});
  support::TempDir dir;
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("e.json"), "--retry-for", "1m"},
      withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Orion version probe: SWIS authentication failed: check ORION_USER, ORION_PASSWORD and "
            "read permissions\n");
  EXPECT_EQ(svc.queries().size(), 3u);
}

TEST(RetryFor, RejectedStatusesAreNotRetried) {
  for (const char* status : {"400", "404", "302"}) {
    support::SwisService svc(serving(estate()));
    svc.next({status});
    support::TempDir dir;
    auto r = support::tarnwick(
        {"extract", "--host", svc.host(), "--out", dir.file("e.json"), "--retry-for", "1m"},
        withEnv(svc.env()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("Orion version probe: SWIS query rejected (HTTP ") + status +
                         "): check SWIS permissions and schema\n");
    EXPECT_EQ(svc.queries().size(), 1u);
  }
}

TEST(RetryFor, WithoutItTooManyRequestsEndsTheRunAtOnce) {
  auto x = extract_test::extract(estate(), {}, R"({"outage":{"action":429,"retry_after":"0"}})");
  EXPECT_EQ(x.run.status, 1);
  EXPECT_EQ(x.run.err,
            "Orion version probe: SWIS query rejected (HTTP 429): check SWIS permissions and "
            "schema\n");
  EXPECT_EQ(x.queries.size(), 1u);
}

TEST(RetryFor, ABudgetAboveAWeekIsRefusedBeforeAnyRequest) {
  // 9999999999s overflowed a count of nanoseconds, and was taken as no budget.
  for (const char* d : {"169h", "7h10081m", "9999999999s", "99999999999999999999999h"}) {
    support::SwisService svc(serving(estate()));
    support::TempDir dir;
    auto r = support::tarnwick(
        {"extract", "--host", svc.host(), "--out", dir.file("e.json"), "--retry-for", d},
        withEnv(svc.env()));
    EXPECT_EQ(r.status, 1) << d;
    EXPECT_EQ(r.err, std::string("invalid --retry-for ") + d +
                         ": use a duration such as 90s, 30m or 2h, at most 168h (7 days)\n");
    EXPECT_TRUE(svc.queries().empty());
  }
}

TEST(RetryFor, AnInvalidDurationIsRefusedBeforeAnyRequest) {
  for (const char* d : {"10", "5x", "0s", "1.5h", "s"}) {
    support::SwisService svc(serving(estate()));
    support::TempDir dir;
    auto r = support::tarnwick(
        {"extract", "--host", svc.host(), "--out", dir.file("e.json"), "--retry-for", d},
        withEnv(svc.env()));
    EXPECT_EQ(r.status, 1) << d;
    EXPECT_EQ(r.err, std::string("invalid --retry-for ") + d +
                         ": use a duration such as 90s, 30m or 2h\n");
    EXPECT_TRUE(svc.queries().empty());
  }
}

// The pauses, recorded instead of waited, of one query against an outage.
struct Pauses {
  std::vector<std::chrono::nanoseconds> pauses;
  std::vector<swis::WaitNotice> notices;
  base::Status outcome;
  size_t requests = 0;
};

Pauses queryThrough(const std::string& outage, std::chrono::nanoseconds budget,
                    uint64_t draw = ~uint64_t(0)) {
  support::SwisService svc(serving(estate(), "{\"outage\":" + outage + "}"));
  Pauses p;
  swis::Config cfg;
  cfg.Host = svc.host();
  cfg.User = svc.env()["ORION_USER"];
  cfg.Password = svc.env()["ORION_PASSWORD"];
  cfg.Retry.Budget = budget;
  cfg.Retry.Random = [draw] { return draw; };
  cfg.Retry.Waiting = [&p](const swis::WaitNotice& w) { p.notices.push_back(w); };
  cfg.Sleep = [&p](const base::Context&, std::chrono::nanoseconds d) {
    p.pauses.push_back(d);
    return true;
  };
  auto client = swis::New(cfg);
  EXPECT_TRUE(client.has_value());
  base::Context ctx;
  p.outcome = (*client)->QueryResults(ctx, "SELECT TOP 1 EngineVersion FROM Orion.Engines", nullptr,
                                      nullptr);
  p.requests = svc.queries().size();
  return p;
}

std::chrono::seconds whole(std::chrono::nanoseconds d) {
  return std::chrono::round<std::chrono::seconds>(d);
}

TEST(RetryFor, RetryAfterInSecondsIsHonoured) {
  auto p = queryThrough(R"({"action":503,"retry_after":"7","requests":2})", 10min);
  ASSERT_TRUE(p.outcome) << p.outcome.error().text;
  EXPECT_EQ(p.pauses, (std::vector<std::chrono::nanoseconds>{7s, 7s}));
  EXPECT_EQ(p.requests, 3u);
  ASSERT_EQ(p.notices.size(), 2u);
  EXPECT_EQ(p.notices[0].reason, "SWIS unavailable (HTTP 503)");
  EXPECT_EQ(p.notices[1].budget, 10min);
}

TEST(RetryFor, RetryAfterIsCappedAtFiveMinutes) {
  auto p = queryThrough(R"({"action":429,"retry_after":"86400","requests":1})", 1h);
  ASSERT_TRUE(p.outcome) << p.outcome.error().text;
  EXPECT_EQ(p.pauses, (std::vector<std::chrono::nanoseconds>{300s}));
}

TEST(RetryFor, RetryAfterAsAnHTTPDateCountsFromNow) {
  // Two minutes ahead, in the IMF-fixdate form.
  std::time_t at = std::time(nullptr) + 120;
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&at));
  auto p =
      queryThrough(std::string(R"({"action":503,"requests":1,"retry_after":")") + date + "\"}", 1h);
  ASSERT_TRUE(p.outcome) << p.outcome.error().text;
  ASSERT_EQ(p.pauses.size(), 1u);
  EXPECT_GE(p.pauses[0], 115s);
  EXPECT_LE(p.pauses[0], 120s);
}

TEST(RetryFor, PausesDoubleUpToAMinuteAndEndWithTheBudget) {
  // The largest draw: each pause is its ceiling. 1+2+4+8+16+32+60+60 = 183 s,
  // then what is left of 200 s.
  auto p = queryThrough(R"({"action":"close"})", 200s);
  ASSERT_FALSE(p.outcome);
  EXPECT_TRUE(p.outcome.error().text.starts_with("SWIS connection failed: "))
      << p.outcome.error().text;
  std::vector<std::chrono::seconds> got;
  for (auto d : p.pauses) got.push_back(whole(d));
  EXPECT_EQ(got, (std::vector<std::chrono::seconds>{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 17s}));
  EXPECT_EQ(p.requests, 10u);
  ASSERT_FALSE(p.notices.empty());
  EXPECT_TRUE(p.notices[0].reason.starts_with("SWIS unreachable (")) << p.notices[0].reason;
}

TEST(RetryFor, FullJitterDrawsFromZeroToTheCeiling) {
  auto p = queryThrough(R"({"action":500,"requests":3})", 1h, uint64_t(1) << 63);
  ASSERT_TRUE(p.outcome) << p.outcome.error().text;
  ASSERT_EQ(p.pauses.size(), 3u);
  EXPECT_NEAR(std::chrono::duration<double>(p.pauses[0]).count(), 0.5, 0.01);
  EXPECT_NEAR(std::chrono::duration<double>(p.pauses[1]).count(), 1.0, 0.01);
  EXPECT_NEAR(std::chrono::duration<double>(p.pauses[2]).count(), 2.0, 0.01);
  auto none = queryThrough(R"({"action":500,"requests":2})", 1h, 0);
  EXPECT_EQ(none.pauses, (std::vector<std::chrono::nanoseconds>{0ns, 0ns}));
}

// --- Resume --------------------------------------------------------------

// The checkpoint's magic line and header record, and the records after it.
struct Journal {
  std::string head;    // magic line and header record
  std::string header;  // the header's JSON
  std::string rest;
};

Journal splitJournal(const std::string& text) {
  Journal j;
  size_t magic = text.find('\n') + 1;
  size_t line = text.find('\n', magic) + 1;
  std::string fields = text.substr(magic, line - magic);
  size_t len = std::stoul(fields.substr(fields.find(' ', 2) + 1));
  j.header = text.substr(line, len);
  j.head = text.substr(0, line + len + 1);
  j.rest = text.substr(line + len + 1);
  return j;
}

std::string withHeader(const std::string& header) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)base::digest64("", header));
  return "tarnwick checkpoint 1\nH 0 " + std::to_string(header.size()) + " " + hex + "\n" + header +
         "\n";
}

// Writes a checkpoint as the program would: readable and writable by its
// owner alone (other modes are refused).
void writeCheckpoint(const std::string& path, const std::string& text) {
  support::writeFile(path, text);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Waits until `path` holds `text`, or 30 s.
bool waitForText(const std::string& path, const std::string& text) {
  for (int i = 0; i < 3000; ++i) {
    if (support::exists(path) && support::readFile(path).find(text) != std::string::npos)
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct Killed {
  std::string checkpoint;  // its content after the kill
  size_t requests = 0;
};

// Runs extract --resume in `dir` until the checkpoint holds `seen` while the
// service stalls on the page after it, then kills it with SIGKILL.
Killed runAndKill(support::SwisService& svc, const support::TempDir& dir, const std::string& stall,
                  const std::string& seen, const std::vector<std::string>& extra = {}) {
  svc.control(R"({"reset":true,"clear_log":true,"rules":[)" + stall + "]}");
  std::vector<std::string> args{"extract", "--host", svc.host(), "--out", dir.file("estate.json"),
                                "--resume"};
  args.insert(args.end(), extra.begin(), extra.end());
  auto p = support::startTarnwick(args, withEnv(svc.env()));
  std::string cp = dir.file("estate.json.checkpoint");
  EXPECT_TRUE(waitForText(cp, seen)) << seen;
  std::this_thread::sleep_for(100ms);  // the stalled request is under way
  ::kill(p->pid(), SIGKILL);
  auto r = p->wait();
  EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
  svc.control(R"({"reset":true})");
  Killed k;
  k.checkpoint = support::readFile(cp);
  k.requests = svc.queries().size();
  return k;
}

// The document of an uninterrupted run started at the same instant: a run that
// resumes from the header alone.
std::string uninterrupted(support::SwisService& svc, const std::string& head,
                          const std::vector<std::string>& extra = {}, size_t* requests = nullptr) {
  support::TempDir dir;
  writeCheckpoint(dir.file("estate.json.checkpoint"), head);
  svc.clearLog();
  std::vector<std::string> args{"extract", "--host", svc.host(), "--out", dir.file("estate.json"),
                                "--resume"};
  args.insert(args.end(), extra.begin(), extra.end());
  auto r = support::tarnwick(args, withEnv(svc.env()));
  EXPECT_EQ(r.status, 0) << r.err;
  if (requests) *requests = svc.queries().size();
  return support::readFile(dir.file("estate.json"));
}

struct KillCase {
  std::string name;
  std::string stall;  // a rule that stalls the service
  std::string seen;   // recorded before the stall
};

class KilledRun : public testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, ResumesToTheSameDocument) {
  if (support::windowsTarget()) GTEST_SKIP() << "SIGKILL of a program under Wine";
  const auto& c = GetParam();
  support::SwisService svc(serving(estate()));
  support::TempDir dir;
  auto k = runAndKill(svc, dir, c.stall, c.seen);
  std::string cp = dir.file("estate.json.checkpoint");
  EXPECT_EQ(support::mode(cp), 0600);
  EXPECT_FALSE(support::exists(dir.file("estate.json")));
  // The kill left the run's temporary file; the resumed run removes it.
  EXPECT_EQ(support::listDir(dir.path()).size(), 2u);

  svc.clearLog();
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--resume"},
      withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  size_t resumedRequests = svc.queries().size();
  std::string resumed = support::readFile(dir.file("estate.json"));
  EXPECT_FALSE(support::exists(cp));  // removed once the document is in place
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"estate.json"});

  size_t fullRequests = 0;
  std::string full = uninterrupted(svc, splitJournal(k.checkpoint).head, {}, &fullRequests);
  EXPECT_EQ(resumed, full);
  // The probe (two requests), the stalled page and the last recorded page of
  // the entity (asked again where the checkpoint's pages end) are all that is
  // asked twice.
  EXPECT_LE(k.requests + resumedRequests, fullRequests + 4);
}

INSTANTIATE_TEST_SUITE_P(
    Resume, KilledRun,
    testing::Values(
        KillCase{"InTheNodes", R"({"entity":"Orion.Nodes","action":"delay:60000","from_page":2})",
                 "FROM Orion.Nodes ORDER BY NodeID WITH ROWS 1 TO 500"},
        KillCase{"InTheInterfaces",
                 R"({"entity":"Orion.NPM.Interfaces","action":"delay:60000","from_page":3})",
                 "WITH ROWS 501 TO 1000"},
        KillCase{"InTheAlertHistory",
                 R"({"entity":"Orion.AlertHistory","action":"delay:60000","from_page":2})",
                 "FROM Orion.AlertHistory WHERE EventType = 0 ORDER BY AlertHistoryID WITH ROWS 1 "
                 "TO 500"}),
    [](const auto& info) { return info.param.name; });

TEST(Resume, RedactedRunResumesToTheSameStructure) {
  if (support::windowsTarget()) GTEST_SKIP() << "SIGKILL of a program under Wine";
  support::SwisService svc(serving(estate()));
  support::TempDir dir;
  auto k = runAndKill(svc, dir,
                      R"({"entity":"Orion.NPM.Interfaces","action":"delay:60000","from_page":2})",
                      "FROM Orion.NPM.Interfaces", {"--redact"});
  // The responses are kept as received, unredacted.
  EXPECT_NE(k.checkpoint.find("node-7"), std::string::npos);
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--resume", "--redact"},
      withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string resumed = support::readFile(dir.file("estate.json"));
  EXPECT_EQ(resumed.find("node-7"), std::string::npos);
  std::string full = uninterrupted(svc, splitJournal(k.checkpoint).head, {"--redact"});
  EXPECT_NE(resumed, full);  // keys of their own
  EXPECT_EQ(withoutTokens(resumed), withoutTokens(full));
}

TEST(Resume, ACheckpointCutAnywhereResumesToTheSameDocument) {
  if (support::windowsTarget()) GTEST_SKIP() << "SIGKILL of a program under Wine";
  support::SwisService svc(serving(estate()));
  support::TempDir first;
  auto k = runAndKill(svc, first,
                      R"({"entity":"Orion.AlertHistory","action":"delay:60000","from_page":1})",
                      "FROM Orion.AlertObjects");
  auto j = splitJournal(k.checkpoint);
  std::string full = uninterrupted(svc, j.head);
  // Cuts inside record lines, statements, bodies, at record ends, and a flipped byte.
  std::mt19937 random(17);
  std::vector<size_t> cuts{0, 1, j.rest.size() - 1, j.rest.size()};
  for (int i = 0; i < 6; ++i) cuts.push_back(random() % j.rest.size());
  for (size_t cut : cuts) {
    support::TempDir dir;
    writeCheckpoint(dir.file("estate.json.checkpoint"), j.head + j.rest.substr(0, cut));
    auto r = support::tarnwick(
        {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--resume"},
        withEnv(svc.env()));
    ASSERT_EQ(r.status, 0) << "cut at " << cut << ": " << r.err;
    EXPECT_EQ(support::readFile(dir.file("estate.json")), full) << "cut at " << cut;
  }
  support::TempDir dir;
  std::string flipped = j.rest;
  flipped[flipped.size() / 2] ^= 0x20;
  writeCheckpoint(dir.file("estate.json.checkpoint"), j.head + flipped);
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--resume"},
      withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::readFile(dir.file("estate.json")), full);
}

// An estate whose document mostly comes after the extraction: few nodes (their
// part is written while the rest is read) and long alert definitions, written
// once the last page is in.
std::string longAlerts() {
  const std::string name(20000, 'n');
  return Fixture()
      .withHistory()
      .set("Orion.Nodes", rows(10, R"({"NodeID":%d,"Caption":"node-%d"})"))
      .set("Orion.AlertConfigurations",
           rows(2500, R"({"AlertID":%d,"Name":"alert %d )" + name +
                          R"(","Enabled":true,"Trigger":"Node.Status = %d"})"))
      .json();
}

// The size of the temporary file of a run in `dir` (".tw-" ... ".tmp"), or -1.
int64_t temporarySize(const support::TempDir& dir) {
  for (const auto& name : support::listDir(dir.path())) {
    if (name.starts_with(".tw-") && name.ends_with(".tmp")) {
      std::error_code ec;
      auto size = std::filesystem::file_size(dir.file(name), ec);
      return ec ? -1 : int64_t(size);
    }
  }
  return -1;
}

TEST(Resume, KilledDuringTheFinalWriteResumesToTheSameDocument) {
  if (support::windowsTarget()) GTEST_SKIP() << "SIGKILL of a program under Wine";
  support::SwisService svc(serving(longAlerts()));
  support::TempDir dir;
  std::string out = dir.file("estate.json"), cp = dir.file("estate.json.checkpoint");
  std::vector<std::string> args{"extract", "--host", svc.host(), "--out", out, "--resume"};

  // A first run tells how many requests make the extraction; its document and
  // checkpoint go.
  auto first = support::tarnwick(args, withEnv(svc.env()));
  ASSERT_EQ(first.status, 0) << first.err;
  const size_t requests = svc.queries().size();
  std::filesystem::remove(out);
  svc.clearLog();

  // Once every request is answered the extraction is over; the temporary file
  // growing after that is the rest of the document going out.
  auto p = support::startTarnwick(args, withEnv(svc.env()));
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (svc.queries().size() < requests && p->running() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  const int64_t before = temporarySize(dir);
  while (temporarySize(dir) <= before && p->running() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ::kill(p->pid(), SIGKILL);
  auto killed = p->wait();
  ASSERT_EQ(killed.status, 128 + SIGKILL) << "the run ended before the kill: " << killed.err;
  ASSERT_FALSE(support::exists(out));
  ASSERT_TRUE(support::exists(cp));
  std::string journal = support::readFile(cp);

  svc.clearLog();
  auto r = support::tarnwick(args, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The pages written to the checkpoint before the kill are not asked again
  // (the last few handed to its writer may not have been).
  EXPECT_LT(svc.queries().size(), requests - 2);
  EXPECT_FALSE(support::exists(cp));
  EXPECT_EQ(support::readFile(out), uninterrupted(svc, splitJournal(journal).head));
}

struct RefusedCase {
  std::string name;
  std::string from, to;  // replaced in the header
  std::string reason;    // in the error line
};

class RefusedCheckpoint : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCheckpoint, IsNamedWithItsReasonAndNothingIsSent) {
  const auto& c = GetParam();
  support::SwisService svc(serving(estate()));
  // A header as a run against this service would write, an hour ago.
  std::time_t t = std::time(nullptr) - 3600;
  char at[32];
  std::strftime(at, sizeof at, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
  std::string header = R"({"host":"127.0.0.1","port":)" + std::to_string(svc.port()) +
                       R"(,"user":"reader","program_version":"pilot","orion_version":"2024.2",)"
                       R"("modules":["IPAM","NCM","NPM"],"extracted_at":"AT","redact":false})";
  auto pos = header.find(c.from);
  ASSERT_NE(pos, std::string::npos) << c.from;
  header.replace(pos, c.from.size(), c.to);
  std::time_t old = std::time(nullptr) - 25 * 3600;
  char expired[32];
  std::strftime(expired, sizeof expired, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&old));
  for (auto [mark, value] :
       {std::pair<std::string, std::string>{"\"AT\"", "\"" + std::string(at) + "\""},
        {"\"OLD\"", "\"" + std::string(expired) + "\""}}) {
    if (auto p = header.find(mark); p != std::string::npos) header.replace(p, mark.size(), value);
  }
  support::TempDir dir;
  std::string cp = dir.file("estate.json.checkpoint");
  writeCheckpoint(cp, withHeader(header));
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--resume"},
      withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("checkpoint " + cp + " " + c.reason)) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  EXPECT_TRUE(svc.queries().empty());
  EXPECT_TRUE(support::exists(cp));
  EXPECT_FALSE(support::exists(dir.file("estate.json")));
}

INSTANTIATE_TEST_SUITE_P(
    Resume, RefusedCheckpoint,
    testing::Values(
        RefusedCase{"AnotherHost", "127.0.0.1", "orion.example.com",
                    "was made for orion.example.com:"},
        RefusedCase{"AnotherPort", R"("port":)", R"("port":1)", "was made for 127.0.0.1:1"},
        RefusedCase{"AnotherUser", R"("user":"reader")", R"("user":"admin")",
                    "was made for the user admin, not reader: run as admin, or remove it"},
        RefusedCase{"AnotherProgramVersion", R"("program_version":"pilot")",
                    R"("program_version":"0.9")", "was made by tarnwick 0.9, not pilot: remove it"},
        RefusedCase{"Expired", R"("AT")", R"("OLD")", "is older than 24 hours"}),
    [](const auto& info) { return info.param.name; });

TEST(Resume, NotACheckpointIsRefused) {
  support::SwisService svc(serving(estate()));
  support::TempDir dir;
  std::string cp = dir.file("estate.json.checkpoint");
  writeCheckpoint(cp, "{\"something\":\"else\",\"not\":\"a checkpoint\"}\n");
  auto r = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json"), "--resume"},
      withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "checkpoint " + cp +
                       " is not a tarnwick checkpoint: remove it, or choose another --out\n");
  EXPECT_TRUE(svc.queries().empty());
}

TEST(Resume, NoCheckpointWithoutTheFlagAndNoneLeftAfterSuccess) {
  support::SwisService svc(serving(estate()));
  support::TempDir dir;
  auto plain = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("estate.json")}, withEnv(svc.env()));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(support::listDir(dir.path()), std::set<std::string>{"estate.json"});
  auto resumed = support::tarnwick(
      {"extract", "--host", svc.host(), "--out", dir.file("other.json"), "--resume"},
      withEnv(svc.env()));
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(support::listDir(dir.path()), (std::set<std::string>{"estate.json", "other.json"}));
  EXPECT_EQ(withoutInstant(support::readFile(dir.file("other.json"))),
            withoutInstant(support::readFile(dir.file("estate.json"))));
}

TEST(Resume, AFailedRunKeepsItsCheckpointAndTheNextGoesOn) {
  support::SwisService svc(serving(estate()));
  support::TempDir dir;
  svc.control(R"({"rules":[{"entity":"Orion.Volumes","action":400}]})");
  std::vector<std::string> args{"extract", "--host", svc.host(), "--out", dir.file("estate.json"),
                                "--resume"};
  auto failed = support::tarnwick(args, withEnv(svc.env()));
  ASSERT_EQ(failed.status, 1);
  std::string cp = dir.file("estate.json.checkpoint");
  ASSERT_TRUE(support::exists(cp));
  // Windows has no POSIX permission bits: the checkpoint takes the folder's ACL.
  if (!support::windowsTarget()) {
    EXPECT_EQ(support::mode(cp), 0600);
  }
  svc.control(R"({"reset":true,"clear_log":true})");
  auto r = support::tarnwick(args, withEnv(svc.env()));
  ASSERT_EQ(r.status, 0) << r.err;
  // Nodes, custom properties and the NPM family came from the checkpoint.
  auto queries = svc.queries();
  ASSERT_FALSE(queries.empty());
  EXPECT_TRUE(queries.front().starts_with("SELECT VolumeID")) << queries.front();
  EXPECT_FALSE(support::exists(cp));
}

TEST(Resume, NeedsAnOutputFile) {
  support::SwisService svc(serving(estate()));
  // A device: /dev/null, or NUL on Windows.
  const std::string device = support::windowsTarget() ? "NUL" : "/dev/null";
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", device, "--resume"},
                             withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "--resume needs an output file, not " + device + ": a checkpoint is kept beside it\n");
  EXPECT_TRUE(svc.queries().empty());
}

}  // namespace
