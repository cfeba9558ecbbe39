// The redaction pass: identifying texts become keyed tokens, alert conditions are
// rewritten literal by literal, in one fixed order over the document.
#include "redact/redact.hpp"

#include <string>

#include "condition/condition.hpp"
#include "redact/token.hpp"

namespace redact {

using estate::Action;
using estate::CustomPoller;
using estate::Group;
using estate::Interface;
using estate::Inventory;
using estate::List;
using estate::Node;
using estate::Subnet;
using estate::Volume;

namespace {

// Hands over each item by reference, so `f` changes the document itself; an absent list stays
// absent and does not become an empty one.
template <class L, class F>
void eachOf(std::optional<L>& list, F&& f) {
  if (!list) return;
  for (auto& item : *list) f(item);
}

}  // namespace

// One key serves the whole pass, so equal texts get equal tokens wherever they stand and links
// between sections survive. The first error returns at once and leaves the later sections
// untouched.
base::Status redact(estate::Estate& e) {
  Key key;  // wiped when the pass ends, however it ends
  if (auto drawn = drawKey(key); !drawn) {
    return base::failWrap("initialize redaction", std::move(drawn.error()));
  }
  const condition::TokenFn token = [&key](std::string_view value) {
    return redact::token(key, value);
  };
  // A field must pass through here only once: a second pass would make a token of the token, which
  // no longer matches the same text elsewhere.
  auto replace = [&token](std::string& field) { field = token(field); };

  eachOf(e.Nodes, [&](Node& n) {
    replace(n.Caption);
    replace(n.IPAddress);
    replace(n.DNS);
    replace(n.Location);
    if (n.CustomProperties) {
      // Only the values are replaced; the property names stay readable.
      for (auto& [name, value] : *n.CustomProperties) replace(value);
    }
  });
  eachOf(e.Interfaces, [&](Interface& i) {
    replace(i.IfName);
    replace(i.IfAlias);
    replace(i.MAC);
  });
  eachOf(e.Volumes, [&](Volume& v) { replace(v.Name); });
  eachOf(e.Groups, [&](Group& g) { replace(g.Name); });
  eachOf(e.CustomPollers, [&](CustomPoller& p) { replace(p.Name); });

  if (e.AlertDefinitions) {
    for (auto& alert : *e.AlertDefinitions) {
      replace(alert.Name);
      struct Conditions {
        List<std::string>& list;
        const char* which;
      };
      // Conditions holds a reference to the list, so the loop's copy `c` still changes the alert
      // itself.
      for (Conditions c : {Conditions{alert.TriggerConditions, "trigger"},
                           Conditions{alert.ResetConditions, "reset"}}) {
        if (!c.list) continue;
        for (auto& entry : *c.list) {
          // Uses the same token function as the fields. A failure is reported by the alert's ID
          // and the list, as in "alert 7 trigger", since Name already holds a token by now.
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

  eachOf(e.Subnets, [&](Subnet& s) {
    replace(s.CIDR);
    replace(s.Name);
    replace(s.Site);
  });
  eachOf(e.DeviceInventory, [&](Inventory& i) { replace(i.Serial); });

  if (e.Monitoring) {
    // Names, addresses, user names and texts; kinds, methods and numbers stay.
    estate::Monitoring& m = *e.Monitoring;
    eachOf(m.Engines, [&](estate::Engine& g) {
      replace(g.ServerName);
      replace(g.IP);
      replace(g.DisplayName);
    });
    eachOf(m.EnginePools, [&](estate::EnginePool& p) { replace(p.Name); });
    eachOf(m.Credentials, [&](estate::Credential& c) {
      replace(c.Name);
      replace(c.UserName);
      replace(c.Context);
    });
    eachOf(m.Pollers, [&](estate::PollerDetails& p) { replace(p.Description); });
    if (m.Account) {
      // A server's reason may quote the account: it gets the same token there.
      const std::string account = m.Account->AccountID;
      // The plain account was copied just before, because this overwrites the text that the search
      // in the reasons needs.
      replace(m.Account->AccountID);
      for (auto& l : m.Account->Limitations) replace(l.Definition);
      // An empty account would be found at every position and has an empty token, so the loop
      // below would never move on.
      if (!account.empty()) {
        const std::string& tokened = m.Account->AccountID;
        for (auto& part : m.Missing) {
          // The search resumes after the inserted token. With the account "red", starting again at
          // the same place would find the "red" of "redacted-" and never end.
          for (size_t at = 0; (at = part.Reason.find(account, at)) != std::string::npos;
               at += tokened.size())
            part.Reason.replace(at, account.size(), tokened);
        }
      }
    }
  }
  return {};
}

}  // namespace redact
