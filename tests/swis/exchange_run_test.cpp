// Retries, status classes and response bodies of one query, seen through the
// version probe against the test service: in process, and through doctor's
// first line.
#include <algorithm>
#include <chrono>

#include "support/swis_fixture.hpp"

namespace {

using namespace swistest;

const std::string kEngines = "SELECT TOP 1 EngineVersion FROM Orion.Engines";
const std::string kProbe = kProbeFail + "Orion version probe: ";
const std::string kAuth =
    "SWIS authentication failed: check ORION_USER, ORION_PASSWORD and read permissions";
std::string rejected(int status) {
  return "SWIS query rejected (HTTP " + std::to_string(status) +
         "): check SWIS permissions and schema";
}

struct RetryCase {
  std::string name;
  std::vector<std::string> actions;
  std::string
      error;     // the probe's error, or its start when it ends in '"'; empty: the probe passes
  int requests;  // version queries sent
  std::vector<std::chrono::milliseconds> pauses;  // with the default back-off
};

// The attempts of one query, seen through the version probe: which answers are
// retried, after which pauses, and what ends the query.
TEST(Exchange, Retries) {
  using std::chrono::milliseconds;
  const std::string connFailed = "Orion version probe: SWIS connection failed: Post \"";
  const std::string probe = "Orion version probe: ";
  const std::vector<milliseconds> none, one{milliseconds(100)},
      two{milliseconds(100), milliseconds(200)};
  RetryCase cases[] = {
      {"503, 503, 200", {"503", "503"}, "", 3, two},
      {"503, 200", {"503"}, "", 2, one},
      {"503 x3", {"503", "503", "503"}, probe + "SWIS server unavailable (HTTP 503)", 3, two},
      {"401 once", {"401"}, probe + kAuth, 1, none},
      {"400 once", {"400"}, probe + rejected(400), 1, none},
      {"404 once", {"404"}, probe + rejected(404), 1, none},
      {"302 not followed", {"302"}, probe + rejected(302), 1, none},
      {"429 once", {"429"}, probe + rejected(429), 1, none},
      {"500 then 401", {"500", "401"}, probe + kAuth, 2, one},
      {"close then 500 x2",
       {"\"close\"", "500", "500"},
       probe + "SWIS server unavailable (HTTP 500)",
       3,
       two},
      {"500 x2 then close", {"500", "500", "\"close\""}, connFailed, 3, two},
      {"close x3", {"\"close\"", "\"close\"", "\"close\""}, connFailed, 3, two},
      {"close then 200", {"\"close\""}, "", 2, one},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::SwisService svc(options());
    svc.next(c.actions);
    Pauses pauses;
    auto client = swistest::client(svc, [&](swis::Config& cfg) { cfg.Sleep = pauses.sleeper(); });
    base::Context ctx;
    auto caps = client->Probe(ctx);
    if (c.error.empty()) {
      EXPECT_TRUE(caps.has_value()) << caps.error().text;
    } else if (!caps) {
      if (c.error.ends_with('"')) {
        EXPECT_TRUE(caps.error().text.starts_with(c.error)) << caps.error().text;
      } else {
        EXPECT_EQ(caps.error().text, c.error);
      }
      EXPECT_EQ(caps.error().text.find('\n'), std::string::npos) << caps.error().text;
    } else {
      ADD_FAILURE() << "the probe passed";
    }
    auto queries = svc.queries();
    EXPECT_EQ(std::count(queries.begin(), queries.end(), kEngines), c.requests);
    EXPECT_EQ(pauses.taken,
              std::vector<std::chrono::nanoseconds>(c.pauses.begin(), c.pauses.end()));
    // A redirect is never followed.
    for (const auto& req : svc.log())
      EXPECT_EQ(req.path, "/SolarWinds/InformationService/v3/Json/Query");
  }
}

// A response header over libcurl's limit is the server's answer, retried like
// any transport failure, and named as it is: not as this machine running out
// of memory.
TEST(Exchange, OversizedResponseHeader) {
  support::SwisService svc(options());
  svc.next({"\"huge_header\"", "\"huge_header\"", "\"huge_header\""});
  support::TempDir dir;
  auto r = support::tarnwick({"extract", "--host", svc.host(), "--out", dir.file("estate.json")},
                             withEnv(svc.env()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Orion version probe: SWIS connection failed: Post \"" + svc.host() +
                       "/SolarWinds/InformationService/v3/Json/Query\": the response headers are "
                       "larger than libcurl accepts\n");
  auto queries = svc.queries();
  EXPECT_EQ(std::count(queries.begin(), queries.end(), kEngines), 3);
}

// doctor waits out the default pause on the real clock and passes once the
// retried probe is answered. (Its lines for a probe that fails for good are in
// the doctor tests.)
TEST(Exchange, RetryThroughDoctor) {
  support::SwisService svc(options());
  svc.next({"503"});
  auto start = std::chrono::steady_clock::now();
  auto r = doctor(svc);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kPassLines + "PASS node visibility: at least 1 node visible\n");
  auto queries = svc.queries();
  EXPECT_EQ(std::count(queries.begin(), queries.end(), kEngines), 2);
  EXPECT_GE(elapsed, std::chrono::milliseconds(100));
}

// A status below 300 ends the query with the decoding's outcome, never retried.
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
    svc.next({"\"" + c.action + "\""});
    Pauses pauses;
    auto client = swistest::client(svc, [&](swis::Config& cfg) { cfg.Sleep = pauses.sleeper(); });
    base::Context ctx;
    auto caps = client->Probe(ctx);
    ASSERT_FALSE(caps.has_value());
    EXPECT_TRUE(caps.error().text.starts_with("Orion version probe: " + c.textPrefix))
        << caps.error().text;
    EXPECT_EQ(caps.error().text.find('\n'), std::string::npos) << caps.error().text;
    EXPECT_EQ(svc.queries().size(), 1u);
    EXPECT_TRUE(pauses.taken.empty());
  }
}

// Proxy variables pointing at a dead proxy change nothing.
TEST(Exchange, ProxyVariablesAreIgnored) {
  const std::string dead = "http://127.0.0.1:1";
  std::map<std::string, std::string> proxies = {{"http_proxy", dead},  {"https_proxy", dead},
                                                {"HTTPS_PROXY", dead}, {"HTTP_PROXY", dead},
                                                {"ALL_PROXY", dead},   {"all_proxy", dead}};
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

// A self-signed certificate is accepted with --insecure. (Without it, doctor
// refuses and shows the certificate: Trust.DoctorShowsWhatToPin.)
TEST(Exchange, SelfSignedCertificate) {
  support::SwisService svc(options(kFixture, true));
  auto accepted = doctor(svc, {"--insecure"});
  EXPECT_EQ(accepted.status, 0) << accepted.out;
  EXPECT_EQ(accepted.out, kPassLines + "PASS node visibility: at least 1 node visible\n");

  // The same over an explicit scheme in capitals and with the port flag.
  std::string port = std::to_string(svc.port());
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
  EXPECT_EQ(svc.queries().size(), 3u);
}

}  // namespace
