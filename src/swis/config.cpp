// Host rules: the user's host text becomes the one endpoint URL of a run.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "swis/address.hpp"
#include "swis/internal.hpp"
#include "swis/retry.hpp"

namespace swis {
namespace {

// Turns a Config into a ready Client. The host text is split by a strict parser, then narrowed to
// scheme, host and port, and a fixed query path is added. HTTPS is assumed when no scheme is
// given, and plain HTTP passes only for loopback hosts. The client is built only after both the
// endpoint and the trust settings have been accepted, so a bad setting comes back as an error
// before any connection handle exists.
constexpr std::string_view kRequired = "Orion host is required";
constexpr std::string_view kInvalid =
    "invalid Orion host: use a hostname without path or credentials";
constexpr std::string_view kPlaintext =
    "plaintext HTTP is allowed only for a loopback mock; use HTTPS for Orion";

// The parts of "scheme://userinfo@host:port/path?query#fragment".
struct URL {
  std::string scheme;  // lower case
  // True for any '@' in the authority, even with nothing before it, so "@orion" counts too.
  bool hasUser = false;
  std::string hostPart;  // as written, with brackets and port
  std::string hostName;  // without brackets and port
  bool hasPort = false;  // a non-empty port was written
  std::string portText;  // as written
  std::string path, query, fragment;
};

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// True for empty text as well, which lets "orion:" through as a host with no port.
bool allDigits(std::string_view s) {
  for (char c : s) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// '%' is among the refused characters, so a host name never needs percent-decoding.
bool badHostChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f || std::strchr("\"<>\\^`{|}%", c) != nullptr;
}

std::optional<URL> parseURL(std::string_view s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return std::nullopt;
  }
  URL u;
  // Scheme: a letter, then letters, digits, '+', '-' or '.', up to the first ':'.
  size_t colon = 0;
  while (colon < s.size() && s[colon] != ':') {
    char c = s[colon];
    bool ok = isAlpha(c) || (colon > 0 && (isDigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return std::nullopt;
    ++colon;
  }
  if (colon == 0 || colon == s.size()) return std::nullopt;
  for (char c : s.substr(0, colon))
    u.scheme.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
  std::string_view rest = s.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;  // no authority: no host name
  rest.remove_prefix(2);

  // The fragment is cut off first because it may itself hold '?' or '/'; the query goes next for
  // the same reason. What is left is authority and path.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    u.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    u.query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) u.path = rest.substr(slash);

  // The last '@' ends the user part, so an '@' inside a password does not become part of the host.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    u.hasUser = true;
    authority = authority.substr(at + 1);
  }
  u.hostPart = authority;
  std::string_view port;
  // An IPv6 literal has colons of its own, so the port is looked for only after the ']':
  // "[::1]:8080" gives hostName "::1" and port "8080".
  if (authority.starts_with('[')) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    u.hostName = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      port = after.substr(1);
    }
    for (char c : u.hostName) {
      if (c <= 0x20 || c == '[' || c == ']' || c == '/') return std::nullopt;
    }
  } else {
    size_t c = authority.rfind(':');
    std::string_view name = authority.substr(0, c);
    if (c != std::string_view::npos) port = authority.substr(c + 1);
    for (char ch : name) {
      if (badHostChar(ch) || ch == '[' || ch == ']') return std::nullopt;
    }
    u.hostName = name;
  }
  if (!allDigits(port)) return std::nullopt;
  u.hasPort = !port.empty();
  u.portText = port;
  return u;
}

}  // namespace

bool isLoopback(std::string_view host) {
  if (host == "localhost") return true;
  if (auto v4 = parseIPv4(host)) return (*v4)[0] == 127;
  auto v6 = parseIPv6(host);
  if (!v6) return false;
  static constexpr unsigned char loop6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(v6->data(), loop6, 16) == 0) return true;
  return std::memcmp(v6->data(), mapped, 12) == 0 && (*v6)[12] == 127;
}

base::Result<Endpoint> endpoint(std::string_view host, int64_t port) {
  if (host.empty()) return base::fail(std::string(kRequired));
  std::string text(host);
  // Must come before parsing: "orion:8443" alone would be read as scheme "orion".
  if (text.find("://") == std::string::npos) text = "https://" + text;
  auto u = parseURL(text);
  if (!u || u->hostName.empty() || u->hasUser || !u->path.empty() || !u->query.empty() ||
      !u->fragment.empty()) {
    return base::fail(std::string(kInvalid));
  }
  if (u->scheme != "https" && u->scheme != "http") return base::fail(std::string(kInvalid));
  if (u->scheme == "http" && !isLoopback(u->hostName)) return base::fail(std::string(kPlaintext));

  Endpoint e;
  e.host = u->hostName;
  std::string hostPart;
  if (port != 0 || !u->hasPort) {
    e.port = port != 0 ? port : kDefaultPort;
    // The brackets were stripped by the parser and must return, or the address's colons would run
    // into the port.
    hostPart = u->hostName.find(':') != std::string::npos ? "[" + u->hostName + "]" : u->hostName;
    hostPart += ":" + std::to_string(e.port);
  } else {
    // A port too long for a number is left to the connection to refuse.
    std::from_chars(u->portText.data(), u->portText.data() + u->portText.size(), e.port);
    hostPart = u->hostPart;
  }
  e.url = u->scheme + "://" + hostPart + std::string(kQueryPath);
  return e;
}

Client::~Client() = default;

base::Result<std::unique_ptr<Client>> New(const Config& cfg) {
  auto where = endpoint(cfg.Host, cfg.Port);
  if (!where) return std::unexpected(where.error());
  auto trust = loadTrust(cfg);
  if (!trust) return std::unexpected(trust.error());
  std::unique_ptr<Client> c(new Client());
  c->url_ = std::move(where->url);
  c->host_ = std::move(where->host);
  c->port_ = where->port;
  c->user_ = cfg.User;
  c->password_ = cfg.Password;
  c->insecure_ = cfg.Insecure;
  // Zero means unset and selects the default, 30 seconds here and 100 milliseconds for the
  // backoff.
  c->timeout_ = cfg.Timeout.count() == 0 ? kDefaultTimeout : cfg.Timeout;
  c->backoff_ = cfg.Backoff.count() == 0 ? kDefaultBackoff : cfg.Backoff;
  c->sleep_ = cfg.Sleep ? cfg.Sleep : Sleeper(base::sleepFor);
  c->retry_ = cfg.Retry;
  c->random_ = cfg.Retry.Random ? cfg.Retry.Random : systemRandom();
  c->replay_ = cfg.Replay;
  c->record_ = cfg.Record;
  // Reads the URL from the client, since the one in `where` has already been moved out.
  const TransportSettings settings{c->url_,
                                   c->user_,
                                   c->password_,
                                   c->insecure_,
                                   c->timeout_,
                                   std::move(trust->caPEM),
                                   std::move(trust->pins),
                                   {},
                                   {}};
  c->http_ = newTransport(settings);
  // Each its own handle: nothing is shared between the connections.
  const int connections = std::clamp(cfg.Connections, 1, kMostConnections);
  for (int i = 1; i < connections; ++i) c->more_.push_back(newTransport(settings));
  c->parser_ = std::make_unique<json::Parser>();
  return c;
}

}  // namespace swis
