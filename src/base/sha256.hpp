// SHA-256 (FIPS 180-4), for digests that must be the same on every machine
// and in every build (the import files' stable uuids, the poller templates'
// name digests); no secret is hashed with it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace base {

// The SHA-256 digest of `data`.
std::array<uint8_t, 32> sha256(std::string_view data);

}  // namespace base
