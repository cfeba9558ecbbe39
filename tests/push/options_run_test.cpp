// What push refuses before it sends anything: trust settings that cannot be
// used, a URL of no Zabbix frontend form, plain HTTP to another host, a
// missing token; one line each, and the folder checks that need no server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.hpp"

namespace {

TEST(PushOptions, RefusedBeforeAnyRequestInOneLine) {
  support::TempDir dir;
  // The --ca-file case names this file: it exists and can be read, but holds no PEM block.
  support::writeFile(dir.file("not-pem.txt"), "not a certificate\n");
  // A real draft comes first, so --in names a folder that analyze filled and the refusals below
  // come from the options.
  auto r = support::tarnwick({"analyze", "--in",
                              std::string(SOURCE_DIR) + "/samples/estate-document.json", "--out",
                              dir.file("report"), "--zabbix"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct Case {
    // Added after "push --in REPORT". The failure message prints args[1], so a case needs at least
    // two entries.
    std::vector<std::string> args;
    // The start of the expected message. An empty string matches any message, so the --ca-file and
    // --pin cases check only the status, the single line and the absent token.
    std::string starts;
  } cases[] = {
      {{"--zabbix-url", "ftp://127.0.0.1/"},
       "invalid --zabbix-url: use https://HOST[:PORT][/PATH]"},
      {{"--zabbix-url", "https://user:pw@zabbix.example.com/"}, "invalid --zabbix-url"},
      {{"--zabbix-url", "http://192.0.2.10/zabbix"},
       "plaintext HTTP is allowed only for a loopback"},
      {{"--zabbix-url", "https://127.0.0.1:1/", "--ca-file", dir.file("not-pem.txt")}, ""},
      {{"--zabbix-url", "https://127.0.0.1:1/", "--pin", "sha256//short"}, ""},
      {{"--zabbix-url", "https://127.0.0.1:1/", "--retry-for", "forever"},
       "invalid --retry-for forever"},
      {{"--zabbix-url", "https://127.0.0.1:1/", "--dry-run", "--verify"},
       "--dry-run and --verify: choose one"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"push", "--in", dir.file("report")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    support::RunOptions o;
    // Set in each case, so that a missing token cannot be the reason for the refusal.
    o.env["ZABBIX_API_TOKEN"] = "0123456789abcdef";
    auto r = support::tarnwick(args, o);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    // The first line feed must be the last character: a second line or a missing line end both
    // fail.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(r.err.starts_with(c.starts)) << r.err;
    EXPECT_EQ(r.err.find("0123456789abcdef"), std::string::npos);
  }
}

TEST(PushOptions, TheTokenIsNoFlag) {
  auto r = support::tarnwick({"push", "--zabbix-url", "http://127.0.0.1:1/", "--token", "x"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("--token"), std::string::npos) << r.err;
}

}  // namespace
