/*
 * Wraps OpenSSL's one-shot HMAC, private random generator and cleansing, turning its failures into
 * a bool or a worded error and leaving the thread's error queue empty after either.
 */
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <string>

#include "redact/hmac.hpp"

namespace redact {
namespace {

std::string opensslError(const char* what) {
  // The oldest queued error gives the wording; the rest are dropped so that a later failure is not
  // blamed on them.
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(what) + " failed";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return std::string(what) + ": " + buf;
}

}  // namespace

bool hmacSha256(std::span<const unsigned char> key, std::string_view data, Mac& out) {
  // HMAC takes the key length as an int, so a longer key would be cut by the cast below.
  if (key.size() > size_t(INT_MAX)) return false;
  unsigned int len = 0;
  bool ok = HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                 reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(),
                 &len) != nullptr &&
            len == out.size();
  ERR_clear_error();
  return ok;
}

base::Status secureRandom(std::span<unsigned char> out) {
  if (out.size() > size_t(INT_MAX) ||
      RAND_priv_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    // A failed fill leaves zeros, not partly random bytes.
    OPENSSL_cleanse(out.data(), out.size());
    return base::fail(opensslError("secure random source"));
  }
  return {};
}

void wipe(void* p, size_t n) {
  OPENSSL_cleanse(p, n);
}

}  // namespace redact
