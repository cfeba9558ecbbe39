// IP literals read the same way on Linux and Windows: as the POSIX inet_pton
// reads them, and so the loopback test of plain-HTTP hosts.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "swis/address.hpp"
#include "swis/internal.hpp"

namespace {

// Checks acceptance over a table first, then the bytes of one address, since has_value() alone
// would not notice octets in the wrong order.
TEST(Address, IPv4Forms) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The refused forms include shorthand and hexadecimal, spaces at either end, and leading zeros,
  // which some parsers take as octal. A lone 0 is a valid octet, but 00 is not.
  const std::vector<Case> cases = {
      {"127.0.0.1", true},  {"0.0.0.0", true},     {"255.255.255.255", true}, {"", false},
      {"1.2.3", false},     {"1.2.3.4.", false},   {".1.2.3.4", false},       {"1..2.3", false},
      {"256.1.1.1", false}, {"999.0.0.1", false},  {"01.2.3.4", false},       {"1.2.3.04", false},
      {"00.1.1.1", false},  {"0.0.0.00", false},   {"1.2.3.4 ", false},       {" 1.2.3.4", false},
      {"1.2.3.4.5", false}, {"0x7f.0.0.1", false}, {"127.1", false},          {"1.2.3.-4", false},
      {"::1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(swis::parseIPv4(c.text).has_value(), c.valid) << "[" << c.text << "]";
  }
  EXPECT_EQ(swis::parseIPv4("192.168.10.254"), (std::array<uint8_t, 4>{192, 168, 10, 254}));
}

// Acceptance is tested apart from the value: the table covers the grammar, and the comparisons
// after it show where groups, gaps and dotted tails land in the 16 bytes.
TEST(Address, IPv6Forms) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Most cases turn on a count of eight groups, where a dotted tail counts as two. Six groups and
  // a tail are therefore accepted, seven and a tail refused. A double colon may occur once and has
  // to stand for at least one group, so it can follow seven groups but not eight.
  const std::vector<Case> cases = {
      {"::", true},
      {"::1", true},
      {"1::", true},
      {"0:0:0:0:0:0:0:1", true},
      {"0001:2:3:4:5:6:7:8", true},
      {"::ffff:127.0.0.1", true},
      {"::127.0.0.1", true},
      {"2001:db8::8a2e:370:7334", true},
      {"ABCD:ef01:2345:6789:abcd:ef01:2345:6789", true},
      {"1:2:3:4:5:6:1.2.3.4", true},
      {"1:2:3:4:5::1.2.3.4", true},
      {"1:2:3:4:5:6:7::", true},
      {"::2:3:4:5:6:7:8", true},
      {"", false},
      {":", false},
      {":::", false},
      {"1:::2", false},
      {"::1::", false},
      {"1::2::3", false},
      {"1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:7:8:9", false},
      {"1:2:3:4:5:6:7:8::", false},
      {"1:2:3:4:5:6:7:8:", false},
      {":1:2:3:4:5:6:7", false},
      {":1::", false},
      {"::1:", false},
      {"12345::", false},
      {"00001::", false},
      {"::g", false},
      {"::ffff:127.0.0.01", false},
      {"::1.2.3", false},
      {"::1.2.3.4.5", false},
      {"::ffff:1.2.3.4:5", false},
      {"1.2.3.4::", false},
      {"1:2:3:4:5:6:7:1.2.3.4", false},
      {"fe80::1%eth0", false},
      {"[::1]", false},
      {"127.0.0.1", false},
  };
  // The brackets in the message make an empty text or a stray space visible when a case fails.
  for (const auto& c : cases) {
    EXPECT_EQ(swis::parseIPv6(c.text).has_value(), c.valid) << "[" << c.text << "]";
  }
  using A = std::array<uint8_t, 16>;
  EXPECT_EQ(swis::parseIPv6("::1"), (A{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // Here the double colon stands for a single group, the last two bytes.
  EXPECT_EQ(swis::parseIPv6("1:2:3:4:5:6:7::"),
            (A{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0}));
  // Two groups before the gap and three after it leave three to fill, which are the six zero bytes
  // in the middle. The group 370 also shows that short groups are padded on the left, to 03 70.
  EXPECT_EQ(swis::parseIPv6("2001:db8::8a2e:370:7334"),
            (A{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0x8a, 0x2e, 0x03, 0x70, 0x73, 0x34}));
  EXPECT_EQ(swis::parseIPv6("::ffff:127.0.0.1"),
            (A{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1}));
  // Five groups and a tail worth two leave one zero group, bytes 10 and 11, before the four
  // decimal octets.
  EXPECT_EQ(swis::parseIPv6("1:2:3:4:5::1.2.3.4"),
            (A{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 1, 2, 3, 4}));
}

// Covers the whole 127 block and not just its first address, the IPv6 loopback in short and full
// spelling, and IPv4 addresses mapped into IPv6.
TEST(Address, Loopback) {
  struct Case {
    std::string host;
    bool loopback;
  };
  // The near misses matter as much as the hits. The mapped form needs the ffff group, so the same
  // tail without it is not loopback. Spellings the address parser refuses, such as a leading zero
  // or a shortened form, do not count either, and of the names only the exact "localhost" does.
  const std::vector<Case> cases = {
      {"localhost", true},
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"::1", true},
      {"0:0:0:0:0:0:0:1", true},
      {"::ffff:127.0.0.1", true},
      {"::ffff:127.1.2.3", true},
      {"128.0.0.1", false},
      {"10.0.0.1", false},
      {"::ffff:128.0.0.1", false},
      {"::127.0.0.1", false},
      {"::2", false},
      {"0127.0.0.1", false},
      {"127.1", false},
      {"orion.example.com", false},
      {"localhost.", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(swis::isLoopback(c.host), c.loopback) << c.host;
}

}  // namespace
