/*
 * Makes repeatable tokens from values with HMAC-SHA-256, so equal values under one key give equal
 * tokens. A key has to be filled by drawKey before token gets a non-empty value, or the process
 * aborts. isToken checks only the shape of a text, not which key made it.
 */
#include "condition/token.hpp"

#include <cstdlib>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace condition {

namespace {

constexpr std::string_view kPrefix = "redacted-";
constexpr size_t kTokenBytes = 8;

std::string opensslError(const char* what) {
  unsigned long code = ERR_get_error();
  // Drops the remaining queued errors, so a later failure does not report an old one.
  ERR_clear_error();
  if (code == 0) return std::string(what) + " failed";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return std::string(what) + ": " + buf;
}

}  // namespace

Key::~Key() {
  OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

base::Status drawKey(Key& key) {
  // Cleared first, so a failed redraw leaves even a previously drawn key unusable.
  key.drawn_ = false;
  if (RAND_priv_bytes(key.bytes_.data(), static_cast<int>(key.bytes_.size())) != 1) {
    OPENSSL_cleanse(key.bytes_.data(), key.bytes_.size());
    return base::fail(opensslError("secure random source"));
  }
  key.drawn_ = true;
  return {};
}

std::string token(const Key& key, std::string_view value) {
  if (value.empty()) return {};
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A key that was never drawn must not yield tokens that anyone could recompute.
  if (!key.drawn_ ||
      HMAC(EVP_sha256(), key.bytes_.data(), static_cast<int>(key.bytes_.size()),
           reinterpret_cast<const unsigned char*>(value.data()), value.size(), mac,
           &len) == nullptr ||
      len < kTokenBytes) {
    std::abort();
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(kPrefix.size() + 2 * kTokenBytes);
  out.append(kPrefix);
  for (size_t i = 0; i < kTokenBytes; ++i) {
    // High half first: byte 0xa3 is written as "a3".
    out.push_back(digits[mac[i] >> 4]);
    out.push_back(digits[mac[i] & 0x0f]);
  }
  OPENSSL_cleanse(mac, sizeof mac);
  return out;
}

bool isToken(std::string_view text) {
  // The length must be 9 + 2 * 8 = 25. Upper-case hex digits do not pass.
  if (text.size() != kPrefix.size() + 2 * kTokenBytes || !text.starts_with(kPrefix)) return false;
  for (char c : text.substr(kPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace condition
