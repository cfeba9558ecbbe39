// Pieces of the SWIS client shared between its source files.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/context.hpp"
#include "base/error.hpp"
#include "swis/client.hpp"

namespace swis {

inline constexpr std::string_view kQueryPath = "/SolarWinds/InformationService/v3/Json/Query";
inline constexpr int64_t kDefaultPort = 17774;
inline constexpr std::chrono::nanoseconds kDefaultTimeout = std::chrono::seconds(30);
inline constexpr std::chrono::nanoseconds kDefaultBackoff = std::chrono::milliseconds(100);
inline constexpr size_t kBodyLimit = size_t(64) << 20;  // 64 MiB
// The most read of the body of a refusal (400 to 499): its reason.
inline constexpr size_t kFaultLimit = size_t(64) << 10;  // 64 KiB

// Where a run's queries go: the endpoint URL for a host text and port, and the
// host name (without brackets) and port number in it.
struct Endpoint {
  std::string url;
  std::string host;
  int64_t port = 0;
};

// The endpoint for a host text and port, or one of the three host messages.
base::Result<Endpoint> endpoint(std::string_view host, int64_t port);

// True when `host` (without brackets) is "localhost" or a loopback IP literal.
bool isLoopback(std::string_view host);

// The compact request body: {"query":...,"parameters":{...}}; fails only for a
// parameter value that is not JSON.
base::Result<std::string> encodeBody(std::string_view query, const Params* params);

// One HTTP exchange's outcome: the status and the body read (for statuses
// below 300, up to kBodyLimit bytes; for 400 to 499, up to kFaultLimit).
struct Response {
  long status = 0;
  std::string body;
  std::optional<std::chrono::seconds> retryAfter;  // a Retry-After of the answer, from now
};

struct TransportSettings {
  std::string url;
  std::string user;
  std::string password;
  bool insecure = false;
  std::chrono::nanoseconds timeout{0};
  std::string caPEM;  // certificates trusted instead of the system store; empty: the system store
  std::string pins;   // "sha256//BASE64" keys joined with ";"; empty: none
};

// The one libcurl handle of a client, reused by every query of a run so that
// the connection and its TLS session are kept. Created on first use; owned, so
// never copied.
struct Transport {
  TransportSettings settings;
  CURL* handle = nullptr;
  curl_slist* headers = nullptr;
  std::string buffer;  // response bodies are read into it; handed back after decoding

  Transport() = default;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;
  ~Transport();
};

// Creates the reusable connection state; no network traffic.
std::unique_ptr<Transport> newTransport(const TransportSettings& s);

// Posts `body` once, reading the answer into `buffer` (cleared first; moved
// into the response's body). The error is the transport's own text when no response came
// back, or the request builder's error when the request could not be prepared
// (then `built` is false). A key that does not match the pin is of the kind
// base::Error::kPinMismatch: another attempt would not mend it.
struct SendError {
  base::Error error;
  bool built = true;
  std::string reason;  // a short reason for a progress line ("connection refused")
};
std::expected<Response, SendError> send(Transport& t, const base::Context& ctx,
                                        const std::string& body, std::string& buffer);

// One attempt at a statement made ahead of its turn (Client::SendAhead): its
// outcome, how long it took, and the buffer its answers are read into, kept
// from one use to the next.
struct Attempt {
  std::string query;
  Transport* via = nullptr;  // the connection it was made on; retries go there too
  std::optional<std::expected<Response, SendError>> sent;
  std::exception_ptr thrown;  // raised again where the attempt is taken up
  std::chrono::steady_clock::duration took{0};
  std::string buffer;
};

// The trust settings of a Config, checked before anything is sent: the CA file's
// content (it must hold a PEM certificate) and the pins (each "sha256//" and the
// Base64 form of 32 bytes). The errors name the file or the pin and are of
// kind kTrustSetting.
struct Trust {
  std::string caPEM;
  std::string pins;
};
base::Result<Trust> loadTrust(const Config& cfg);

// The largest CA file read, and the most certificate text that libcurl takes
// (its limit for any one option).
inline constexpr size_t kCAFileLimit = size_t(32) << 20;
inline constexpr size_t kTrustedPEMLimit = 8000000;

// The certificate blocks of a PEM text, each with its BEGIN and END lines and a
// line feed; everything else (comments, keys, text dumps) left out.
std::string certificateBlocks(std::string_view pem);

// The server certificate of `url` in PEM form, from a TLS handshake that checks
// nothing; no byte of HTTP is sent. This is the one platform-specific piece of
// reading a certificate.
base::Result<std::string> peerCertificatePEM(const base::Context& ctx, const std::string& url,
                                             std::chrono::nanoseconds timeout);

// Decodes the response envelope, the first JSON value of `body`, handing its
// "results" member to `results` (when given).
base::Status decodeEnvelope(std::string& body, json::Parser& parser, const Results* results);

}  // namespace swis
