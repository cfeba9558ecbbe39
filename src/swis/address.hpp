// IP address literals, read the same way on every platform: the text forms of
// RFC 4291 and dotted quads, as the POSIX inet_pton reads them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace swis {

// Four decimal numbers of 0 to 255 joined by dots, without leading zeros
// ("127.0.0.1"; not "127.1", "0127.0.0.1" or "1.2.3.4.").
std::optional<std::array<uint8_t, 4>> parseIPv4(std::string_view text);

// Eight groups of one to four hexadecimal digits joined by colons, one run of
// zero groups shortened to "::", the last two groups optionally a dotted quad
// ("::1", "::ffff:127.0.0.1"); no zone, no brackets.
std::optional<std::array<uint8_t, 16>> parseIPv6(std::string_view text);

}  // namespace swis
