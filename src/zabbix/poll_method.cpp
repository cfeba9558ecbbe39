/*
 * Converts poll methods between enum and text through one name table, whose order the compile-time
 * check holds to the enum's so that a method's value can serve as its index.
 */
#include "zabbix/poll_method.hpp"

#include <iterator>

#include "base/text.hpp"

namespace zabbix {
namespace {

constexpr bool rowPerMethod() {
  for (size_t i = 0; i < std::size(kPollMethods); ++i) {
    if (static_cast<size_t>(kPollMethods[i].method) != i) return false;
  }
  return std::size(kPollMethods) == static_cast<size_t>(PollMethod::Agent) + 1;
}
static_assert(rowPerMethod(), "one row per PollMethod, in the enum's order");

}  // namespace

std::optional<PollMethod> pollMethodOf(std::string_view text) {
  for (const PollMethodName& m : kPollMethods) {
    if (base::asciiEqualFold(text, m.name)) return m.method;
  }
  return std::nullopt;
}

std::string_view pollMethodName(PollMethod m) {
  return kPollMethods[static_cast<size_t>(m)].name;
}

std::string pollMethodList() {
  std::string out;
  for (size_t i = 0; i < std::size(kPollMethods); ++i) {
    // With four rows, i = 3 gets " or " while i = 1 and 2 get a comma.
    if (i > 0) out += i + 1 == std::size(kPollMethods) ? " or " : ", ";
    out += kPollMethods[i].name;
  }
  return out;
}

}  // namespace zabbix
