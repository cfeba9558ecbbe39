// Trusting the server without --insecure: a CA file, pinned public keys, and
// what doctor shows of a certificate it could not verify. In process and
// through the binary, against the test service with a self-signed certificate
// for "localhost" that has no subject alternative names (like a stock Orion
// certificate). Expected fingerprints and pins come from the openssl command,
// not from our code.
#include <algorithm>

#include "support/swis_fixture.hpp"
#include "swis/trust.hpp"

namespace {

using namespace swistest;

const std::string kAllPass = kPassLines + "PASS node visibility: at least 1 node visible\n";
const std::string kWrongPin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
const std::string kTrustHint = "; next step: check --ca-file and --pin\n";

support::SwisServiceOptions withoutAltNames() {
  auto o = options(kFixture, true);
  o.subjectAltName = "";
  return o;
}

std::string localhost(const support::SwisService& svc) {
  return "localhost:" + std::to_string(svc.port());
}

// The first line of a shell pipeline's output.
std::string sh(const std::string& command) {
  auto r = support::run("/bin/sh", {"-c", command});
  EXPECT_EQ(r.status, 0) << command << ": " << r.err;
  return r.out.substr(0, r.out.find('\n'));
}

// What openssl says of the certificate in `pem`.
struct OpensslView {
  std::string subject, issuer, notBefore, notAfter, sha256, sha1, pin;
};

OpensslView opensslView(const std::string& pem) {
  auto after = [](const std::string& line) { return line.substr(line.find('=') + 1); };
  const std::string x509 = "openssl x509 -noout -in '" + pem + "' ";
  OpensslView v;
  v.subject = after(sh(x509 + "-subject -nameopt RFC2253"));
  v.issuer = after(sh(x509 + "-issuer -nameopt RFC2253"));
  v.notBefore = after(sh(x509 + "-startdate -dateopt iso_8601"));
  v.notAfter = after(sh(x509 + "-enddate -dateopt iso_8601"));
  v.sha256 = after(sh(x509 + "-fingerprint -sha256"));
  v.sha1 = after(sh(x509 + "-fingerprint -sha1"));
  v.sha1.erase(std::remove(v.sha1.begin(), v.sha1.end(), ':'), v.sha1.end());
  v.pin = "sha256//" + sh(x509 +
                          "-pubkey | openssl pkey -pubin -outform der | "
                          "openssl dgst -sha256 -binary | base64");
  return v;
}

// The pin of the certificate in `pem`, as openssl computes it.
std::string pinOf(const std::string& pem) {
  return "sha256//" + sh("openssl x509 -noout -in '" + pem +
                         "' -pubkey | openssl pkey -pubin -outform der | "
                         "openssl dgst -sha256 -binary | base64");
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

support::RunResult run(const support::SwisService& svc, const std::string& command,
                       const std::string& host, std::vector<std::string> extra) {
  std::vector<std::string> args{command, "--host", host};
  args.insert(args.end(), extra.begin(), extra.end());
  auto r = support::tarnwick(args, withEnv(svc.env()));
  EXPECT_EQ(r.out.find(kPassword), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(kPassword), std::string::npos) << r.err;
  return r;
}

// A doctor run refused on the certificate: the FAIL line with the certificate
// hint, then only indented lines, and not one request reached the service.
void expectRefusedOnCertificate(const support::SwisService& svc, const support::RunResult& r,
                                const std::string& detail) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "doctor checks failed\n");
  auto out = lines(r.out);
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out[0].starts_with(kProbeFail + "Orion version probe: SWIS connection failed: "))
      << out[0];
  EXPECT_NE(out[0].find("certificate"), std::string::npos) << out[0];
  EXPECT_NE(out[0].find(detail), std::string::npos) << out[0];
  EXPECT_TRUE((out[0] + "\n").ends_with(kCertHint)) << out[0];
  for (size_t i = 1; i < out.size(); ++i) EXPECT_TRUE(out[i].starts_with("  ")) << out[i];
  EXPECT_TRUE(svc.log().empty());
}

struct TrustCase {
  std::string name;
  std::string host;
  std::vector<std::string> flags;  // --ca-file FILE, --pin PINS, --insecure
  std::string refusal;             // empty: every check passes; else a text of the refusal
};

// The client's settings for doctor's or extract's flags.
void applyFlags(swis::Config& cfg, const std::vector<std::string>& flags) {
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] == "--insecure") cfg.Insecure = true;
    if (flags[i] == "--ca-file") cfg.CAFile = flags[++i];
    if (flags[i] == "--pin") cfg.Pins = flags[++i];
  }
}

