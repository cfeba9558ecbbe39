#include "redact/token.hpp"

#include <cstdlib>
#include <new>

#include "estate/redacted_token.hpp"
#include "redact/hmac.hpp"

namespace redact {

namespace {

using estate::kTokenBytes;
constexpr std::string_view kPrefix = estate::kTokenPrefix;

}  // namespace

Key::~Key() {
  wipe(bytes_.data(), bytes_.size());
}

base::Status drawKey(Key& key) {
  key.drawn_ = false;
  if (auto st = secureRandom(key.bytes_); !st) return st;
  key.drawn_ = true;
  return {};
}

std::string token(const Key& key, std::string_view value) {
  if (value.empty()) return {};
  Mac mac;
  // A key that was never drawn must not yield tokens that anyone could
  // recompute; no caller gets here without drawing one.
  if (!key.drawn_) std::abort();
  // The MAC of a key and a text in memory fails only when the library cannot
  // get the memory for its context: the step that wanted the token says so.
  if (!hmacSha256(key.bytes_, value, mac)) throw std::bad_alloc();
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(kPrefix.size() + 2 * kTokenBytes);
  out.append(kPrefix);
  for (size_t i = 0; i < kTokenBytes; ++i) {
    out.push_back(digits[mac[i] >> 4]);
    out.push_back(digits[mac[i] & 0x0f]);
  }
  wipe(mac.data(), mac.size());
  return out;
}

}  // namespace redact
