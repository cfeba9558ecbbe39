// Orion's poll methods, as its object subtype names them: one name table read
// by the plan (a node's method) and the rule file ("poll" rules).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zabbix {

enum class PollMethod { Snmp, Icmp, Wmi, Agent };

struct PollMethodName {
  PollMethod method;
  std::string_view name;  // lower case, as Orion spells it without regard to case
};

// One row per method, in the order the rule file's error lists them.
inline constexpr PollMethodName kPollMethods[] = {
    {PollMethod::Snmp, "snmp"},
    {PollMethod::Icmp, "icmp"},
    {PollMethod::Wmi, "wmi"},
    {PollMethod::Agent, "agent"},
};

// The method `text` names without regard to ASCII case ("SNMP", "wmi"); none
// for any other text (spaces are not trimmed).
std::optional<PollMethod> pollMethodOf(std::string_view text);

// The method's name ("snmp").
std::string_view pollMethodName(PollMethod m);

// "snmp, icmp, wmi or agent".
std::string pollMethodList();

}  // namespace zabbix
