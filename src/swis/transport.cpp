// One HTTP exchange over libcurl: POST with basic authentication, no proxy, no
// redirects, TLS 1.2 or later, one time-out over the whole exchange.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>

#include "base/text.hpp"

#include "swis/internal.hpp"

namespace swis {
namespace {

struct Transfer {
  Transport* t = nullptr;
  const base::Context* ctx = nullptr;
  std::string* body = nullptr;  // the transport's buffer, reused from one response to the next
  bool discarded = false;       // a status of 300 or above: body left unread
  bool capped = false;          // the body reached the read limit
  bool outOfMemory = false;     // the body could not be held: thrown again after the transfer
  std::string retryAfter;       // the value of a Retry-After header, as sent
};

// Keeps the Retry-After header of an answer; the others are not needed.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* x = static_cast<Transfer*>(user);
  size_t len = size * n;
  std::string_view line(data, len);
  constexpr std::string_view kName = "retry-after:";
  if (line.size() > kName.size() && base::asciiEqualFold(line.substr(0, kName.size()), kName)) {
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
      line.remove_suffix(1);
    try {
      x->retryAfter.assign(line.substr(0, 128));
    } catch (const std::bad_alloc&) {
      x->outOfMemory = true;
    }
  }
  return len;
}

// A Retry-After value: a number of seconds or an HTTP date (then counted from now).
std::optional<std::chrono::seconds> retryAfterValue(const std::string& v) {
  if (v.empty()) return std::nullopt;
  if (std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (v.size() > 9) return std::chrono::seconds(999999999);
    return std::chrono::seconds(std::stoll(v));
  }
  time_t when = curl_getdate(v.c_str(), nullptr);
  if (when == -1) return std::nullopt;
  time_t now = std::time(nullptr);
  return std::chrono::seconds(when > now ? int64_t(when - now) : 0);
}

// The short reason of a transport failure, for a line that waits on it.
std::string shortReason(CURLcode rc, long osErrno) {
  switch (rc) {
    case CURLE_COULDNT_CONNECT:
      // ECONNREFUSED, or WSAECONNREFUSED on Windows.
      return osErrno == ECONNREFUSED || osErrno == 10061 ? "connection refused" : "cannot connect";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "host name not found";
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out";
    case CURLE_GOT_NOTHING:
      return "connection closed without an answer";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return "connection reset";
    default:
      return curl_easy_strerror(rc);
  }
}

size_t onData(char* data, size_t size, size_t n, void* user) {
  auto* x = static_cast<Transfer*>(user);
  size_t len = size * n;
  long status = 0;
  curl_easy_getinfo(x->t->handle, CURLINFO_RESPONSE_CODE, &status);
  // A refusal of the statement (400 to 499) is read for the server's reason,
  // up to kFaultLimit; any other status of 300 and above is not.
  const bool fault = status >= 400 && status <= 499;
  if (status >= 300 && !fault) {
    x->discarded = true;
    return 0;  // stops the transfer: the body is not read
  }
  const size_t limit = fault ? kFaultLimit : kBodyLimit;
  size_t room = limit - std::min(x->body->size(), limit);
  // No exception may cross libcurl: running out of memory stops the transfer
  // and is raised again once libcurl has returned.
  try {
    if (len > room) {
      x->body->append(data, room);
      x->capped = true;
      return 0;  // the body ends at the limit
    }
    x->body->append(data, len);
  } catch (const std::bad_alloc&) {
    x->outOfMemory = true;
    return 0;
  }
  return len;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* x = static_cast<Transfer*>(user);
  return x->ctx->cancelled() ? 1 : 0;
}

// True when a few megabytes can still be had.
bool memoryToSpare() {
  // Kept in a volatile, so that the compiler cannot drop the allocation.
  void* volatile probe = std::malloc(size_t(16) << 20);
  const bool spare = probe != nullptr;
  std::free(probe);
  return spare;
}

base::Error transportError(const Transport& t, std::string_view detail) {
  return base::Error::failed("Post \"" + t.settings.url + "\": " + std::string(detail));
}

// Sets every option that stays the same for all requests of the run.
CURLcode configure(Transport& t) {
  CURL* h = t.handle;
  const auto& s = t.settings;
  long timeoutMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(s.timeout).count());
  if (timeoutMs <= 0) timeoutMs = 1;
  t.headers = curl_slist_append(nullptr, "Content-Type: application/json");
  if (t.headers == nullptr) return CURLE_OUT_OF_MEMORY;
  curl_slist* more = curl_slist_append(t.headers, "Expect:");
  if (more == nullptr) return CURLE_OUT_OF_MEMORY;
  t.headers = more;
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption o, auto v) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(h, o, v);
  };
  set(CURLOPT_URL, s.url.c_str());
  set(CURLOPT_POST, 1L);
  set(CURLOPT_HTTPHEADER, t.headers);
  set(CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
  set(CURLOPT_USERNAME, s.user.c_str());
  set(CURLOPT_PASSWORD, s.password.c_str());
  set(CURLOPT_PROXY, "");
  set(CURLOPT_NOPROXY, "*");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  // A pinned key is the stronger check: with one, chain and host name need not
  // verify (a stock Orion certificate is self-signed), and --insecure never
  // turns the pin off. libcurl checks both during the handshake, before the
  // request and its credentials are sent.
  const bool verify = !s.insecure && s.pins.empty();
  set(CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
  set(CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
  if (!s.pins.empty()) set(CURLOPT_PINNEDPUBLICKEY, s.pins.c_str());
  if (!s.caPEM.empty()) {
    // The certificates of the CA file replace the system store entirely.
    curl_blob blob{const_cast<char*>(s.caPEM.data()), s.caPEM.size(), CURL_BLOB_COPY};
    set(CURLOPT_CAINFO_BLOB, &blob);
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    // A TLS library without CA folders (Schannel on Windows) has none to clear.
    if (rc == CURLE_OK) {
      CURLcode cleared = curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
      if (cleared != CURLE_NOT_BUILT_IN) rc = cleared;
    }
  }
  set(CURLOPT_TIMEOUT_MS, timeoutMs);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_WRITEFUNCTION, onData);
  set(CURLOPT_XFERINFOFUNCTION, onProgress);
  set(CURLOPT_HEADERFUNCTION, onHeader);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_USERAGENT, "tarnwick");
  return rc;
}

}  // namespace

