#include <windows.h>

#include <bcrypt.h>

#include <climits>
#include <cstdio>
#include <string>

#include "redact/hmac.hpp"

namespace redact {
namespace {

std::string statusText(const char* what, NTSTATUS status) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s: status 0x%08lx", what, static_cast<unsigned long>(status));
  return buf;
}

// The provider of HMAC-SHA256, opened once and kept for the life of the
// process (opening it is far slower than one MAC); null when it cannot open.
BCRYPT_ALG_HANDLE hmacProvider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
      return BCRYPT_ALG_HANDLE(nullptr);
    return h;
  }();
  return provider;
}

}  // namespace

bool hmacSha256(std::span<const unsigned char> key, std::string_view data, Mac& out) {
  BCRYPT_ALG_HANDLE alg = hmacProvider();
  if (alg == nullptr || key.size() > ULONG_MAX || data.size() > ULONG_MAX) return false;
  // BCryptHash takes its inputs as non-const pointers but only reads them.
  return BCRYPT_SUCCESS(BCryptHash(alg, const_cast<PUCHAR>(key.data()), ULONG(key.size()),
                                   reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                                   ULONG(data.size()), out.data(), ULONG(out.size())));
}

base::Status secureRandom(std::span<unsigned char> out) {
  if (out.size() > ULONG_MAX) return base::fail("secure random source: request too large");
  NTSTATUS status =
      BCryptGenRandom(nullptr, out.data(), ULONG(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) {
    SecureZeroMemory(out.data(), out.size());
    return base::fail(statusText("secure random source", status));
  }
  return {};
}

void wipe(void* p, size_t n) {
  SecureZeroMemory(p, n);
}

}  // namespace redact
