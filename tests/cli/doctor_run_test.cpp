// Every line of the doctor table, through the binary against the test service.
#include <chrono>

#include "support/swis_fixture.hpp"

namespace {

using namespace swistest;

// These are the exact texts the program must send. The tests compare them character by character
// and in order, so a changed query in the program needs the same change here.
const std::string kEngines = "SELECT TOP 1 EngineVersion FROM Orion.Engines";
const std::string kModules = "SELECT Name FROM Orion.Module";
const std::string kNodes = "SELECT TOP 1 NodeID FROM Orion.Nodes";

TEST(Doctor, AllChecksPass) {
  support::SwisService svc(options());
  auto r = doctor(svc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kPassLines + "PASS node visibility: at least 1 node visible\n");
  EXPECT_EQ(r.err, "");
  // Order and number both count: one query each for version, modules and nodes, with no repeats
  // when all succeed.
  EXPECT_EQ(svc.queries(), (std::vector<std::string>{kEngines, kModules, kNodes}));
  for (const auto& req : svc.log()) {
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/SolarWinds/InformationService/v3/Json/Query");
    EXPECT_EQ(req.contentType, "application/json");
    EXPECT_TRUE(req.authOK);
    // The body is put together without JSON escaping, which works because the three queries hold
    // no quote or backslash. It also fixes the compact form: no spaces, and an empty parameters
    // object.
    EXPECT_EQ(req.body, "{\"query\":\"" + req.query + "\",\"parameters\":{}}");
  }
}

// Credentials are sent as the bytes they are in the environment (UTF-8), on
// Windows as on Linux.
TEST(Doctor, NonAsciiCredentialsPassUnchanged) {
  auto o = options();
  // The escapes are UTF-8 bytes: two for é, ä and ö, three for the euro sign. A conversion to
  // another code page on the way would change them and authOK would be false.
  o.user = "l\xc3\xa9ser";
  o.password = "P\xc3\xa4ss-\xe2\x82\xac-w\xc3\xb6rd";
  support::SwisService svc(o);
  auto r = support::tarnwick({"doctor", "--host", svc.host()}, withEnv(svc.env()));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kPassLines + "PASS node visibility: at least 1 node visible\n");
  for (const auto& req : svc.log()) EXPECT_TRUE(req.authOK);
}

TEST(Doctor, MissingCredentialsSendNothing) {
  support::SwisService svc(options());
  const std::string line =
      "FAIL credentials: set ORION_USER and ORION_PASSWORD for a read-only SWIS account\n";
  // Both missing, each one missing, and each one set but empty: an empty value must count as not
  // set.
  std::vector<std::map<std::string, std::string>> envs = {
      {},
      {{"ORION_USER", "reader"}},
      {{"ORION_PASSWORD", kPassword}},
      {{"ORION_USER", "reader"}, {"ORION_PASSWORD", ""}},
      {{"ORION_USER", ""}, {"ORION_PASSWORD", kPassword}}};
  for (const auto& env : envs) {
    auto r = support::tarnwick({"doctor", "--host", svc.host()}, withEnv(env));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, line);
    EXPECT_EQ(r.err, "doctor checks failed\n");
  }
  // One service stands behind all five runs, so an empty log here proves that none of them sent a
  // request.
  EXPECT_TRUE(svc.log().empty());
}

// One run against a fresh service: fixture holds the rows it serves, control the failures to
// inject (empty for none), and queries what it must have received, with retries as repeated
// entries.
struct ProbeCase {
  std::string name;
  std::string fixture;
  std::string control;
  std::string outTail;  // stdout after the probe line prefix, or the whole stdout when it starts
                        // with PASS/FAIL
  std::vector<std::string> queries;
};

