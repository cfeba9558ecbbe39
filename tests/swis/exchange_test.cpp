// Retries, status classes and response bodies, seen through doctor's first
// query (the version probe) against the test service.
#include <algorithm>
#include <chrono>

#include "common.hpp"

namespace {

using namespace swistest;

// Runs the doctor command against a local service whose next answers are scripted, then checks the
// exit status, the printed text and the requests that the service logged. Answers have to be
// queued before doctor starts; once the queue is used up, the service answers normally from its
// fixture. The pauses between attempts are really waited out, so elapsed times are checked only as
// lower bounds. Each test case builds its own service, which keeps queues and logs apart.
const std::string kEngines = "SELECT TOP 1 EngineVersion FROM Orion.Engines";
const std::string kProbe = kProbeFail + "Orion version probe: ";
const std::string kAuth =
    "SWIS authentication failed: check ORION_USER, ORION_PASSWORD and read permissions";
// The text for statuses that end the query at the first attempt, such as 302, 404 and 429. A 401
// and the 5xx statuses have texts of their own.
std::string rejected(int status) {
  return "SWIS query rejected (HTTP " + std::to_string(status) +
         "): check SWIS permissions and schema";
}

struct RetryCase {
  std::string name;
  // Each entry is a JSON value: 503 stands bare as a number, while a word such as "close" has to
  // bring its own quotes.
  std::vector<std::string> actions;
  std::string outPrefix;  // expected stdout starts with this (a PASS block or the probe FAIL line)
  // Empty where outPrefix already spans the message and its hint; ends_with then holds for any
  // output.
  std::string outSuffix;
  int requests;  // version queries sent
  // The sum of the default pauses, 100 ms and then 200 ms: two attempts take at least 100 ms,
  // three at least 300 ms.
  std::chrono::milliseconds minElapsed;
};

// A 5xx status or a closed connection is tried again, up to three attempts in all, and the last
// failure is the one reported: 500, 500, close ends as a connection failure, close, 500, 500 as
// HTTP 500. Any other status in the table ends the query at once, even after a retry, as in 500
// then 401.
TEST(Exchange, Retries) {
  using std::chrono::milliseconds;
  // Stops at the opening quote because the URL after it contains the service's port, which the
  // table cannot know.
  const std::string connFailed = kProbe + "SWIS connection failed: Post \"";
  RetryCase cases[] = {
      {"503, 503, 200", {"503", "503"}, kPassLines, "node visible\n", 3, milliseconds(300)},
      {"503, 200", {"503"}, kPassLines, "node visible\n", 2, milliseconds(100)},
      {"503 x3",
       {"503", "503", "503"},
       kProbe + "SWIS server unavailable (HTTP 503)" + kReachHint,
       "",
       3,
       milliseconds(300)},
      {"401 once", {"401"}, kProbe + kAuth + kAuthHint, "", 1, milliseconds(0)},
      {"400 once", {"400"}, kProbe + rejected(400) + kReachHint, "", 1, milliseconds(0)},
      {"404 once", {"404"}, kProbe + rejected(404) + kReachHint, "", 1, milliseconds(0)},
      {"302 not followed", {"302"}, kProbe + rejected(302) + kReachHint, "", 1, milliseconds(0)},
      {"429 once", {"429"}, kProbe + rejected(429) + kReachHint, "", 1, milliseconds(0)},
      {"500 then 401", {"500", "401"}, kProbe + kAuth + kAuthHint, "", 2, milliseconds(100)},
      {"close then 500 x2",
       {"\"close\"", "500", "500"},
       kProbe + "SWIS server unavailable (HTTP 500)" + kReachHint,
       "",
       3,
       milliseconds(300)},
      {"500 x2 then close",
       {"500", "500", "\"close\""},
       connFailed,
       kReachHint,
       3,
       milliseconds(300)},
      {"close x3",
       {"\"close\"", "\"close\"", "\"close\""},
       connFailed,
       kReachHint,
       3,
       milliseconds(300)},
      {"close then 200", {"\"close\""}, kPassLines, "node visible\n", 2, milliseconds(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::SwisService svc(options());
    svc.next(c.actions);
    auto start = std::chrono::steady_clock::now();
    auto r = doctor(svc);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.out.starts_with(c.outPrefix)) << r.out;
    EXPECT_TRUE(r.out.ends_with(c.outSuffix)) << r.out;
    if (c.outPrefix.starts_with("PASS")) {
      EXPECT_EQ(r.status, 0);
    } else {
      EXPECT_EQ(r.status, 1);
      // A failed probe prints one line, so no later check may have printed its own.
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    }
    auto queries = svc.queries();
    // Counts only the version query, since a passing run also sends the queries of the later
    // checks.
    EXPECT_EQ(std::count(queries.begin(), queries.end(), kEngines), c.requests);
    EXPECT_GE(elapsed, c.minElapsed);
    // A redirect is never followed.
    for (const auto& req : svc.log())
      EXPECT_EQ(req.path, "/SolarWinds/InformationService/v3/Json/Query");
  }
}

TEST(Exchange, Bodies) {
  struct Case {
    std::string action;
    std::string textPrefix;  // after "Orion version probe: "
  } cases[] = {
      {"html", "decode SWIS response: "},
      {"empty", "decode SWIS response: "},
      {"huge", "decode SWIS response: "},
      {"no_results", "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    support::SwisService svc(options());
    // The table holds bare words, so the JSON quotes are added here: html is queued as "html".
    svc.next({"\"" + c.action + "\""});
    auto r = doctor(svc);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with(kProbe + c.textPrefix)) << r.out;
    EXPECT_TRUE(r.out.ends_with(kReachHint)) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_EQ(svc.queries().size(), 1u);  // no retry after a status below 300
  }
}

// Proxy variables pointing at a dead proxy change nothing.
TEST(Exchange, ProxyVariablesAreIgnored) {
  // Nothing is expected to listen on port 1, so a client that used the proxy would fail instead of
  // reaching the service.
  const std::string dead = "http://127.0.0.1:1";
  std::map<std::string, std::string> proxies = {{"http_proxy", dead},  {"https_proxy", dead},
                                                {"HTTPS_PROXY", dead}, {"HTTP_PROXY", dead},
                                                {"ALL_PROXY", dead},   {"all_proxy", dead}};
  // Proxy variables are chosen by the scheme of the URL, so both schemes are run.
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    support::SwisService svc(options(kFixture, tls));
    auto r = doctor(svc, tls ? std::vector<std::string>{"--insecure"} : std::vector<std::string>{},
                    proxies);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, kPassLines + "PASS node visibility: at least 1 node visible\n");
    EXPECT_EQ(svc.queries().size(), 3u);
  }
}

