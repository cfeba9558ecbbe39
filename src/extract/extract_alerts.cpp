// Alert definitions, and their fire counts and last firing from the history.
#include <unordered_map>

#include "extract/extract_steps.hpp"
#include "extract/rows.hpp"

namespace estate {
namespace {

bool before(const base::Time& a, const base::Time& b) {
  return a.unix < b.unix || (a.unix == b.unix && a.nsec < b.nsec);
}

}  // namespace

base::Time historyWindowStart(const base::Time& extractedAt) {
  return base::addYears(extractedAt, -1);
}

base::Result<base::Time> parseHistoryTime(std::string_view text) {
  std::optional<base::Time> t = base::parseRFC3339(text);
  if (!t) {
    std::string q;
    json::appendString(q, text);
    return base::fail("parsing time " + q + " as RFC 3339: invalid date-time");
  }
  return *t;
}

base::Status readAlertDefinitions(Run& r) {
  auto alerts = r.read<Alert>(bindings::kAlerts);
  if (!alerts) return std::unexpected(alerts.error());
  r.e.AlertDefinitions = std::move(*alerts);
  return {};
}

base::Status readAlertHistory(Run& r) {
  std::vector<HistoryEntityRow> entities;
  auto st =
      r.c.Query(r.ctx, "SELECT FullName FROM Metadata.Entity WHERE FullName = 'Orion.AlertHistory'",
                nullptr, entities);
  if (!st) return base::failWrap("alert history capability", st.error());
  if (entities.empty()) return {};

  auto objects = r.read<AlertObjectRow>(bindings::kAlertObjects);
  if (!objects) return base::failWrap("alert objects", objects.error());
  std::unordered_map<int64_t, int64_t> byObject;
  for (const auto& o : *objects) byObject[o.AlertObjectID] = o.AlertID;
  objects->clear();
  objects->shrink_to_fit();

  std::unordered_map<int64_t, Alert*> byAlert;
  for (auto& a : *r.e.AlertDefinitions) byAlert[a.ID] = &a;
  std::unordered_map<int64_t, base::Time> lastByAlert;
  const base::Time windowStart = historyWindowStart(r.e.Source.ExtractedAt);

  // History rows are folded as they arrive instead of being held: a bad time
  // stamp is reported only once every page has been read and decoded, so read
  // failures come first, as they would with the rows held in full.
  std::optional<base::Error> stampError;
  st = eachRow<AlertHistoryRow>(r.ctx, r.c, bindings::kAlertHistory, r.progress,
                                [&](const AlertHistoryRow& h) -> base::Status {
                                  if (stampError) return {};
                                  auto obj = byObject.find(h.AlertObjectID);
                                  int64_t alertID = obj == byObject.end() ? 0 : obj->second;
                                  auto def = byAlert.find(alertID);
                                  if (def == byAlert.end()) return {};
                                  auto t = parseHistoryTime(h.TimeStamp);
                                  if (!t) {
                                    stampError =
                                        base::wrap("invalid alert history timestamp", t.error());
                                    return {};
                                  }
                                  Alert& a = *def->second;
                                  if (!before(*t, windowStart)) ++a.FireCount12Months;
                                  base::Time& last = lastByAlert.try_emplace(alertID).first->second;
                                  if (before(last, *t)) {
                                    last = *t;
                                    a.LastFired = base::formatRFC3339(base::Time{t->unix, 0, 0});
                                  }
                                  return {};
                                });
  if (!st) return base::failWrap("alert history", st.error());
  if (stampError) return std::unexpected(*stampError);
  r.e.AlertHistoryAvailable = true;
  return {};
}

}  // namespace estate
