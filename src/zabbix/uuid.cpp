/*
 * Hashes a kind and a name into a repeatable uuid, and checks whether a text has that shape.
 */
#include "zabbix/uuid.hpp"

#include "base/sha256.hpp"

namespace zabbix {
namespace {

// Indexed by UuidKind's value, so it keeps the enum's order; changing a word changes every uuid of
// that kind.
constexpr std::string_view kKindNames[] = {"host group", "template group", "template", "item",
                                           "trigger"};

}  // namespace

std::string stableUuid(UuidKind kind, std::string_view name) {
  std::string text = "tarnwick zabbix ";
  text += kKindNames[size_t(kind)];
  text += '\n';
  text += name;
  auto d = base::sha256(text);
  // Only the high bits are replaced: 0xab becomes 0x4b here, and 0xff becomes 0xbf in byte 8.
  d[6] = uint8_t((d[6] & 0x0f) | 0x40);
  d[8] = uint8_t((d[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (int i = 0; i < 16; ++i) {
    out.push_back(kHex[d[i] >> 4]);
    out.push_back(kHex[d[i] & 15]);
  }
  return out;
}

bool uuidShaped(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return s[12] == '4' && (s[16] == '8' || s[16] == '9' || s[16] == 'a' || s[16] == 'b');
}

}  // namespace zabbix
