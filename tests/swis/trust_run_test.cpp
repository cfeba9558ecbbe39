// Trusting the server without --insecure: a CA file, pinned public keys, and
// what doctor shows of a certificate it could not verify. In process and
// through the binary, against the test service with a self-signed certificate
// for "localhost" that has no subject alternative names (like a stock Orion
// certificate). Expected fingerprints and pins come from the openssl command,
// not from our code.
#include <algorithm>

#include <sys/stat.h>

#include <cstdlib>

#include "support/certificates.hpp"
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

  // A key that does not match is not a passing fault: no second attempt.
  Pauses pauses;
  auto c = client(svc, [&](swis::Config& cfg) {
    cfg.Host = localhost(svc);
    cfg.Pins = kWrongPin;
    cfg.Sleep = pauses.sleeper();
  });
  ASSERT_NE(c, nullptr);
  base::Context ctx;
  auto caps = c->Probe(ctx);
  ASSERT_FALSE(caps.has_value());
  EXPECT_NE(caps.error().text.find("pinned key"), std::string::npos) << caps.error().text;
  EXPECT_TRUE(pauses.taken.empty());

  // doctor does not suggest --insecure, which cannot turn a pin off, and shows
  // the certificate to compare.
  auto d = run(svc, "doctor", svc.host(), {"--pin", kWrongPin});
  EXPECT_EQ(d.status, 1);
  auto out = lines(d.out);
  ASSERT_GE(out.size(), 2u) << d.out;
  EXPECT_TRUE(
      out[0].ends_with("; next step: compare the Orion TLS certificate with the --pin value"))
      << out[0];
  EXPECT_EQ(d.out.find("--insecure"), std::string::npos) << d.out;
  EXPECT_EQ(out[1], "  subject: CN=localhost");
}

// With a matching pin an expired certificate is accepted (the key is what is
// trusted), and doctor notes the expiry under the reachability line.
TEST(Trust, PinnedExpiredCertificateIsNoted) {
  support::TempDir dir;
  support::CertOptions expired;
  expired.validFromDays = -30;
  expired.validToDays = -2;
  auto cert = support::makeServerCert(dir.path(), "expired", expired, nullptr);
  auto o = options(kFixture, true);
  o.certFile = cert.cert;
  o.keyFile = cert.key;
  support::SwisService svc(o);
  auto view = opensslView(cert.cert);
  auto r = run(svc, "doctor", svc.host(), {"--pin", pinOf(cert.cert)});
  EXPECT_EQ(r.status, 0) << r.out;
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 5u) << r.out;
  EXPECT_EQ(out[0], "PASS SWIS reachability, TLS and authentication (read-only Query)");
  EXPECT_EQ(out[1], "  note: the server certificate expired on " + view.notAfter +
                        "; it is accepted because its public key matches the pin");
  EXPECT_TRUE(out[2].starts_with("PASS Orion version: ")) << out[2];

  // A certificate still valid gets no note.
  support::SwisService fresh(withoutAltNames());
  auto ok = run(fresh, "doctor", fresh.host(), {"--pin", pinOf(fresh.certPath())});
  EXPECT_EQ(ok.out, kAllPass);
}

// A large corporate bundle, with its comments and text dumps, is taken: only
// its certificates go to the TLS library.
TEST(Trust, LargeCABundle) {
  support::SwisService svc(withoutAltNames());
  support::TempDir dir;
  std::string bundle;
  const std::string comment = "# " + std::string(77, '-') + "\n";
  while (bundle.size() < (size_t(20) << 20)) bundle += comment;
  bundle += support::readFile(svc.certPath());
  const std::string path = dir.file("bundle.pem");
  support::writeFile(path, bundle);
  auto r = run(svc, "doctor", localhost(svc), {"--ca-file", path});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kAllPass);
}

