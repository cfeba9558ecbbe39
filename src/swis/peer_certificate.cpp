// Reading the certificate a server presents, over libcurl: a connection of its
// own that completes the TLS handshake without checking anything and then ends
// without sending a byte of HTTP. A build on another TLS stack may replace this
// file.
#include <mutex>

#include "swis/internal.hpp"

namespace swis {
namespace {

// Owns the easy handle, so every return path of peerCertificatePEM releases it; `h` stays null
// when libcurl could not create one.
struct Handle {
  CURL* h = curl_easy_init();
  ~Handle() {
    if (h != nullptr) curl_easy_cleanup(h);
  }
};

// A nonzero result makes libcurl abort the transfer, so cancelling the context also ends a
// handshake under way.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const base::Context*>(user)->cancelled() ? 1 : 0;
}

base::Error certError(std::string detail) {
  return base::Error::failed("read server certificate: " + std::move(detail));
}

}  // namespace

base::Result<std::string> peerCertificatePEM(const base::Context& ctx, const std::string& url,
                                             std::chrono::nanoseconds timeout) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Handle x;
  if (x.h == nullptr) return std::unexpected(certError("cannot initialise libcurl"));
  long timeoutMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count());
  // libcurl takes 0 as no time-out at all: 500 microseconds, which the cast truncates to 0, become
  // 1 ms here.
  if (timeoutMs <= 0) timeoutMs = 1;
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURLcode rc = CURLE_OK;
  // Once an option fails, the later ones are skipped and `rc` keeps that first error, so one test
  // after the list covers them all.
  auto set = [&](CURLoption o, auto v) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(x.h, o, v);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_CONNECT_ONLY, 1L);  // handshake only: no request, no credentials
  set(CURLOPT_SSL_ENABLE_ALPN, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 0L);
  set(CURLOPT_SSL_VERIFYHOST, 0L);
  set(CURLOPT_CERTINFO, 1L);
  set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  set(CURLOPT_PROXY, "");
  set(CURLOPT_NOPROXY, "*");
  set(CURLOPT_TIMEOUT_MS, timeoutMs);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_XFERINFOFUNCTION, onProgress);
  set(CURLOPT_XFERINFODATA, static_cast<const void*>(&ctx));
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_ERRORBUFFER, errbuf);
  if (rc != CURLE_OK) return std::unexpected(certError(curl_easy_strerror(rc)));
  // A context cancelled beforehand opens no connection and takes the same error path as an abort
  // from onProgress.
  rc = ctx.cancelled() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(x.h);
  if (rc != CURLE_OK) {
    if (ctx.cancelled()) return std::unexpected(base::Error::cancelled());
    // The buffer stays empty when libcurl has no details to add; the general text for the code
    // then stands in.
    std::string detail = errbuf[0] != '\0' ? errbuf : curl_easy_strerror(rc);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    return std::unexpected(certError(std::move(detail)));
  }
  curl_certinfo* info = nullptr;
  if (curl_easy_getinfo(x.h, CURLINFO_CERTINFO, &info) == CURLE_OK && info != nullptr &&
      info->num_of_certs > 0) {
    constexpr std::string_view field = "Cert:";
    // Entry 0 is the server's own certificate, ahead of its issuers. Its list holds "name:value"
    // texts, and the one after "Cert:" is the PEM. It is returned as a copy because the list is
    // freed with the handle.
    for (curl_slist* s = info->certinfo[0]; s != nullptr; s = s->next) {
      std::string_view item = s->data;
      if (item.starts_with(field)) return std::string(item.substr(field.size()));
    }
  }
  return std::unexpected(certError("the server presented no certificate"));
}

}  // namespace swis