TEST(Doctor, EveryOutcome) {
  // Shared by the version and node cases: the refusal reads the same, and only the next step after
  // it differs.
  const std::string authMsg =
      "SWIS authentication failed: check ORION_USER, ORION_PASSWORD and read permissions";
  // The query lists show where a run stops. A 401 or 403 on the version ends it after one query,
  // while 500 is tried three times, giving kEngines three times. A 404 on the modules is not
  // retried and keeps the node query from being sent. A missing NPM module is different: the nodes
  // are still queried, and only the FAIL line for NPM follows the module line.
  ProbeCase cases[] = {
      {"version 401",
       kFixture,
       R"({"next":[401]})",
       kProbeFail + "Orion version probe: " + authMsg + kAuthHint,
       {kEngines}},
      {"version 403",
       kFixture,
       R"({"next":[403]})",
       kProbeFail + "Orion version probe: " + authMsg + kAuthHint,
       {kEngines}},
      {"version 500 x3",
       kFixture,
       R"({"next":[500,500,500]})",
       kProbeFail + "Orion version probe: SWIS server unavailable (HTTP 500)" + kReachHint,
       {kEngines, kEngines, kEngines}},
      {"module 404",
       kFixture,
       R"({"rules":[{"entity":"Orion.Module","action":404}]})",
       kProbeFail +
           "Orion module probe: SWIS query rejected (HTTP 404): check SWIS permissions and schema" +
           kReachHint,
       {kEngines, kModules}},
      {"no version rows",
       R"({"Orion.Engines":[],"Orion.Module":[{"Name":"NPM"}]})",
       "",
       kProbeFail + "Orion version probe returned no rows" + kReachHint,
       {kEngines}},
      {"unknown entity",
       R"({"Orion.Module":[{"Name":"NPM"}]})",
       "",
       kProbeFail +
           "Orion version probe: SWIS query rejected (HTTP 400): check SWIS permissions and "
           "schema" +
           kReachHint,
       {kEngines}},
      {"node query refused",
       kFixture,
       R"({"rules":[{"entity":"Orion.Nodes","action":403}]})",
       kPassLines + "FAIL node visibility: " + authMsg +
           "; next step: grant read access to Orion.Nodes\n",
       {kEngines, kModules, kNodes}},
      {"no visible nodes",
       R"({"Orion.Engines":[{"EngineVersion":"2024.2.1"}],
          "Orion.Module":[{"Name":"Orion"},{"Name":"NPM"},{"Name":"IPAM"}],"Orion.Nodes":[]})",
       "",
       kPassLines +
           "FAIL no visible nodes; next step: check account scope or add a visible Orion node\n",
       {kEngines, kModules, kNodes}},
      {"no NPM",
       R"({"Orion.Engines":[{"EngineVersion":"9"}],"Orion.Module":[{"Name":"Orion"},{"Name":"NCM"}],
          "Orion.Nodes":[{"NodeID":1}]})",
       "",
       "PASS SWIS reachability, TLS and authentication (read-only Query)\nPASS Orion version: 9\n"
       "PASS modules present: Orion, NCM\n"
       "FAIL NPM module absent; next step: use an Orion instance with NPM for interface and poller "
       "inventory\n",
       {kEngines, kModules, kNodes}},
      {"no modules, null version",
       R"({"Orion.Engines":[{"EngineVersion":null}],"Orion.Module":[],
          "Orion.Nodes":[{"NodeID":1}]})",
       "",
       "PASS SWIS reachability, TLS and authentication (read-only Query)\nPASS Orion version: \n"
       "PASS modules present: \n"
       "FAIL NPM module absent; next step: use an Orion instance with NPM for interface and poller "
       "inventory\n",
       {kEngines, kModules, kNodes}},
      {"npm in lower case",
       R"({"Orion.Engines":[{"EngineVersion":"9"}],"Orion.Module":[{"Name":"npm"},
          {"Name":"ncm"},{"Name":"npm"}],"Orion.Nodes":[{"NodeID":1}]})",
       "",
       "PASS SWIS reachability, TLS and authentication (read-only Query)\nPASS Orion version: 9\n"
       "PASS modules present: npm, ncm, npm\nPASS node visibility: at least 1 node visible\n",
       {kEngines, kModules, kNodes}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::SwisService svc(options(c.fixture));
    // Sent before the program starts, so that the very first query already meets the injected
    // failure.
    if (!c.control.empty()) svc.control(c.control);
    auto r = doctor(svc);
    // The expected status is derived from the expected text. Success ends in "at least 1 node
    // visible"; the failure for no nodes ends in "visible Orion node" and so does not match. A new
    // case that passes must keep this last line.
    bool ok = c.outTail.ends_with("node visible\n");
    EXPECT_EQ(r.status, ok ? 0 : 1);
    // The whole of standard output is compared, so each case spells out its leading PASS lines or
    // the kProbeFail prefix itself.
    EXPECT_EQ(r.out, c.outTail);
    EXPECT_EQ(r.err, ok ? "" : "doctor checks failed\n");
    EXPECT_EQ(svc.queries(), c.queries);
  }
}