TEST(Trust, ExtractWithCAFileOrPin) {
  auto o = withoutAltNames();
  o.fixture.clear();
  o.fixturePath = SOURCE_DIR "/tools/fixtures/swis-fixture.json";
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
  // Only a regular file is read, and only up to 32 MiB: a FIFO without a
  // writer would block, a device would never end.
  const std::string fifo = dir.file("ca.pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string oversize = dir.file("huge.pem");
  sh("truncate -s 33554433 '" + oversize + "'; echo made");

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
      {{"--ca-file", fifo}, "read CA file: " + fifo + " is not a regular file", true},
      {{"--ca-file", "/dev/zero"}, "read CA file: /dev/zero is not a regular file"},
      {{"--ca-file", oversize}, "read CA file: " + oversize + " is larger than 32 MiB", true},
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

// The system's own trust, without --ca-file or --pin: certificates signed by a
// test CA that is not in the system store are refused, and, on Windows (under
// Wine, where the TLS layer checks nothing by itself), those that are expired,
// for another host or badly signed stay refused once the test CA is in the
// machine's root store, while a sound one is accepted. A refused certificate
// is refused before any request, so the service logs nothing.
TEST(Trust, SystemStoreByDefault) {
  support::TempDir dir;
  const auto ca =
      support::makeCA(dir.path(), "ca", "tarnwick test CA " + std::to_string(::getpid()));
  auto server = [&](const std::string& stem, support::CertOptions o, bool self = false) {
    return support::makeServerCert(dir.path(), stem, o, self ? nullptr : &ca);
  };
  const std::string san = "DNS:localhost,IP:127.0.0.1";
  struct Case {
    std::string name;
    support::CertFiles cert;
    std::string refusal;  // a text of the refusal; empty: accepted once the CA is trusted
  } cases[] = {
      {"self-signed", server("self", {.subjectAltName = san}, true), "certificate"},
      {"expired",
       server("expired", {.subjectAltName = san, .validFromDays = -3, .validToDays = -1}),
       "certificate"},
      {"wrong host",
       server("other",
              {.commonName = "orion.example.com", .subjectAltName = "DNS:orion.example.com"}),
       "certificate"},
      {"bad signature", server("badsig", {.subjectAltName = san, .badSignature = true}),
       "certificate"},
      {"sound", server("sound", {.subjectAltName = san}), ""},
  };
  auto doctor = [&](const Case& c) {
    auto o = options(kFixture, true);
    o.certFile = c.cert.cert;
    o.keyFile = c.cert.key;
    support::SwisService svc(o);
    auto r = run(svc, "doctor", localhost(svc), {});
    auto log = svc.log();
    if (r.status == 0) {
      EXPECT_EQ(r.out, kAllPass);
      EXPECT_EQ(log.size(), 3u);
      for (const auto& req : log) EXPECT_TRUE(req.authOK);
      return true;
    }
    EXPECT_TRUE(r.out.starts_with(kProbeFail)) << r.out;
    EXPECT_NE(r.out.substr(0, r.out.find('\n')).find(c.refusal.empty() ? "certificate" : c.refusal),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(log.empty()) << "a request reached the service";
    return false;
  };
  // The test CA is not trusted yet: everything is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + ", CA not trusted");
    EXPECT_FALSE(doctor(c));
  }
  if (!support::windowsTarget()) return;  // the system store stays as it is here
  const char* helper = std::getenv("TARNWICK_WIN_TRUST_ROOT");
  ASSERT_NE(helper, nullptr) << "scripts/test-windows.sh sets TARNWICK_WIN_TRUST_ROOT";
  auto added = support::run("/usr/bin/env", {"wine", helper, "add", ca.cert});
  ASSERT_EQ(added.status, 0) << added.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + ", CA in the root store");
    EXPECT_EQ(doctor(c), c.refusal.empty());
  }
  auto removed = support::run("/usr/bin/env", {"wine", helper, "remove", ca.cert});
  EXPECT_EQ(removed.status, 0) << removed.err;
}

}  // namespace

namespace {

// A certificate the system store does not know, or one for another name, is
// refused again on every attempt: --retry-for does not wait its budget on it,
// the run ends at once with the refusal.
TEST(Trust, CertificateRefusalIsNotRetriedUnderABudget) {
  support::SwisService svc(withoutAltNames());
  struct Case {
    std::string name, host;
    std::vector<std::string> flags;
  } cases[] = {
      {"unknown issuer", localhost(svc), {}},
      {"host name mismatch", svc.host(), {"--ca-file", svc.certPath()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    auto flags = c.flags;
    flags.insert(flags.end(), {"--out", dir.file("estate.json"), "--retry-for", "1h"});
    const auto began = std::chrono::steady_clock::now();
    auto r = run(svc, "extract", c.host, flags);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Orion version probe: SWIS connection failed: ")) << r.err;
    EXPECT_NE(r.err.find("certificate"), std::string::npos) << r.err;
    // Well under the first pauses of an hour's budget (1 s, 2 s, 4 s ... 60 s each).
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_TRUE(svc.log().empty());
  }
}

}  // namespace
