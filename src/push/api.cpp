// The Zabbix API client: endpoint rules, the version probe, calls with their
// retries, and the JSON-RPC envelope.
#include "push/api.hpp"

#include <simdjson.h>

#include "json/writer.hpp"
#include "swis/internal.hpp"
#include "swis/retry.hpp"

namespace push {
namespace {

constexpr std::chrono::nanoseconds kDefaultTimeout = std::chrono::minutes(10);
constexpr std::chrono::nanoseconds kDefaultBackoff = std::chrono::milliseconds(100);
constexpr std::string_view kEndpointFile = "api_jsonrpc.php";

bool lowerEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// What an answer of PHP says when a request ran out of memory or time: such
// a request may pass when tried again (a lighter moment of the server).
bool phpLimit(std::string_view text) {
  return text.find("Allowed memory size") != std::string_view::npos ||
         text.find("Maximum execution time") != std::string_view::npos;
}

}  // namespace

base::Result<std::string> endpointOf(std::string_view url) {
  // The refusals below name the wanted form without quoting the URL, which may hold a password.
  const std::string bad =
      "invalid --zabbix-url: use https://HOST[:PORT][/PATH] of the Zabbix frontend";
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return base::fail(bad);
  }
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) return base::fail(bad);
  std::string_view scheme = url.substr(0, sep);
  bool https = lowerEquals(scheme, "https");
  if (!https && !lowerEquals(scheme, "http")) return base::fail(bad);
  std::string_view rest = url.substr(sep + 3);
  // A query or fragment ends the authority as a slash does. With h?x=1 after the scheme, the
  // authority is "h" and the path "?x=1", which the check for ? and # below then refuses instead
  // of taking it for part of the host.
  size_t slash = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
  // An empty authority must be refused before host.front() is read. User info is refused too: the
  // endpoint is quoted in error texts, where a password would show.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return base::fail(bad);
  if (path.find_first_of("?#") != std::string_view::npos) return base::fail(bad);
  std::string_view host = authority;
  // An IPv6 address has colons of its own, so its port is looked for only after the bracket:
  // [::1]:8443 gives the host ::1 and the rest :8443. Brackets and port come off because
  // isLoopback() is asked about the bare host.
  if (host.front() == '[') {
    size_t close = host.find(']');
    if (close == std::string_view::npos) return base::fail(bad);
    std::string_view after = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!after.empty() && after.front() != ':') return base::fail(bad);
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  if (host.empty()) return base::fail(bad);
  if (!https && !swis::isLoopback(host)) {
    return base::fail(
        "plaintext HTTP is allowed only for a loopback test server; use HTTPS for Zabbix");
  }
  std::string out(url.substr(0, sep + 3 + authority.size()));
  std::string p(path);
  // The file name counts only as a whole path segment: /zabbix/api_jsonrpc.php is kept, while
  // /old-api_jsonrpc.php is taken for a folder and gets the file added.
  if (p.size() >= kEndpointFile.size() &&
      std::string_view(p).substr(p.size() - kEndpointFile.size()) == kEndpointFile &&
      (p.size() == kEndpointFile.size() || p[p.size() - kEndpointFile.size() - 1] == '/')) {
    return out + p;
  }
  while (!p.empty() && p.back() == '/') p.pop_back();
  return out + p + "/" + std::string(kEndpointFile);
}

std::string ApiError::text() const {
  if (data.empty()) return message;
  if (message.empty()) return data;
  return message + " " + data;
}

// State shared by all calls of one Api. The parser, the request number and the transports' buffers
// are reused without a lock, so calls on one object must not overlap.
struct Api::Impl {
  swis::TransportSettings settings;
  std::unique_ptr<swis::Transport> bare;     // apiinfo.version: no token
  std::unique_ptr<swis::Transport> signed_;  // every other call
  std::string token;
  std::chrono::nanoseconds backoff{0};
  swis::Sleeper sleep;
  swis::RetryPolicy retry;
  std::function<uint64_t()> random;
  simdjson::dom::parser parser;
  int64_t id = 0;
};

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
Api::~Api() = default;

