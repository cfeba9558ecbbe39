// One record of the checkpoint journal: the line "<kind> <length> <length>
// <digest>" that stands before its two texts, and the digest over them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace extract {

// The digest of a record over its two texts and their lengths: 64 bits, taken
// eight bytes at a time (MurmurHash3's mixing), to find a torn or damaged
// record, not to withstand a forger.
uint64_t recordDigest(std::string_view first, std::string_view second);

// The line before a record's texts, line feed included.
std::string recordLine(char kind, std::string_view first, std::string_view second);

}  // namespace extract
