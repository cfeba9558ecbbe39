// The SWIS test service (tools/swis_service) run from a test.
//
//   support::SwisService svc({.fixture = R"({"Orion.Engines":[{"EngineVersion":"2024.1"}]})"});
//   auto r = support::tarnwick({"doctor", "--host", svc.host()}, {.env = svc.env()});
//   EXPECT_EQ(svc.queries(), (std::vector<std::string>{"SELECT TOP 1 EngineVersion FROM
//   Orion.Engines", ...}));
//
// The service listens on 127.0.0.1 on a free port, over plain HTTP (host() is
// "http://127.0.0.1:PORT", which the program allows for loopback) or, with
// tls = true, over HTTPS with a self-signed certificate made for this instance
// (host() is "127.0.0.1:PORT": the program's default scheme; pass --insecure to
// accept the certificate, or trust certPath() with --ca-file). Credentials
// default to env(): ORION_USER "reader" and ORION_PASSWORD "Pw-0f-the-reader";
// the service answers 401 to any other.
// The destructor stops the service. A failure to start throws std::runtime_error.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace support {

struct SwisServiceOptions {
  std::string fixture;      // fixture JSON text (entity name -> list of rows), or
  std::string fixturePath;  // an existing fixture file (used when fixture is empty)
  bool tls = false;
  // The certificate's subject alternative names (openssl -addext form); empty:
  // none, so that a verifying client falls back to the common name "localhost".
  std::string subjectAltName = "DNS:localhost,IP:127.0.0.1";
  // With tls, a certificate and key to serve instead of the one made for the
  // instance (support/certificates.hpp); certPath() is then this file.
  std::string certFile, keyFile;
  std::string user = "reader";
  std::string password = "Pw-0f-the-reader";
  std::string faults;  // an initial control document (see tools/swis_service/faults.hpp)
};

// One logged request to the service, in arrival order.
struct SwisRequest {
  std::string method, path;
  std::string query;       // the SWQL text of the body
  std::string parameters;  // the "parameters" member, compact JSON ("" when absent)
  std::string body;        // the raw request body
  std::string contentType;
  bool auth = false;    // an Authorization header was sent
  bool authOK = false;  // and it matched the credentials
  std::string peer;     // the client's address and port: one per connection
  int status = 0;       // the answer's status; 0 for a closed connection
};

class SwisService {
 public:
  explicit SwisService(const SwisServiceOptions& o = {});
  ~SwisService();
  SwisService(const SwisService&) = delete;
  SwisService& operator=(const SwisService&) = delete;

  int port() const { return port_; }
  // The PEM file of the service's self-signed certificate (with tls = true).
  std::string certPath() const { return cert_; }
  // The --host value for tarnwick.
  std::string host() const;
  // ORION_USER and ORION_PASSWORD for the service's credentials.
  std::map<std::string, std::string> env() const;

  // Sends a control document; throws std::runtime_error when the service refuses it.
  //   {"next": [503, 503]}                       statuses for the next requests
  //   {"next": ["close", "html", "empty", "no_results", "huge", "ignore_rows", "delay:300"]}
  //   {"rules": [{"entity": "Orion.Nodes", "action": 500, "from_page": 2}]}
  //   {"delay_ms": 100}, {"reset": true}, {"clear_log": true}
  void control(const std::string& json);
  // Shorthand for control({"next": [actions...]}); each action is JSON text
  // (a status number, or a quoted keyword such as "\"close\"").
  void next(const std::vector<std::string>& actions);

  std::vector<SwisRequest> log() const;
  // The SWQL texts of the logged requests, in order.
  std::vector<std::string> queries() const;
  void clearLog();

 private:
  std::string request(const std::string& method, const std::string& path,
                      const std::string& body) const;

  std::string dir_;
  std::string cert_;
  int pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
  std::string user_, password_;
};

}  // namespace support