// One service serves all the runs, so the check for an empty log has to come before the first
// accepted run.
TEST(Exchange, SelfSignedCertificate) {
  support::SwisService svc(options(kFixture, true));
  auto refused = doctor(svc);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.out.starts_with(kProbe + "SWIS connection failed: Post \"https://" +
                                      svc.host() +
                                      "/SolarWinds/InformationService/v3/Json/Query\": "))
      << refused.out;
  // The FAIL line, then the certificate's lines, all indented.
  const std::string first = refused.out.substr(0, refused.out.find('\n') + 1);
  EXPECT_NE(first.find("certificate"), std::string::npos) << refused.out;
  EXPECT_TRUE(first.ends_with(kCertHint)) << refused.out;
  // The leading newline and two spaces require the pin to stand on an indented line of its own.
  EXPECT_NE(refused.out.find("\n  pin: --pin sha256//"), std::string::npos) << refused.out;
  // The handshake failed, and reading the certificate sends nothing: no request
  // reached the service.
  EXPECT_TRUE(svc.log().empty());

  auto accepted = doctor(svc, {"--insecure"});
  EXPECT_EQ(accepted.status, 0) << accepted.out;
  EXPECT_EQ(accepted.out, kPassLines + "PASS node visibility: at least 1 node visible\n");

  // The same over an explicit scheme in capitals and with the port flag.
  std::string port = std::to_string(svc.port());
  // The host carries no port, so the run passes only if --port is applied and the capitals are
  // still read as https.
  auto flagged = support::tarnwick(
      {"doctor", "--host", "HTTPS://127.0.0.1", "--port", port, "--insecure"}, withEnv(svc.env()));
  EXPECT_EQ(flagged.status, 0) << flagged.out;
}

// A slow answer within the exchange limit (30 seconds) is waited for.
TEST(Exchange, DelayedAnswer) {
  support::SwisService svc(options());
  svc.control(R"({"next":["delay:300"]})");
  auto start = std::chrono::steady_clock::now();
  auto r = doctor(svc);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // The same count as a run without a delay: the slow answer was not asked for again.
  EXPECT_EQ(svc.queries().size(), 3u);
}

}  // namespace
