// The host rules of swis::New: every accepted form and every message.
#include <gtest/gtest.h>

#include "swis/client.hpp"

namespace {

// Runs a table of host and port pairs through swis::New and compares either the URL of the client
// or the exact error text. Each row goes through checkHost, and the form of its expected string
// decides whether the host should be accepted or refused. No query is made: the rows exercise only
// the construction of a client and its url().
constexpr const char* kPath = "/SolarWinds/InformationService/v3/Json/Query";
constexpr const char* kRequired = "Orion host is required";
constexpr const char* kInvalid = "invalid Orion host: use a hostname without path or credentials";
constexpr const char* kPlain =
    "plaintext HTTP is allowed only for a loopback mock; use HTTPS for Orion";

struct HostCase {
  std::string host;
  int64_t port;
  std::string want;  // the URL without the path, or the error text
};

// What New makes of one host and port.
void checkHost(const HostCase& c) {
  swis::Config cfg;
  cfg.Host = c.host;
  cfg.Port = c.port;
  cfg.User = "u";
  cfg.Password = "p";
  auto client = swis::New(cfg);
  // A wanted URL is told from a wanted message by "://", so no error text in the table may contain
  // it.
  if (c.want.find("://") != std::string::npos) {
    ASSERT_TRUE(client.has_value()) << client.error().text;
    EXPECT_EQ((*client)->url(), c.want + kPath);
  } else {
    // The streamed url() is evaluated only when the assertion fails, which is when the client
    // exists to be dereferenced.
    ASSERT_FALSE(client.has_value()) << (*client)->url();
    EXPECT_EQ(client.error().text, c.want);
    EXPECT_EQ(client.error().cause, nullptr);
  }
}

TEST(Endpoint, NormalisesOrRefuses) {
  const HostCase cases[] = {
      {"", 0, kRequired},
      {"", 8443, kRequired},
      {"orion.example.com", 0, "https://orion.example.com:17774"},
      {"Orion.Example.COM", 0, "https://Orion.Example.COM:17774"},
      {"orion:8443", 0, "https://orion:8443"},
      {"orion:8443", 9443, "https://orion:9443"},
      {"orion:", 0, "https://orion:17774"},
      {"https://orion", 0, "https://orion:17774"},
      {"HTTPS://orion", 0, "https://orion:17774"},
      {"HtTpS://orion:1", 0, "https://orion:1"},
      {"10.1.2.3", 0, "https://10.1.2.3:17774"},
      {"[2001:db8::1]", 0, "https://[2001:db8::1]:17774"},
      {"[2001:db8::1]:8443", 0, "https://[2001:db8::1]:8443"},
      {"[2001:db8::1]:8443", 1, "https://[2001:db8::1]:1"},
      {"orion?", 0, "https://orion:17774"},
      {"orion#", 0, "https://orion:17774"},
      // Paths, credentials, queries, fragments, other schemes, unparseable text.
      {"orion/", 0, kInvalid},
      {"orion/SolarWinds", 0, kInvalid},
      {"https://orion/", 0, kInvalid},
      {"user:pw@orion", 0, kInvalid},
      {"@orion", 0, kInvalid},
      {"https://user@orion:8443", 0, kInvalid},
      {"orion?x=1", 0, kInvalid},
      {"orion#top", 0, kInvalid},
      {"ftp://orion", 0, kInvalid},
      {"://orion", 0, kInvalid},
      {"https://", 0, kInvalid},
      {"https://:8443", 0, kInvalid},
      {"orion:84x3", 0, kInvalid},
      {"orion:-1", 0, kInvalid},
      {"[::1", 0, kInvalid},
      {"[::1]x", 0, kInvalid},
      {"orion host", 0, kInvalid},
      {"orion\n", 0, kInvalid},
      {"https:orion", 0, kInvalid},
      // Plain HTTP: loopback only, without resolving names.
      {"http://localhost", 0, "http://localhost:17774"},
      {"http://localhost:8080", 0, "http://localhost:8080"},
      {"HTTP://127.0.0.1:8080", 0, "http://127.0.0.1:8080"},
      {"http://127.200.3.4", 8080, "http://127.200.3.4:8080"},
      {"http://[::1]", 0, "http://[::1]:17774"},
      {"http://[::1]:81", 0, "http://[::1]:81"},
      {"http://[::ffff:127.0.0.1]:81", 0, "http://[::ffff:127.0.0.1]:81"},
      {"http://LOCALHOST", 0, kPlain},
      {"http://localhost.", 0, kPlain},
      {"http://10.0.0.1", 0, kPlain},
      {"http://192.168.1.1:80", 0, kPlain},
      {"http://orion", 0, kPlain},
      {"http://[::2]", 0, kPlain},
      {"http://[::ffff:10.0.0.1]", 0, kPlain},
      {"http://128.0.0.1", 0, kPlain},
      {"http://127.0.0.01", 0, kPlain},
      {"http://127.1", 0, kPlain}};
  for (const auto& c : cases) {
    // Failures are reported at lines inside checkHost, the same for every row, so the trace names
    // the input. An ASSERT there returns from checkHost alone, and the later rows still run.
    SCOPED_TRACE("\"" + c.host + "\" port " + std::to_string(c.port));
    checkHost(c);
  }
}

}  // namespace
