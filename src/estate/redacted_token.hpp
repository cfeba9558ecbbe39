// The form of a keyed token of redaction, which replaces every identifying
// text of a redacted estate: made by the redaction pass, recognised by
// whatever reads an estate (the Zabbix plan refuses names and addresses that
// are tokens).
#pragma once

#include <cstddef>
#include <string_view>

namespace estate {

inline constexpr std::string_view kTokenPrefix = "redacted-";
// The bytes of the MAC a token carries, each as two lower-case hex digits.
inline constexpr size_t kTokenBytes = 8;

// True for "redacted-" followed by 16 lower-case hexadecimal digits.
constexpr bool isRedactedToken(std::string_view text) {
  if (text.size() != kTokenPrefix.size() + 2 * kTokenBytes || !text.starts_with(kTokenPrefix))
    return false;
  for (char c : text.substr(kTokenPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace estate
