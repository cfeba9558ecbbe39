// The cryptography under the keyed tokens: HMAC-SHA256 and the system's secure
// random source. One implementation per platform: hmac_posix.cpp (OpenSSL) and
// hmac_win.cpp (Windows CNG); both give the same MAC for the same key and text.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "base/error.hpp"

namespace redact {

using Mac = std::array<unsigned char, 32>;

// HMAC-SHA256 (RFC 2104) of the exact bytes of `data` under `key`. False when
// the library fails, which leaves `out` unspecified.
bool hmacSha256(std::span<const unsigned char> key, std::string_view data, Mac& out);

// Fills `out` from the system's cryptographically secure random source. The
// error carries the source's own wording.
base::Status secureRandom(std::span<unsigned char> out);

// Overwrites `n` bytes at `p` with zeros in a way the compiler cannot drop.
void wipe(void* p, size_t n);

}  // namespace redact