TEST(Trust, CAFileAndPins) {
  support::SwisService svc(withoutAltNames());
  const std::string ip = svc.host();
  const std::string name = localhost(svc);
  const std::string ca = svc.certPath();
  const std::string pin = pinOf(ca);

  support::TempDir dir;
  const std::string other = dir.file("other.pem");
  sh("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
     "-subj /CN=localhost -keyout '" +
     dir.file("other.key") + "' -out '" + other + "' 2>/dev/null; echo made");

  const TrustCase cases[] = {
      {"system store, by name", name, {}, "certificate"},
      {"system store, by address", ip, {}, "certificate"},
      {"CA file, by name", name, {"--ca-file", ca}, ""},
      {"CA file, by address: the name does not match", ip, {"--ca-file", ca}, "does not match"},
      {"CA file of another certificate", name, {"--ca-file", other}, "certificate"},
      {"pin, by address", ip, {"--pin", pin}, ""},
      {"pin and CA file, by name", name, {"--pin", pin, "--ca-file", ca}, ""},
      {"pin and --insecure", ip, {"--pin", pin, "--insecure"}, ""},
      {"pin among several", ip, {"--pin", kWrongPin + ";" + pin}, ""},
      {"pin first of several", ip, {"--pin", pin + ";" + kWrongPin}, ""},
      {"wrong pin", ip, {"--pin", kWrongPin}, "pinned key"},
      {"wrong pin with --insecure", ip, {"--insecure", "--pin", kWrongPin}, "pinned key"},
      {"wrong pin where the CA file verifies",
       name,
       {"--ca-file", ca, "--pin", kWrongPin},
       "pinned key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svc.clearLog();
    Pauses pauses;
    auto client = swistest::client(svc, [&](swis::Config& cfg) {
      cfg.Host = c.host;
      cfg.Sleep = pauses.sleeper();
      applyFlags(cfg, c.flags);
    });
    ASSERT_TRUE(client);
    base::Context ctx;
    auto caps = client->Probe(ctx);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(caps.has_value());
      const std::string& text = caps.error().text;
      EXPECT_TRUE(text.starts_with("Orion version probe: SWIS connection failed: ")) << text;
      EXPECT_NE(text.find("certificate"), std::string::npos) << text;
      EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
      EXPECT_TRUE(svc.log().empty());
      continue;
    }
    ASSERT_TRUE(caps.has_value()) << caps.error().text;
    EXPECT_EQ(caps->Version, "2024.2.1");
    auto log = svc.log();
    EXPECT_EQ(log.size(), 2u);
    for (const auto& req : log) EXPECT_TRUE(req.authOK);
  }
}

