// push through a front of the test's own before the real Zabbix: HTTPS with a
// certificate of a test CA (trusted by --ca-file or pinned by --pin, refused
// otherwise), and answers that fail for a while (HTTP 503, PHP's memory
// limit) before the request reaches the server, tried again with the
// extract's backoff or through --retry-for.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "push_fixture.hpp"
#include "support/certificates.hpp"
#include "support/run.hpp"
#include "support/zabbix_api.hpp"
#include "zabbix/server_case.hpp"

namespace {

using push_test::messageLines;

// An HTTPS front that hands every request on to the Zabbix at `url` and gives
// its answer back, except the first `failures` configuration.import
// requests, answered as an overloaded server would.
class Front {
 public:
  Front(const support::CertFiles& cert, const std::string& url)
      : server_(cert.cert.c_str(), cert.key.c_str()) {
    // http://127.0.0.1:PORT/api_jsonrpc.php
    const std::string rest = url.substr(std::string("http://").size());
    const std::string hostPort = rest.substr(0, rest.find('/'));
    host_ = hostPort.substr(0, hostPort.find(':'));
    port_ = std::stoi(hostPort.substr(hostPort.find(':') + 1));
    path_ = rest.substr(rest.find('/'));
    server_.Post("/api_jsonrpc.php", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.body.find("\"configuration.import\"") != std::string::npos && failures_ > 0) {
        const int n = failures_--;
        if (n % 2 == 0) {
          res.status = 503;
          res.set_content("busy", "text/plain");
        } else {
          res.status = 200;
          res.set_content(
              "<br />\n<b>Fatal error</b>:  Allowed memory size of 134217728 bytes exhausted "
              "(tried to allocate 20480 bytes)",
              "text/html");
        }
        return;
      }
      httplib::Client to(host_, port_);
      to.set_read_timeout(900, 0);
      httplib::Headers h;
      if (req.has_header("Authorization"))
        h.emplace("Authorization", req.get_header_value("Authorization"));
      auto r = to.Post(path_, h, req.body, "application/json-rpc");
      if (!r) {
        res.status = 502;
        return;
      }
      res.status = r->status;
      res.set_content(r->body, "application/json");
    });
    port = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Front() {
    server_.stop();
    thread_.join();
  }
  void failFirst(int n) { failures_ = n; }
  int port = 0;

 private:
  httplib::SSLServer server_;
  std::string host_, path_;
  int port_ = 0;
  std::atomic<int> failures_{0};
  std::thread thread_;
};

class PushFront : public ZabbixServerCase {};

TEST_P(PushFront, TrustedByCAFileOrPinRefusedOtherwiseAndTransientFailuresTriedAgain) {
  support::TempDir dir;
  auto ca = support::makeCA(dir.path(), "ca", "tarnwick push test CA");
  support::CertOptions co;
  co.subjectAltName = "IP:127.0.0.1";
  auto cert = support::makeServerCert(dir.path(), "front", co, &ca);
  auto pin =
      support::run("/bin/sh", {"-c", "openssl x509 -in '" + cert.cert +
                                         "' -pubkey -noout | openssl pkey -pubin -outform der "
                                         "| openssl dgst -sha256 -binary | base64"});
  ASSERT_EQ(pin.status, 0) << pin.err;
  const std::string pinText = "sha256//" + pin.out.substr(0, pin.out.find('\n'));
  const std::string report = push_test::draft(
      dir, "sample", support::readFile(std::string(SOURCE_DIR) + "/samples/estate-document.json"),
      GetParam());
  support::ZabbixApi api(server_);
  support::RunOptions o;
  o.env["ZABBIX_API_TOKEN"] = push_test::apiToken(api);
  Front front(cert, server_.url);
  ASSERT_GT(front.port, 0);
  const std::string url = "https://127.0.0.1:" + std::to_string(front.port) + "/";
  auto push = [&](std::vector<std::string> more) {
    std::vector<std::string> args{"push", "--zabbix-url", url, "--in", report};
    args.insert(args.end(), more.begin(), more.end());
    return support::tarnwick(args, o);
  };
  const long hosts = api.count("host.get");
  // Not trusted: the system store does not know the test CA.
  auto refused = push({});
  EXPECT_EQ(refused.status, 1);
  ASSERT_EQ(messageLines(refused.err).size(), 1u) << refused.err;
  EXPECT_NE(refused.err.find("certificate"), std::string::npos) << refused.err;
  auto wrongPin = push({"--pin", "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="});
  EXPECT_EQ(wrongPin.status, 1);
  EXPECT_NE(wrongPin.err.find("does not match the pinned key"), std::string::npos) << wrongPin.err;
  EXPECT_EQ(api.count("host.get"), hosts);

  // Two failed attempts: the three attempts of the default pass.
  front.failFirst(2);
  auto twice = push({"--ca-file", ca.cert});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(api.count("host.get"), hosts + 12);

  // Three: the default gives up, naming the answer; --retry-for waits them out.
  support::resetZabbix(server_);
  support::ZabbixApi fresh(server_);
  o.env["ZABBIX_API_TOKEN"] = push_test::apiToken(fresh);
  front.failFirst(3);
  auto gaveUp = push({"--pin", pinText});
  EXPECT_EQ(gaveUp.status, 1);
  auto lines = messageLines(gaveUp.err);
  ASSERT_EQ(lines.size(), 1u) << gaveUp.err;
  EXPECT_NE(lines[0].find("PHP's memory or time limit"), std::string::npos) << lines[0];
  front.failFirst(4);
  auto waited = push({"--pin", pinText, "--retry-for", "60s"});
  EXPECT_EQ(waited.status, 0) << waited.err;
  EXPECT_NE(waited.err.find("Zabbix unavailable (HTTP 503): next try in"), std::string::npos)
      << waited.err;
  EXPECT_EQ(fresh.count("host.get"), hosts + 12);
}

INSTANTIATE_TEST_SUITE_P(Servers, PushFront, ::testing::Values("7.0", "6.0"), zabbixCaseName);

}  // namespace
