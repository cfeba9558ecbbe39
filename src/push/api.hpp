// A client of a Zabbix frontend's JSON-RPC API (libcurl through the SWIS
// client's transport, with its TLS trust and retry rules): the endpoint from
// the user's URL, apiinfo.version asked without the token, then every call
// with the token as the version takes it (6.0 "auth" in the body, 7.0 an
// "Authorization: Bearer" header). The token lives only in memory: it is
// never part of an error text.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/context.hpp"
#include "base/error.hpp"
#include "swis/client.hpp"

namespace push {

struct ApiConfig {
  std::string Url;                      // the frontend's base URL or .../api_jsonrpc.php
  std::string Token;                    // the API token (from ZABBIX_API_TOKEN)
  std::string CAFile;                   // PEM certificates trusted instead of the system store
  std::string Pins;                     // "sha256//BASE64" keys joined with ";"
  std::chrono::nanoseconds Timeout{0};  // one request; 0: 10 minutes (an import takes minutes)
  std::chrono::nanoseconds Backoff{0};  // 0: 100 milliseconds (three attempts)
  swis::Sleeper Sleep;                  // empty: the real clock
  swis::RetryPolicy Retry;              // --retry-for: a budget through an outage
};

// The endpoint of a URL: http(s)://host[:port][/path], the path ending in
// api_jsonrpc.php or that file added; plain HTTP only to a loopback host.
base::Result<std::string> endpointOf(std::string_view url);

// An error the API answered: its code and Zabbix's own message and data.
struct ApiError {
  int64_t code = 0;
  std::string message, data;
  // "message data", as Zabbix's frontend shows it.
  std::string text() const;
};

// The outcome of one call: the "result" member's JSON text, or what failed.
struct Answer {
  bool ok = false;
  std::string result;  // JSON text of "result"
  ApiError error;      // when the API answered an error
  base::Error fault;   // when no JSON-RPC answer came (transport, HTTP status, not JSON)
  bool isFault = false;
};

class Api {
 public:
  ~Api();
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  const std::string& url() const { return url_; }

  // apiinfo.version, without the token: "7.0.22". A URL that does not answer
  // as a Zabbix API is refused here in one line.
  base::Result<std::string> probe(const base::Context& ctx);

  // One call with the token (probe first: it decides how the token travels).
  // Transient failures (no answer, HTTP 5xx, PHP's memory or time limit named
  // in the answer) are tried again under the retry rules.
  Answer call(const base::Context& ctx, std::string_view method, std::string_view params);

  // One call without the token in a header or as "auth" (the methods that
  // refuse both, such as user.checkAuthentication).
  Answer callBare(const base::Context& ctx, std::string_view method, std::string_view params);

  // The same, with an API error or a fault as one error line: "METHOD: text".
  base::Result<std::string> result(const base::Context& ctx, std::string_view method,
                                   std::string_view params);

  // True when an answer says the token was refused.
  static bool refusedToken(const Answer& a);

 private:
  friend base::Result<std::unique_ptr<Api>> newApi(const ApiConfig& cfg);
  Api() = default;
  Answer exchange(const base::Context& ctx, bool withToken, std::string_view method,
                  std::string_view params);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string url_;
  int major_ = 0;  // of the probed version
};

// Checks the URL and the trust settings; sends nothing.
base::Result<std::unique_ptr<Api>> newApi(const ApiConfig& cfg);

}  // namespace push
