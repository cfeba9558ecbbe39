// Alert definitions, and their fire counts and last firing from the history.
#include "checkpoint/checkpoint.hpp"
#include "extract/extract_steps.hpp"
#include "extract/id_map.hpp"
#include "extract/rows.hpp"

namespace extract {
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
  auto alerts = r.read<estate::Alert>(bindings::kAlerts);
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
  IDMap<int64_t> byObject(objects->size());
  for (const auto& o : *objects) byObject.set(o.AlertObjectID, o.AlertID);
  *objects = {};  // its blocks go back

  // Per alert ID, the definition that takes its firings (the last of that ID)
  // and the latest firing seen, written out once the history is read.
  struct Fired {
    estate::Alert* alert = nullptr;
    base::Time last;
    bool seen = false;
  };
  std::vector<Fired> fired;
  IDMap<size_t> byAlert(r.e.AlertDefinitions->size());
  for (auto& a : *r.e.AlertDefinitions) {
    if (const size_t* i = byAlert.find(a.ID)) {
      fired[*i].alert = &a;
    } else {
      byAlert.set(a.ID, fired.size());
      fired.emplace_back().alert = &a;
    }
  }
  const base::Time windowStart = historyWindowStart(r.e.Source.ExtractedAt);

  // History rows are folded as they arrive instead of being held: a bad time
  // stamp is reported only once every page has been read and decoded, so read
  // failures come first, as they would with the rows held in full.
  std::optional<base::Error> stampError;
  st = eachRow<AlertHistoryRow>(r.ctx, r.c, bindings::kAlertHistory, r.progress,
                                [&](const AlertHistoryRow& h) -> base::Status {
                                  if (stampError) return {};
                                  const int64_t* alertID = byObject.find(h.AlertObjectID);
                                  const size_t* def = byAlert.find(alertID ? *alertID : 0);
                                  if (def == nullptr) return {};
                                  auto t = parseHistoryTime(h.TimeStamp);
                                  if (!t) {
                                    stampError =
                                        base::wrap("invalid alert history timestamp", t.error());
                                    // Its page is not kept in the checkpoint.
                                    if (r.progress.checkpoint) r.progress.checkpoint->drop();
                                    return {};
                                  }
                                  Fired& f = fired[*def];
                                  if (!before(*t, windowStart)) ++f.alert->FireCount12Months;
                                  if (before(f.last, *t)) {
                                    f.last = *t;
                                    f.seen = true;
                                  }
                                  return {};
                                });
  if (!st) return base::failWrap("alert history", st.error());
  if (stampError) return std::unexpected(*stampError);
  for (const Fired& f : fired) {
    if (f.seen) f.alert->LastFired = base::formatRFC3339(base::Time{f.last.unix, 0, 0});
  }
  r.e.AlertHistoryAvailable = true;
  return {};
}

}  // namespace extract
