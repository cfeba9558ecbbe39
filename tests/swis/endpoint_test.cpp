// The host rules of swis::New: every accepted form and every message.
#include <gtest/gtest.h>

#include "swis/client.hpp"

namespace {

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

void PrintTo(const HostCase& c, std::ostream* os) {
  *os << '"' << c.host << "\" port " << c.port;
}

class Endpoint : public testing::TestWithParam<HostCase> {};

TEST_P(Endpoint, NormalisesOrRefuses) {
  const auto& c = GetParam();
  swis::Config cfg;
  cfg.Host = c.host;
  cfg.Port = c.port;
  cfg.User = "u";
  cfg.Password = "p";
  auto client = swis::New(cfg);
  if (c.want.find("://") != std::string::npos) {
    ASSERT_TRUE(client.has_value()) << client.error().text;
    EXPECT_EQ((*client)->url(), c.want + kPath);
  } else {
    ASSERT_FALSE(client.has_value()) << (*client)->url();
    EXPECT_EQ(client.error().text, c.want);
    EXPECT_EQ(client.error().cause, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Endpoint,
    testing::Values(
        HostCase{"", 0, kRequired}, HostCase{"", 8443, kRequired},
        HostCase{"orion.example.com", 0, "https://orion.example.com:17774"},
        HostCase{"Orion.Example.COM", 0, "https://Orion.Example.COM:17774"},
        HostCase{"orion:8443", 0, "https://orion:8443"},
        HostCase{"orion:8443", 9443, "https://orion:9443"},
        HostCase{"orion:", 0, "https://orion:17774"},
        HostCase{"https://orion", 0, "https://orion:17774"},
        HostCase{"HTTPS://orion", 0, "https://orion:17774"},
        HostCase{"HtTpS://orion:1", 0, "https://orion:1"},
        HostCase{"10.1.2.3", 0, "https://10.1.2.3:17774"},
        HostCase{"[2001:db8::1]", 0, "https://[2001:db8::1]:17774"},
        HostCase{"[2001:db8::1]:8443", 0, "https://[2001:db8::1]:8443"},
        HostCase{"[2001:db8::1]:8443", 1, "https://[2001:db8::1]:1"},
        HostCase{"orion?", 0, "https://orion:17774"}, HostCase{"orion#", 0, "https://orion:17774"},
        // Paths, credentials, queries, fragments, other schemes, unparseable text.
        HostCase{"orion/", 0, kInvalid}, HostCase{"orion/SolarWinds", 0, kInvalid},
        HostCase{"https://orion/", 0, kInvalid}, HostCase{"user:pw@orion", 0, kInvalid},
        HostCase{"@orion", 0, kInvalid}, HostCase{"https://user@orion:8443", 0, kInvalid},
        HostCase{"orion?x=1", 0, kInvalid}, HostCase{"orion#top", 0, kInvalid},
        HostCase{"ftp://orion", 0, kInvalid}, HostCase{"://orion", 0, kInvalid},
        HostCase{"https://", 0, kInvalid}, HostCase{"https://:8443", 0, kInvalid},
        HostCase{"orion:84x3", 0, kInvalid}, HostCase{"orion:-1", 0, kInvalid},
        HostCase{"[::1", 0, kInvalid}, HostCase{"[::1]x", 0, kInvalid},
        HostCase{"orion host", 0, kInvalid}, HostCase{"orion\n", 0, kInvalid},
        HostCase{"https:orion", 0, kInvalid},
        // Plain HTTP: loopback only, without resolving names.
        HostCase{"http://localhost", 0, "http://localhost:17774"},
        HostCase{"http://localhost:8080", 0, "http://localhost:8080"},
        HostCase{"HTTP://127.0.0.1:8080", 0, "http://127.0.0.1:8080"},
        HostCase{"http://127.200.3.4", 8080, "http://127.200.3.4:8080"},
        HostCase{"http://[::1]", 0, "http://[::1]:17774"},
        HostCase{"http://[::1]:81", 0, "http://[::1]:81"},
        HostCase{"http://[::ffff:127.0.0.1]:81", 0, "http://[::ffff:127.0.0.1]:81"},
        HostCase{"http://LOCALHOST", 0, kPlain}, HostCase{"http://localhost.", 0, kPlain},
        HostCase{"http://10.0.0.1", 0, kPlain}, HostCase{"http://192.168.1.1:80", 0, kPlain},
        HostCase{"http://orion", 0, kPlain}, HostCase{"http://[::2]", 0, kPlain},
        HostCase{"http://[::ffff:10.0.0.1]", 0, kPlain}, HostCase{"http://128.0.0.1", 0, kPlain},
        HostCase{"http://127.0.0.01", 0, kPlain}, HostCase{"http://127.1", 0, kPlain}));

}  // namespace