base::Result<std::unique_ptr<Api>> newApi(const ApiConfig& cfg) {
  auto url = endpointOf(cfg.Url);
  if (!url) return std::unexpected(url.error());
  swis::Config trustCfg;
  trustCfg.CAFile = cfg.CAFile;
  trustCfg.Pins = cfg.Pins;
  auto trust = swis::loadTrust(trustCfg);
  if (!trust) return std::unexpected(trust.error());
  std::unique_ptr<Api> api(new Api());
  api->url_ = *url;
  auto impl = std::make_unique<Api::Impl>();
  impl->settings.url = *url;
  impl->settings.timeout = cfg.Timeout.count() == 0 ? kDefaultTimeout : cfg.Timeout;
  impl->settings.caPEM = std::move(trust->caPEM);
  impl->settings.pins = std::move(trust->pins);
  impl->settings.contentType = "application/json-rpc";
  impl->bare = swis::newTransport(impl->settings);
  impl->token = cfg.Token;
  impl->backoff = cfg.Backoff.count() == 0 ? kDefaultBackoff : cfg.Backoff;
  impl->sleep = cfg.Sleep ? cfg.Sleep : swis::Sleeper(base::sleepFor);
  impl->retry = cfg.Retry;
  // Set after the caller's policy is copied, so it replaces any name given there.
  impl->retry.Service = "Zabbix";
  impl->random = cfg.Retry.Random ? cfg.Retry.Random : swis::systemRandom();
  api->impl_ = std::move(impl);
  return api;
}

// Builds the request once, then sends that same body until an answer settles it or the retry rules
// grant no further pause. Each attempt starts from a new Answer and either returns it or fills
// `failure` for the decision at the end of the loop. `params` goes into the body as it is, so it
// must be valid JSON.
Answer Api::exchange(const base::Context& ctx, bool withToken, std::string_view method,
                     std::string_view params) {
  Impl& m = *impl_;
  std::string body = "{\"jsonrpc\":\"2.0\",\"method\":";
  json::appendString(body, method);
  body += ",\"params\":";
  body += params.empty() ? std::string_view("{}") : params;
  if (withToken && major_ < 7) {
    body += ",\"auth\":";
    json::appendString(body, m.token);
  }
  body += ",\"id\":";
  json::appendInt(body, ++m.id);
  body += "}";
  swis::Transport* via = m.bare.get();
  if (withToken) {
    // Made at the first call with a token and then kept, so the header is settled by the major_ of
    // that moment. probe() has to come first: until then major_ is 0, which counts as older than
    // 7.
    if (!m.signed_) {
      swis::TransportSettings s = m.settings;
      if (major_ >= 7) s.headers.push_back("Authorization: Bearer " + m.token);
      m.signed_ = swis::newTransport(s);
    }
    via = m.signed_.get();
  }
  swis::Retries retries(m.retry, m.backoff, m.random);
  const std::string where = std::string(method);
  for (;;) {
    auto began = std::chrono::steady_clock::now();
    auto sent = swis::send(*via, ctx, body, via->buffer);
    // The body holds the token in 6.0: nothing of it may reach an error text.
    swis::AttemptFailure failure;
    Answer a;
    a.isFault = true;
    if (!sent) {
      a.fault = base::wrap("Zabbix API " + where, sent.error().error);
      if (!sent.error().built || sent.error().error.code == base::Error::kPinMismatch ||
          sent.error().error.code == base::Error::kCertificate ||
          sent.error().error.code == base::Error::kCancelled)
        return a;
      failure.transport = true;
      failure.reason = sent.error().reason;
    } else if (sent->status == 401 || sent->status == 403) {
      a.fault = base::Error{base::Error::kAuthentication,
                            "Zabbix refused the API token (HTTP " + std::to_string(sent->status) +
                                "): check ZABBIX_API_TOKEN",
                            nullptr};
      return a;
    } else if ((sent->status >= 300 && sent->status < 500) || sent->status == 501 ||
               sent->status == 505) {
      // 501 and 505 must be caught here, ahead of the branch for 500 and up, which would hand them
      // to the retry rules. A 302 or a 404 ends the call too.
      a.fault = base::Error::failed(url_ + " answered HTTP " + std::to_string(sent->status) +
                                    ": not a Zabbix API (give the frontend's URL)");
      return a;
    } else if (sent->status >= 500) {
      a.fault =
          base::Error::failed("Zabbix API " + where + ": HTTP " + std::to_string(sent->status));
      failure.status = sent->status;
      failure.retryAfter = sent->retryAfter;
    } else {
      std::string text = std::move(sent->body);
      simdjson::dom::element doc;
      simdjson::dom::object obj;
      bool decoded = !m.parser.parse(text).get(doc) && !doc.get(obj);
      // The string goes back to the transport's buffer, where the PHP check below reads it. `doc`
      // stays valid after the move, because the simdjson DOM keeps its strings and numbers in the
      // parser.
      via->buffer = std::move(text);
      if (!decoded || obj["jsonrpc"].error()) {
        if (phpLimit(via->buffer)) {
          a.fault = base::Error::failed("Zabbix API " + where +
                                        ": PHP's memory or time limit was reached");
          failure.transport = true;
          failure.reason = "PHP's memory or time limit";
        } else {
          a.fault = base::Error::failed(url_ +
                                        " did not answer as a Zabbix API (no JSON-RPC "
                                        "answer): give the frontend's URL");
          return a;
        }
      } else if (simdjson::dom::element r; !obj["result"].get(r)) {
        a.isFault = false;
        a.ok = true;
        // Written out as text because `r` lies in the parser and ends with the next parse. A
        // result of null also counts as success.
        a.result = simdjson::minify(r);
        return a;
      } else if (simdjson::dom::object e; !obj["error"].get(e)) {
        a.isFault = false;
        int64_t code = 0;
        std::string_view msg, data;
        // A member that is absent or of another type becomes 0 or empty text, so an odd error
        // object is still reported as an API error.
        if (e["code"].get(code)) code = 0;
        if (e["message"].get(msg)) msg = {};
        if (e["data"].get(data)) data = {};
        a.error = ApiError{code, std::string(msg), std::string(data)};
        if (!phpLimit(data)) return a;
        // PHP's limit can also come inside a proper JSON-RPC error. It is turned back into a fault
        // so that it can be retried; when the retries run out, the caller gets that fault with
        // a.error still filled.
        a.isFault = true;
        a.fault = base::Error::failed("Zabbix API " + where + ": " + a.error.text());
        failure.transport = true;
        failure.reason = "PHP's memory or time limit";
      } else {
        a.fault = base::Error::failed(url_ +
                                      " did not answer as a Zabbix API (no result): give "
                                      "the frontend's URL");
        return a;
      }
    }
    // The time covers this attempt alone, as `began` is set anew in each round. With no pause
    // granted, the last attempt's fault is the answer.
    auto pause = retries.after(failure, std::chrono::steady_clock::now() - began);
    if (!pause) return a;
    if (!m.sleep(ctx, *pause)) {
      a.fault = base::Error::cancelled();
      return a;
    }
  }
}

