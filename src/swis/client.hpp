// The SWIS client: a validated endpoint, one SWQL query per call with retries,
// and the capability probe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/function_ref.hpp"
#include "json/mapping.hpp"

namespace swis {

// Waits `d` between two attempts of a query, or less when `ctx` is cancelled;
// false when cancelled.
using Sleeper = std::function<bool(const base::Context& ctx, std::chrono::nanoseconds d)>;

// A wait between two attempts under a retry budget: why, how long the pause
// is, and how much of the budget the outage has used before it.
struct WaitNotice {
  std::string reason;  // "SWIS unreachable (connection refused)", "SWIS unavailable (HTTP 503)"
  std::chrono::nanoseconds pause{0};
  std::chrono::nanoseconds waited{0};
  std::chrono::nanoseconds budget{0};
};

// How a query tries again after a transport error or a status of 500 and above.
// Without a budget: three attempts, pauses of Backoff and twice Backoff. With
// one: also after 429, pauses of 1 s, 2 s, 4 s ... (at most 60 s) with full
// jitter, or the answer's Retry-After (at most 5 minutes) when that is longer,
// for as long as an outage lasts up to Budget, counted from its first failure.
struct RetryPolicy {
  std::chrono::nanoseconds Budget{0};
  std::function<uint64_t()> Random;  // jitter draws; empty: the system's random source
  std::function<void(const WaitNotice&)> Waiting;  // told before every pause under a budget
};

// Answers a statement from responses recorded earlier instead of the server:
// true with the recorded body in `body`, false to ask the server.
using ResponseSource = std::function<bool(std::string_view statement, std::string& body)>;

// Told of every response body from the server that decoded, with its
// statement; it may take the body, leaving another buffer (empty) in its place
// for the next response. An error ends the query with it.
using Recorder = std::function<base::Status(std::string_view statement, std::string& body)>;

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
  Sleeper Sleep;                        // empty: base::sleepFor, the real clock
  RetryPolicy Retry;
  ResponseSource Replay;  // empty: every statement goes to the server
  Recorder Record;        // empty: responses are not kept
  // The connections the pages of an entity may travel on at once (1 to
  // kMostConnections): the client's own and Connections - 1 more, each its
  // own libcurl handle, connection and TLS session.
  int Connections = 1;
};

inline constexpr int kMostConnections = 8;

struct Capabilities {
  std::string Version;
  std::optional<std::vector<std::string>> Modules;
};

// Named query parameters: name to an encoded JSON value (checked and re-escaped
// when the body is built).
using Params = std::map<std::string, std::string>;

struct Transport;  // libcurl handle and settings; defined in the client sources

// One attempt at a statement sent ahead of its turn; defined in the client sources.
struct Attempt;
struct AttemptDelete {
  void operator()(Attempt* a) const;
};
using AttemptPtr = std::unique_ptr<Attempt, AttemptDelete>;
AttemptPtr newAttempt();

// The body of an attempt answered with a status below 300, with
// json::kPadding bytes free after its end; nothing for any other outcome.
std::optional<std::string_view> answerOf(Attempt& a);

// What a query does with the "results" member of the response envelope.
struct Results {
  // Called (when given) before each "results" member: a later one replaces what
  // an earlier gave.
  base::FunctionRef<void()> reset;
  // Decodes the value of "results".
  base::FunctionRef<base::Status(json::Reader& r, json::Value& v)> decode;
};

class Client {
 public:
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const std::string& url() const { return url_; }
  // The user name the client signs in with (Config::User).
  const std::string& user() const { return user_; }
  // The host name (without brackets) and the port of url().
  const std::string& host() const { return host_; }
  int64_t port() const { return port_; }

  // Posts one SWQL statement (with retries) and decodes the response envelope,
  // handing "results" to `results`. Without `results` the envelope is only
  // checked; with it, an envelope lacking "results" fails with the decoder's
  // end-of-input error.
  //
  // With `ahead`, the first attempt is the one SendAhead made of the same
  // statement (no answer is replayed then); a failed one is tried again as
  // any other, and the body's buffer goes back to `ahead` for its next use.
  base::Status QueryResults(const base::Context& ctx, std::string_view query, const Params* params,
                            const Results* results, Attempt* ahead = nullptr) const;

  // Makes one attempt at `query` (no parameters) into `ahead`, without trying
  // again, decoding or recording it, so that a page can travel while the one
  // before it is decoded. It uses connection `connection` (0: the client's
  // own, below connections()) and `ahead` alone; another thread may meanwhile
  // be in QueryResults with another attempt that came back (answerOf), which
  // then only decodes, and other threads may send on the other connections.
  // A failed attempt is tried again by QueryResults on the connection it was
  // made on. Nothing else may use the client meanwhile.
  void SendAhead(const base::Context& ctx, std::string_view query, Attempt& ahead,
                 size_t connection = 0) const;

  // The connections of Config::Connections.
  size_t connections() const { return 1 + more_.size(); }

  // Posts one statement and decodes "results" into `rows`; null leaves it empty.
  template <json::Record T>
  base::Status Query(const base::Context& ctx, std::string_view query, const Params* params,
                     std::vector<T>& rows) const {
    auto reset = [&rows] { rows.clear(); };
    auto decode = [&rows](json::Reader& r, json::Value& v) -> base::Status {
      std::optional<std::vector<T>> list;
      if (auto st = json::decode(r, v, list); !st) return st;
      rows = list ? std::move(*list) : std::vector<T>{};
      return {};
    };
    const Results results{reset, decode};
    return QueryResults(ctx, query, params, &results);
  }

  base::Result<Capabilities> Probe(const base::Context& ctx) const;

 private:
  friend base::Result<std::unique_ptr<Client>> New(const Config& cfg);
  Client() = default;

  std::string url_;
  std::string host_;
  int64_t port_ = 0;
  std::string user_;
  std::string password_;
  std::chrono::nanoseconds timeout_{0};
  std::chrono::nanoseconds backoff_{0};
  Sleeper sleep_;
  RetryPolicy retry_;
  std::function<uint64_t()> random_;
  ResponseSource replay_;
  Recorder record_;
  bool insecure_ = false;
  std::unique_ptr<Transport> http_;
  std::vector<std::unique_ptr<Transport>> more_;  // the connections after the first
  std::unique_ptr<json::Parser> parser_;          // reused by every response
};

// Checks and normalises the host and builds the client. Sends nothing.
base::Result<std::unique_ptr<Client>> New(const Config& cfg);

}  // namespace swis