// The table above reaches doctor through its flags: a CA file, by name, passes
// every check. (doctor with a pin and on a refusal: DoctorShowsWhatToPin;
// extract: ExtractWithCAFileOrPin, WrongPinMessage.)
TEST(Trust, CAFileThroughDoctor) {
  support::SwisService svc(withoutAltNames());
  auto r = run(svc, "doctor", localhost(svc), {"--ca-file", svc.certPath()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kAllPass);
  auto log = svc.log();
  EXPECT_EQ(log.size(), 3u);
  for (const auto& req : log) EXPECT_TRUE(req.authOK);
}

// A pin mismatch says so in one line that names the certificate.
TEST(Trust, WrongPinMessage) {
  support::SwisService svc(withoutAltNames());
  support::TempDir dir;
  auto r = run(svc, "extract", svc.host(), {"--pin", kWrongPin, "--out", dir.file("estate.json")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Orion version probe: SWIS connection failed: Post \"https://" + svc.host() +
                       "/SolarWinds/InformationService/v3/Json/Query\": SSL: the server "
                       "certificate's public key does not match the pinned key\n");
  EXPECT_FALSE(support::exists(dir.file("estate.json")));
  EXPECT_TRUE(svc.log().empty());
}

TEST(Trust, ExtractWithCAFileOrPin) {
  auto o = withoutAltNames();
  o.fixture.clear();
  o.fixturePath = SOURCE_DIR "/tools/fixtures/sample.json";
  support::SwisService svc(o);
  const std::string pin = pinOf(svc.certPath());
  struct Case {
    std::string name, host;
    std::vector<std::string> flags;
  } cases[] = {
      {"CA file", localhost(svc), {"--ca-file", svc.certPath()}},
      {"pin", svc.host(), {"--pin", pin}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    auto flags = c.flags;
    flags.insert(flags.end(), {"--out", dir.file("estate.json")});
    auto r = run(svc, "extract", c.host, flags);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(support::readFile(dir.file("estate.json")).find("\"schema_version\": \"1.0\""),
              std::string::npos);
  }
}

// A CA file of another certificate for the same name, made with openssl.
std::string otherCertificate(const support::TempDir& dir) {
  const std::string other = dir.file("other.pem");
  sh("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
     "-subj /CN=localhost -keyout '" +
     dir.file("other.key") + "' -out '" + other + "' 2>/dev/null; echo made");
  return other;
}

// doctor shows the certificate it could not verify as openssl shows it, and the
// pin it prints makes the same doctor pass.
TEST(Trust, DoctorShowsWhatToPin) {
  support::SwisService svc(withoutAltNames());
  auto want = opensslView(svc.certPath());
  // Under Wine only a CA file makes the handshake check the certificate: one
  // of another certificate gets it refused, as the system store does elsewhere.
  support::TempDir dir;
  std::vector<std::string> flags;
  if (support::windowsTarget()) flags = {"--ca-file", otherCertificate(dir)};
  auto r = run(svc, "doctor", svc.host(), flags);
  expectRefusedOnCertificate(svc, r, "certificate");
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 8u) << r.out;
  EXPECT_TRUE(out[0].starts_with(kProbeFail +
                                 "Orion version probe: SWIS connection failed: Post \"https://" +
                                 svc.host() + "/SolarWinds/InformationService/v3/Json/Query\": "))
      << out[0];
  EXPECT_EQ(out[1], "  subject: " + want.subject);
  EXPECT_EQ(out[2], "  issuer: " + want.issuer);
  EXPECT_EQ(out[3], "  valid from " + want.notBefore + " until " + want.notAfter);
  EXPECT_EQ(out[4], "  SHA-256 fingerprint: " + want.sha256);
  EXPECT_EQ(out[5], "  SHA-1 thumbprint: " + want.sha1);
  EXPECT_EQ(out[6], "  pin: --pin " + want.pin);
  EXPECT_EQ(out[7],
            "  next step: compare the fingerprint with the certificate "
            "in the Orion server's IIS bindings; if they match, rerun with --pin " +
                want.pin);
  EXPECT_EQ(want.subject, "CN=localhost");

  const std::string prefix = "  pin: --pin ";
  std::string shown = out[6].substr(prefix.size());
  auto again = run(svc, "doctor", svc.host(), {"--pin", shown});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out, kAllPass);
}

// A CA file that cannot be used or a pin of the wrong form is refused before
// anything is sent, with one line naming the file or the pin.
TEST(Trust, BadSettingsFailBeforeAnyRequest) {
  support::SwisService svc(withoutAltNames());
  support::TempDir dir;
  const std::string empty = dir.file("empty.pem");
  support::writeFile(empty, "");
  const std::string key = dir.file("key.pem");
  sh("openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:prime256v1 -out '" + key +
     "'; echo made");
  const std::string broken = dir.file("broken.pem");
  support::writeFile(broken,
                     "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
  const std::string text = dir.file("notes.txt");
  support::writeFile(text, "the Orion certificate\n");
  const std::string good = pinOf(svc.certPath());
  const std::string pinForm = "\": use sha256// and the Base64 SHA-256 of the server's public key";

  struct Case {
    std::vector<std::string> flags;
    std::string message;
    bool throughTheBinary = false;  // also run extract and doctor with these flags
  } cases[] = {
      {{"--ca-file", dir.file("missing.pem")},
       "read CA file: open " + dir.file("missing.pem") + ": no such file or directory",
       true},
      {{"--ca-file", dir.path()}, "read CA file: read " + dir.path() + ": is a directory"},
      {{"--ca-file", empty}, "read CA file: " + empty + " holds no PEM certificate"},
      {{"--ca-file", key}, "read CA file: " + key + " holds no PEM certificate"},
      {{"--ca-file", broken}, "read CA file: " + broken + " holds no PEM certificate"},
      {{"--ca-file", text}, "read CA file: " + text + " holds no PEM certificate"},
      {{"--ca-file", empty, "--pin", good},
       "read CA file: " + empty + " holds no PEM certificate",
       true},
      {{"--pin", "abc"}, "invalid pin \"abc" + pinForm, true},
      // libcurl would read a pin without the prefix as the name of a key file.
      {{"--pin", svc.certPath()}, "invalid pin \"" + svc.certPath() + pinForm},
      {{"--pin", good.substr(0, good.size() - 1)},
       "invalid pin \"" + good.substr(0, good.size() - 1) + pinForm},
      {{"--pin", "sha1//" + good.substr(8)}, "invalid pin \"sha1//" + good.substr(8) + pinForm},
      {{"--pin", good + ";"}, "invalid pin \"" + pinForm},
      {{"--pin", good + ";;" + good}, "invalid pin \"" + pinForm},
      {{"--pin", good + "; " + good}, "invalid pin \" " + good + pinForm, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    swis::Config cfg;
    cfg.Host = svc.host();
    cfg.User = "reader";
    cfg.Password = kPassword;
    applyFlags(cfg, c.flags);
    auto client = swis::New(cfg);
    ASSERT_FALSE(client.has_value());
    EXPECT_EQ(client.error().text, c.message);
    EXPECT_TRUE(client.error().is(base::Error::kTrustSetting));
    if (!c.throughTheBinary) continue;

    auto flags = c.flags;
    flags.insert(flags.end(), {"--out", dir.file("estate.json")});
    auto extracted = run(svc, "extract", svc.host(), flags);
    EXPECT_EQ(extracted.status, 1);
    EXPECT_EQ(extracted.out, "");
    EXPECT_EQ(extracted.err, c.message + "\n");
    EXPECT_FALSE(support::exists(dir.file("estate.json")));

    auto doctored = run(svc, "doctor", svc.host(), c.flags);
    EXPECT_EQ(doctored.status, 1);
    EXPECT_EQ(doctored.out, "FAIL TLS trust: " + c.message + kTrustHint);
    EXPECT_EQ(doctored.err, "doctor checks failed\n");
  }
  EXPECT_TRUE(svc.log().empty());
}

}  // namespace
