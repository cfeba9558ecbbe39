// The SWIS client: a validated endpoint, one SWQL query per call with retries,
// and the capability probe.
#pragma once

#include <simdjson.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "json/mapping.hpp"

namespace swis {

struct Config {
  std::string Host;
  int64_t Port = 0;
  std::string User;
  std::string Password;
  bool Insecure = false;
  std::string CAFile;  // PEM certificates trusted instead of the system store, if set
  std::string Pins;    // "sha256//BASE64" public keys joined with ";"; empty: none
  std::chrono::nanoseconds Timeout{0};  // 0: 30 seconds
  std::chrono::nanoseconds Backoff{0};  // 0: 100 milliseconds
};

struct Capabilities {
  std::string Version;
  std::optional<std::vector<std::string>> Modules;
};

// Named query parameters: name to an encoded JSON value (checked and re-escaped
// when the body is built).
using Params = std::map<std::string, std::string>;

struct Transport;  // libcurl handle and settings; defined in the client sources

class Client {
 public:
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const std::string& url() const { return url_; }

  // Posts one SWQL statement (with retries) and parses the response envelope
  // into `parser`. Returns the "results" member, or nullopt when the envelope has
  // none. The value stays valid until `parser` parses again.
  base::Result<std::optional<json::Value>> QueryRaw(const base::Context& ctx,
                                                    std::string_view query, const Params* params,
                                                    simdjson::dom::parser& parser) const;

  // Posts one statement and decodes "results" into `rows`.
  template <json::Record T>
  base::Status Query(const base::Context& ctx, std::string_view query, const Params* params,
                     std::vector<T>& rows) const {
    simdjson::dom::parser parser;
    auto results = QueryRaw(ctx, query, params, parser);
    if (!results) return std::unexpected(results.error());
    return decodeRows(*results, rows);
  }

  base::Result<Capabilities> Probe(const base::Context& ctx) const;

  // Decodes a "results" value into records: a missing value is the decoder's
  // end-of-input error, null leaves `rows` empty.
  template <json::Record T>
  static base::Status decodeRows(const std::optional<json::Value>& results, std::vector<T>& rows) {
    if (!results) return base::fail("unexpected end of JSON input");
    std::optional<std::vector<T>> list;
    auto st = json::decode(*results, list);
    if (!st) return st;
    rows = list ? std::move(*list) : std::vector<T>{};
    return {};
  }

 private:
  friend base::Result<std::unique_ptr<Client>> New(const Config& cfg);
  Client() = default;

  std::string url_;
  std::string user_;
  std::string password_;
  std::chrono::nanoseconds timeout_{0};
  std::chrono::nanoseconds backoff_{0};
  bool insecure_ = false;
  std::unique_ptr<Transport> http_;
};

// Checks and normalises the host and builds the client. Sends nothing.
base::Result<std::unique_ptr<Client>> New(const Config& cfg);

}  // namespace swis