Transport::~Transport() {
  if (handle != nullptr) curl_easy_cleanup(handle);
  if (headers != nullptr) curl_slist_free_all(headers);
}

std::unique_ptr<Transport> newTransport(const TransportSettings& s) {
  auto t = std::make_unique<Transport>();
  t->settings = s;
  return t;
}

std::expected<Response, SendError> send(Transport& t, const base::Context& ctx,
                                        const std::string& body, std::string& buffer) {
  if (t.handle == nullptr) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    t.handle = curl_easy_init();
    if (t.handle == nullptr) {
      return std::unexpected(SendError{
          base::Error::failed("create HTTP request: cannot initialise libcurl"), false, ""});
    }
    CURLcode rc = configure(t);
    if (rc != CURLE_OK) {
      curl_easy_cleanup(t.handle);
      t.handle = nullptr;
      return std::unexpected(SendError{
          base::Error::failed(std::string("create HTTP request: ") + curl_easy_strerror(rc)), false,
          ""});
    }
  }
  Transfer x;
  x.t = &t;
  x.ctx = &ctx;
  buffer.clear();
  x.body = &buffer;
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURL* h = t.handle;
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption o, auto v) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(h, o, v);
  };
  set(CURLOPT_ERRORBUFFER, errbuf);
  set(CURLOPT_WRITEDATA, &x);
  set(CURLOPT_XFERINFODATA, &x);
  set(CURLOPT_HEADERDATA, &x);
  set(CURLOPT_POSTFIELDS, body.data());
  set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  if (rc != CURLE_OK) {
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    return std::unexpected(SendError{
        base::Error::failed(std::string("create HTTP request: ") + curl_easy_strerror(rc)), false,
        ""});
  }
  rc = ctx.cancelled() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(h);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  if (x.outOfMemory) throw std::bad_alloc();
  // libcurl also says "out of memory" for response headers over its size
  // limits. When memory can still be had, that is what it was: the server's
  // answer, not this machine.
  bool headersTooLarge = false;
  if (rc == CURLE_OUT_OF_MEMORY) {
    if (!memoryToSpare()) throw std::bad_alloc();
    headersTooLarge = true;
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  bool ended = rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && (x.discarded || x.capped));
  if (!ended) {
    if (rc == CURLE_ABORTED_BY_CALLBACK && ctx.cancelled()) {
      return std::unexpected(
          SendError{transportError(t, base::Error::cancelled().text), true, "cancelled"});
    }
    std::string detail =
        errbuf[0] != '\0' ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    if (headersTooLarge) detail = "the response headers are larger than libcurl accepts";
    const bool pinMismatch = rc == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
    if (pinMismatch)
      detail = "SSL: the server certificate's public key does not match the pinned key";
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    // A refused certificate says so, in libcurl's words, whatever the TLS
    // library's own text (Schannel names the failing call, not the certificate).
    if (rc == CURLE_PEER_FAILED_VERIFICATION && detail.find("certificate") == std::string::npos)
      detail = "SSL certificate problem: " + detail;
    long osErrno = 0;
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
    base::Error e = transportError(t, detail);
    // What doctor advises, and whether another attempt can help, depend on the
    // kind: a key that does not match the pin (it will not match on a second
    // try), or a certificate that the TLS library refused in its own words.
    if (pinMismatch) {
      e.code = base::Error::kPinMismatch;
    } else if (detail.find("certificate") != std::string::npos) {
      e.code = base::Error::kCertificate;
    }
    return std::unexpected(SendError{std::move(e), true, shortReason(rc, osErrno)});
  }
  Response r;
  r.status = status;
  if (status >= 300) r.retryAfter = retryAfterValue(x.retryAfter);
  if (status < 300 || (status >= 400 && status <= 499)) r.body = std::move(buffer);
  return r;
}

}  // namespace swis
