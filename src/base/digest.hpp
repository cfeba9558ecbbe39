// A 64-bit digest of two texts, to tell apart pieces of data that differ by
// accident (a torn write, a flipped bit, another page of rows), not to
// withstand a forger.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// The digest over `first`, `second` and their lengths (so that where the two
// meet counts): taken eight bytes at a time with MurmurHash3's mixing, the
// same on every machine.
uint64_t digest64(std::string_view first, std::string_view second);

// Appends `value` as 16 lower-case hex digits.
void appendHex64(std::string& out, uint64_t value);

}  // namespace base
