#include "extract/binding.hpp"

namespace extract {
namespace {

bool lowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool upper(char c) {
  return c >= 'A' && c <= 'Z';
}

// Replaces every non-overlapping occurrence of `from`, scanning left to right.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

std::string snake(std::string_view key) {
  if (key == "CIDR") return "cidr";
  if (key == "ObjectSubType") return "object_subtype";
  std::string s(key);
  replaceAll(s, "ID", "Id");
  replaceAll(s, "IP", "Ip");
  replaceAll(s, "DNS", "Dns");
  replaceAll(s, "MAC", "Mac");
  replaceAll(s, "OS", "Os");
  // An upper-case letter never starts a match of lower-or-digit then upper, so
  // the non-overlapping matches are exactly all such adjacent pairs.
  std::string out;
  out.reserve(s.size() + 4);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    out.push_back(upper(c) ? char(c - 'A' + 'a') : c);
    if (lowerOrDigit(c) && i + 1 < s.size() && upper(s[i + 1])) out.push_back('_');
  }
  return out;
}

std::vector<Landing> landings(const Binding& b, std::string_view column) {
  std::vector<Landing> out;
  std::string key = snake(column);
  // A composite order ("A, B") matches no column: no "id" then.
  if (key == snake(b.id)) out.push_back({"id", kRankID});
  for (size_t i = 0; i < b.copies.size(); ++i) {
    if (key == snake(b.copies[i].column))
      out.push_back({std::string(b.copies[i].key), kRankCopy + int(i)});
  }
  out.insert(out.begin(), Landing{std::move(key), kRankColumn});
  return out;
}

std::span<const std::string_view> derivedInputs(Derived d) {
  // In the order of SubnetInput and AlertInput.
  static constexpr std::string_view subnet[] = {"Address", "CIDR"};
  static constexpr std::string_view alert[] = {"Trigger", "Reset", "NotificationSettings"};
  switch (d) {
    case Derived::SubnetCIDR:
      return subnet;
    case Derived::AlertLists:
      return alert;
    case Derived::None:
      break;
  }
  return {};
}

}  // namespace extract
