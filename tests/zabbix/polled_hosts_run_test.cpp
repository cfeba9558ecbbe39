// The test hosts of the polled cases (scripts/zabbix-poller.sh `host add`),
// asked from this machine's side with net-snmp's snmpget: each kind answers
// the SNMP versions it is made for and no other, on its own port, with the
// values the custom-poller cases read; a v3 host wants authPriv with its own
// passphrases, which it keeps in files only root reads. Skipped unless the
// poller's frontend is named and the test runs as root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run.hpp"
#include "support/zabbix_poller.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kIfNumber = "1.3.6.1.2.1.2.1.0";

struct Kind {
  const char* name;
  support::SnmpKind snmp;
  int port;
  bool v1, v2c, v3;  // the versions it answers
};

const Kind kKinds[] = {
    {"v1 and v2c", support::SnmpKind::V1V2c, 161, true, true, false},
    {"v1 only", support::SnmpKind::V1, 161, true, false, false},
    {"v2c only, odd port", support::SnmpKind::V2c, 1161, false, true, false},
    {"v3 authPriv, odd port", support::SnmpKind::V3, 16161, false, false, true},
};

constexpr const char* kAuth = "tw-auth-5d1c9a0e";
constexpr const char* kPriv = "tw-priv-e7f2b3c4";

TEST(PolledHosts, EachKindAnswersItsVersionsOnlyOnItsPort) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  int index = 5;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    support::TestHostOptions o;
    o.snmp = k.snmp;
    o.port = k.port;
    o.interfaces = 2;
    if (k.snmp == support::SnmpKind::V3) {
      o.authPassphrase = kAuth;
      o.privPassphrase = kPriv;
    }
    const std::string name = "p" + std::to_string(index);
    support::TestHost host(name, index, k.snmp == support::SnmpKind::V3 ? "twuser" : "tw-c-91", o);
    ++index;
    const std::string sysName = "iso.3.6.1.2.1.1.5.0 = STRING: \"" + name + "\"";
    EXPECT_EQ(host.get("v1", kSysName), k.v1 ? sysName : "");
    EXPECT_EQ(host.get("v2c", kSysName), k.v2c ? sysName : "");
    if (k.v3) {
      EXPECT_EQ(host.get("v3", kSysName), sysName);
    }
    const char* version = k.v3 ? "v3" : k.v2c ? "v2c" : "v1";
    // The playpen scalar, and lo, the veth end and the two more interfaces.
    EXPECT_EQ(host.get(version, support::kPlaypenScalarOid),
              std::string("iso.") + (support::kPlaypenScalarOid + 2) +
                  " = INTEGER: " + support::kPlaypenScalarValue);
    EXPECT_EQ(host.get(version, kIfNumber), "iso.3.6.1.2.1.2.1.0 = INTEGER: 4");
  }
}

// snmpget with the v3 settings on its command line (the passphrases here are
// the test's own, wrong or right).
std::string v3Get(const std::string& address, const std::vector<std::string>& security) {
  std::vector<std::string> args{"-v3", "-t", "1", "-r", "0"};
  args.insert(args.end(), security.begin(), security.end());
  args.push_back(address + ":161");
  args.push_back(kSysName);
  support::RunResult r = support::run("/usr/bin/snmpget", args);
  return r.status == 0 ? r.out : "";
}

TEST(PolledHosts, AV3HostWantsAuthPrivWithItsPassphrasesAndKeepsThemFromOthers) {
  std::string why = support::pollerSkipReason();
  if (!why.empty()) GTEST_SKIP() << why;
  support::TestHostOptions o;
  o.snmp = support::SnmpKind::V3;
  o.authPassphrase = kAuth;
  o.privPassphrase = kPriv;
  support::TestHost host("p9", 9, "twuser", o);
  const std::string a = host.address();
  const std::vector<std::string> right{"-l", "authPriv", "-u", "twuser", "-a", "SHA",
                                       "-A", kAuth,      "-x", "AES",    "-X", kPriv};
  EXPECT_NE(v3Get(a, right).find("\"p9\""), std::string::npos);
  EXPECT_EQ(v3Get(a, {"-l", "authPriv", "-u", "twuser", "-a", "SHA", "-A", "tw-wrong-00000000",
                      "-x", "AES", "-X", kPriv}),
            "");
  EXPECT_EQ(v3Get(a, {"-l", "authPriv", "-u", "twuser", "-a", "SHA", "-A", kAuth, "-x", "AES", "-X",
                      "tw-wrong-00000000"}),
            "");
  EXPECT_EQ(v3Get(a, {"-l", "authNoPriv", "-u", "twuser", "-a", "SHA", "-A", kAuth}), "");
  EXPECT_EQ(v3Get(a, {"-l", "noAuthNoPriv", "-u", "twuser"}), "");
  EXPECT_EQ(v3Get(a, {"-l", "authPriv", "-u", "other", "-a", "SHA", "-A", kAuth, "-x", "AES", "-X",
                      kPriv}),
            "");

  // Every file of the poller's folder that holds a passphrase is root's only,
  // in a folder root's only; the logs hold none.
  const fs::path dir = support::pollerFolder();
  ASSERT_TRUE(fs::is_directory(dir / "hosts" / "p9")) << dir;
  EXPECT_EQ(fs::status(dir / "hosts" / "p9").permissions() & fs::perms::all, fs::perms::owner_all);
  int holding = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().string().find("/ui/") != std::string::npos)
      continue;
    const std::string content = support::readFile(entry.path().string());
    if (content.find(kAuth) == std::string::npos && content.find(kPriv) == std::string::npos)
      continue;
    ++holding;
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(entry.status().permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entry.path().extension(), ".conf");
  }
  // snmpd's configuration and the host side's client configuration.
  EXPECT_EQ(holding, 2);
}

}  // namespace
