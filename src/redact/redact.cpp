// The redaction pass: identifying texts become keyed tokens, alert conditions are
// rewritten literal by literal, in one fixed order over the document.
#include <string>

#include "condition/text.hpp"
#include "condition/token.hpp"
#include "estate/document.hpp"

namespace estate {

namespace {

template <class T, class F>
void eachOf(List<T>& list, F&& f) {
  if (!list) return;
  for (auto& item : *list) f(item);
}

}  // namespace

base::Status Estate::redact() {
  condition::Key key;  // wiped when the pass ends, however it ends
  if (auto drawn = condition::drawKey(key); !drawn) {
    return base::failWrap("initialize redaction", std::move(drawn.error()));
  }
  const condition::TokenFn token = [&key](std::string_view value) {
    return condition::token(key, value);
  };
  auto replace = [&token](std::string& field) { field = token(field); };

  eachOf(Nodes, [&](Node& n) {
    replace(n.Caption);
    replace(n.IPAddress);
    replace(n.DNS);
    replace(n.Location);
    if (n.CustomProperties) {
      for (auto& [name, value] : *n.CustomProperties) replace(value);
    }
  });
  eachOf(Interfaces, [&](Interface& i) {
    replace(i.IfName);
    replace(i.IfAlias);
    replace(i.MAC);
  });
  eachOf(Volumes, [&](Volume& v) { replace(v.Name); });
  eachOf(Groups, [&](Group& g) { replace(g.Name); });
  eachOf(CustomPollers, [&](CustomPoller& p) { replace(p.Name); });

  if (AlertDefinitions) {
    for (auto& alert : *AlertDefinitions) {
      replace(alert.Name);
      struct Conditions {
        List<std::string>& list;
        const char* which;
      };
      for (Conditions c : {Conditions{alert.TriggerConditions, "trigger"},
                           Conditions{alert.ResetConditions, "reset"}}) {
        if (!c.list) continue;
        for (auto& entry : *c.list) {
          auto rewritten = condition::redactCondition(entry, token);
          if (!rewritten) {
            return base::failWrap("alert " + std::to_string(alert.ID) + " " + c.which,
                                  std::move(rewritten.error()));
          }
          entry = std::move(*rewritten);
        }
      }
      eachOf(alert.NotificationActions, [&](Action& a) { replace(a.Recipient); });
    }
  }

  eachOf(Subnets, [&](Subnet& s) {
    replace(s.CIDR);
    replace(s.Name);
    replace(s.Site);
  });
  eachOf(DeviceInventory, [&](Inventory& i) { replace(i.Serial); });
  return {};
}

}  // namespace estate
