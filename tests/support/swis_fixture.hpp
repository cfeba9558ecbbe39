// Shared by the tests of the SWIS client and of doctor: a small Orion for the
// test service, a client of it, and doctor run against it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/run.hpp"
#include "support/swis_service.hpp"
#include "swis/client.hpp"

namespace swistest {

inline constexpr const char* kPassword = "Zq7-unique-pa55word";

inline const char* kFixture = R"({
  "Orion.Engines": [{"EngineVersion": "2024.2.1"}],
  "Orion.Module": [{"Name": "Orion"}, {"Name": "NPM"}, {"Name": "IPAM"}],
  "Orion.Nodes": [{"NodeID": 7, "Caption": "core-sw"}, {"NodeID": 3, "Caption": "edge"}]
})";

inline support::RunOptions withEnv(std::map<std::string, std::string> env) {
  support::RunOptions o;
  o.env = std::move(env);
  return o;
}

inline support::SwisServiceOptions options(std::string fixture = kFixture, bool tls = false) {
  support::SwisServiceOptions o;
  o.fixture = std::move(fixture);
  o.tls = tls;
  o.password = kPassword;
  return o;
}

// The pauses a client took between attempts, recorded instead of waited.
struct Pauses {
  std::vector<std::chrono::nanoseconds> taken;
  swis::Sleeper sleeper() {
    return [this](const base::Context& ctx, std::chrono::nanoseconds d) {
      taken.push_back(d);
      return !ctx.cancelled();
    };
  }
};

// A client of the service with the reader's credentials; `tweak` adjusts the
// configuration first.
inline std::unique_ptr<swis::Client> client(const support::SwisService& svc,
                                            const std::function<void(swis::Config&)>& tweak = {}) {
  swis::Config cfg;
  cfg.Host = svc.host();
  cfg.User = "reader";
  cfg.Password = kPassword;
  if (tweak) tweak(cfg);
  auto c = swis::New(cfg);
  EXPECT_TRUE(c.has_value()) << c.error().text;
  return c ? std::move(*c) : nullptr;
}

// Runs doctor against the service; the password never shows in any output.
inline support::RunResult doctor(const support::SwisService& svc,
                                 std::vector<std::string> extra = {},
                                 std::map<std::string, std::string> env = {}) {
  std::vector<std::string> args{"doctor", "--host", svc.host()};
  args.insert(args.end(), extra.begin(), extra.end());
  auto e = svc.env();
  for (auto& [k, v] : env) e[k] = v;
  auto r = support::tarnwick(args, withEnv(e));
  EXPECT_EQ(r.out.find(kPassword), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(kPassword), std::string::npos) << r.err;
  return r;
}

inline const std::string kPassLines =
    "PASS SWIS reachability, TLS and authentication (read-only Query)\n"
    "PASS Orion version: 2024.2.1\n"
    "PASS modules present: Orion, NPM, IPAM\n";

inline const std::string kProbeFail = "FAIL SWIS reachability/TLS/auth: ";
inline const std::string kAuthHint =
    "; next step: check ORION_USER, ORION_PASSWORD and the SWIS read role\n";
inline const std::string kCertHint =
    "; next step: verify the Orion TLS certificate or explicitly use --insecure\n";
inline const std::string kReachHint =
    "; next step: check --host, --port and SWIS TCP reachability\n";

}  // namespace swistest