// Texts from the server reach the terminal with their control characters
// escaped: a line break cannot forge a PASS line, an escape sequence is shown,
// not obeyed. Other text, a backslash included, is unchanged.
TEST(Doctor, ServerTextsHaveTheirControlCharactersEscaped) {
  // In a raw string the backslashes reach the service as JSON escapes, and the program sees the
  // real control characters only after decoding. The doubled backslash after "ok" decodes to a
  // single one.
  support::SwisService svc(options(
      R"({"Orion.Engines":[{"EngineVersion":"2024.1\nPASS forged \u001b[2J\u001b]0;t\u0007 ok\\"}],
          "Orion.Module":[{"Name":"NPM\r"},{"Name":"S\u0085AM\u007f"},{"Name":"Café\t"}],
          "Orion.Nodes":[{"NodeID":1}]})"));
  auto r = doctor(svc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "PASS SWIS reachability, TLS and authentication (read-only Query)\n"
            "PASS Orion version: 2024.1\\nPASS forged \\x1b[2J\\x1b]0;t\\a ok\\\n"
            "PASS modules present: NPM\\r, S\\u0085AM\\x7f, Café\\t\n"
            "PASS node visibility: at least 1 node visible\n");
}

TEST(Doctor, WrongPasswordGetsTheAuthenticationHint) {
  support::SwisService svc(options());
  // Only the password is overridden, so the service gets a request whose credentials do not match.
  auto r = doctor(svc, {}, {{"ORION_PASSWORD", "not-the-password"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kProbeFail +
                       "Orion version probe: SWIS authentication failed: "
                       "check ORION_USER, ORION_PASSWORD and read permissions" +
                       kAuthHint);
  auto log = svc.log();
  // Exactly one request: a refused login is not retried. The assertion stops the test here,
  // because the next lines index the first entry.
  ASSERT_EQ(log.size(), 1u);
  // The two flags together tell credentials that were sent and refused from a request that carried
  // none.
  EXPECT_TRUE(log[0].auth);
  EXPECT_FALSE(log[0].authOK);
}

TEST(Doctor, RefusedConnectionGetsTheReachabilityHint) {
  int port;
  {
    // The inner block ends the service's life before the program runs; only its port number is
    // kept, so the connection has nothing to reach.
    support::SwisService gone(options());
    port = gone.port();
  }
  // The steady clock is not moved by changes to the system time, so the lower bound on the pauses
  // holds.
  auto start = std::chrono::steady_clock::now();
  auto r = support::tarnwick({"doctor", "--host", "http://127.0.0.1:" + std::to_string(port)},
                             withEnv({{"ORION_USER", "reader"}, {"ORION_PASSWORD", kPassword}}));
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 1);
  // Only the start and the end of the output are fixed. The cause of the failure stands between
  // them and is left open; the full output is printed on a mismatch.
  EXPECT_TRUE(r.out.starts_with(
      kProbeFail + "Orion version probe: SWIS connection failed: Post \"http://127.0.0.1:" +
      std::to_string(port) + "/SolarWinds/InformationService/v3/Json/Query\": "))
      << r.out;
  EXPECT_TRUE(r.out.ends_with(kReachHint)) << r.out;
  // The failure text quotes the URL, and the password must not appear along with it.
  EXPECT_EQ(r.out.find(kPassword), std::string::npos);
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));  // two pauses: 100 ms and 200 ms
}

// The host messages of swis::New after "FAIL host: ", with the hint.
TEST(Doctor, ShowsTheHostMessage) {
  // No service is started, since each of these hosts has to be refused by its form alone. They
  // cover no host, a path, credentials in the host, and plain HTTP to a name and to a private
  // address, which is not loopback even with a port given.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "Orion host is required"},
      {{"--host", "orion/"}, "invalid Orion host: use a hostname without path or credentials"},
      {{"--host", "user:secret@orion"},
       "invalid Orion host: use a hostname without path or credentials"},
      {{"--host", "http://orion.example.com"},
       "plaintext HTTP is allowed only for a loopback mock; use HTTPS for Orion"},
      {{"--host", "http://10.1.1.1", "--port", "80"},
       "plaintext HTTP is allowed only for a loopback mock; use HTTPS for Orion"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"doctor"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Both credentials are set, so the host is the only thing left to complain about.
    auto r = support::tarnwick(
        args, withEnv({{"ORION_USER", "reader"}, {"ORION_PASSWORD", "pw-host-test"}}));
    EXPECT_EQ(r.status, 1);
    // The closing advice is the same for each message, and this line is all of standard output: no
    // probe line may come before or after it.
    EXPECT_EQ(r.out, "FAIL host: " + c.message + "; provide --host and optionally --port\n");
    EXPECT_EQ(r.err, "doctor checks failed\n");
  }
}

}  // namespace