base::Result<std::string> Api::probe(const base::Context& ctx) {
  Answer a = exchange(ctx, false, "apiinfo.version", "{}");
  if (a.isFault) {
    // exchange() words a 401 or 403 as a refused token, but none was sent here, so the text is
    // replaced.
    if (a.fault.is(base::Error::kAuthentication))
      return base::fail(url_ + " asks for HTTP authentication: not a Zabbix API it can use");
    return std::unexpected(a.fault);
  }
  simdjson::dom::element v;
  std::string_view version;
  // a.result is JSON text, so the version still has its quotes and is parsed once more to get at
  // the string. The digit arithmetic below relies on the first character being 1 to 9.
  if (!a.ok || impl_->parser.parse(a.result).get(v) || v.get(version) || version.empty() ||
      version[0] < '1' || version[0] > '9') {
    return base::fail(url_ + " did not answer apiinfo.version as a Zabbix API does");
  }
  // Takes one or two digits: 7.0.22 gives 7, and 10.2 gives 1 and then 1 * 10 + 0 = 10. A probe
  // that fails the checks above leaves the earlier value.
  major_ = version[0] - '0';
  if (version.size() > 1 && version[1] >= '0' && version[1] <= '9')
    major_ = major_ * 10 + (version[1] - '0');
  return std::string(version);
}

bool Api::refusedToken(const Answer& a) {
  // A fault carries its kind in its code, while an API error is known only by its wording. "Not
  // authori" is cut short to match both spellings, authorised and authorized. A successful answer
  // has empty error data and gives false.
  if (a.isFault) return a.fault.is(base::Error::kAuthentication);
  const std::string& d = a.error.data;
  return d.find("Not authori") != std::string::npos ||
         d.find("Session terminated") != std::string::npos ||
         d.find("API token expired") != std::string::npos;
}

Answer Api::call(const base::Context& ctx, std::string_view method, std::string_view params) {
  return exchange(ctx, true, method, params);
}

Answer Api::callBare(const base::Context& ctx, std::string_view method, std::string_view params) {
  return exchange(ctx, false, method, params);
}

base::Result<std::string> Api::result(const base::Context& ctx, std::string_view method,
                                      std::string_view params) {
  Answer a = call(ctx, method, params);
  if (a.ok) return std::move(a.result);
  // Asked before isFault, so a token refused by HTTP status and one refused in a JSON-RPC error
  // both come out as kAuthentication.
  if (refusedToken(a)) {
    return std::unexpected(base::Error{base::Error::kAuthentication,
                                       "Zabbix refused the API token (" +
                                           (a.isFault ? std::string("HTTP 401") : a.error.data) +
                                           "): check ZABBIX_API_TOKEN",
                                       nullptr});
  }
  if (a.isFault) return std::unexpected(a.fault);
  return base::fail(std::string(method) + ": " + a.error.text());
}

}  // namespace push
