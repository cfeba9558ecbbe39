/*
 * Builds the whole HTML assessment page as one string. htmlPage calls the section writers in the
 * order a reader meets them, and each appends to that string; the chart functions instead count,
 * build bars and return the SVG that barChart draws. The estate, its analysis and the optional
 * Zabbix plan are only read. A null plan drops the two Zabbix sections and changes the wording of
 * the summary, the gaps and the host name check.
 */
#include "analyze/html_page.hpp"

#include <algorithm>
#include <map>

#include "analyze/html_alerts.hpp"
#include "analyze/html_assets.hpp"
#include "analyze/html_chart.hpp"
#include "analyze/html_gaps.hpp"
#include "analyze/html_names.hpp"
#include "analyze/html_table.hpp"
#include "analyze/html_text.hpp"
#include "analyze/html_zabbix.hpp"
#include "analyze/html_zabbix_alerts.hpp"
#include "analyze/sections.hpp"
#include "base/time.hpp"

namespace analyze {

using namespace estate;

namespace {

// Vendors drawn one by one; the rest share one bar.
constexpr size_t kVendorBars = 12;
// Alerts in the chart of the most fired ones.
constexpr size_t kTopAlerts = 20;
// Modules the source names (a server has a dozen or two), and their characters.
constexpr size_t kModules = 40;
constexpr size_t kModuleChars = 100;

void appendSource(std::string& page, const Estate& e) {
  const auto& s = e.Source;
  page += "<section id=\"source\"><h2>Source</h2><dl class=\"source\">";
  page += "<dt>Product</dt><dd data-key=\"product\">";
  // Joined before appendCell, so product and version are cut and isolated as one text. The space
  // goes in when both are present: product "P" with no version gives "P" without a trailing space.
  appendCell(page, s.Product + (s.Product.empty() || s.Version.empty() ? "" : " ") + s.Version);
  page += "</dd><dt>Modules</dt><dd data-key=\"modules\">";
  // With 43 modules, 40 are shown and andMore is given 3. A missing list and an empty one both
  // read "none".
  if (s.Modules && !s.Modules->empty()) {
    const size_t shown = std::min(s.Modules->size(), kModules);
    for (size_t i = 0; i < shown; ++i) {
      if (i > 0) page += ", ";
      appendCell(page, (*s.Modules)[i], kModuleChars);
    }
    if (shown < s.Modules->size()) {
      page += " <span class=\"more\">" + andMore(s.Modules->size() - shown, kRestInDocument) +
              "</span>";
    }
  } else {
    page += "none";
  }
  page += "</dd><dt>Extracted at</dt><dd data-key=\"extracted-at\">";
  page += s.ExtractedAt.isZero() ? std::string("unknown") : base::formatRFC3339(s.ExtractedAt);
  page += "</dd><dt>Redacted</dt><dd data-key=\"redacted\">";
  page += s.Redacted ? "yes: names, addresses and condition values are keyed tokens"
                     : "no: the page shows names and addresses of the estate";
  page += "</dd><dt>Alert history</dt><dd data-key=\"alert-history\">";
  page += e.AlertHistoryAvailable ? "available (fire counts of the last 12 months)"
                                  : "unavailable (fire counts unknown)";
  page += "</dd></dl></section>\n";
}

// Nothing here is escaped, so key, value and label must be the page's own words and numbers, not
// text from the document. warn adds the class alert, which the style sheet gives the warning
// colour.
void tile(std::string& page, const char* key, const std::string& value, const char* label,
          bool warn = false) {
  page += "<div class=\"tile";
  if (warn) page += " alert";
  page += "\" data-key=\"";
  page += key;
  page += "\"><span class=\"value\">";
  page += value;
  page += "</span><span class=\"label\">";
  page += label;
  page += "</span></div>";
}

// What the summary's note says of templates: with the import files, what they
// do; without them, that none are inferred.
std::string templateNote(const zabbix::Plan* zabbix) {
  if (zabbix == nullptr) {
    return "Template mapping is not available in the pilot; no template assignments are "
           "inferred.";
  }
  const size_t pollers = zabbix->pollers.size();
  return "The Zabbix import files link every host to templates (the site's rules, then the "
         "family table, then a fallback) and emit " +
         num(pollers) + (pollers == 1 ? " custom poller" : " custom pollers") +
         " as templates: see the Zabbix import section below.";
}

void appendSummary(std::string& page, const Estate& e, const Analysis& a,
                   const zabbix::Plan* zabbix) {
  const Tally& t = a.tally;
  page += "<section id=\"summary\"><h2>Summary</h2><div class=\"tiles\">";
  tile(page, "nodes", num(countOf(e.Nodes)), "Nodes");
  tile(page, "interfaces", num(countOf(e.Interfaces)), "Interfaces");
  tile(page, "volumes", num(countOf(e.Volumes)), "Volumes");
  tile(page, "groups", num(countOf(e.Groups)), "Groups");
  tile(page, "custom-pollers", num(countOf(e.CustomPollers)), "Custom pollers");
  tile(page, "alerts", num(countOf(e.AlertDefinitions)), "Alerts");
  tile(page, "subnets", num(countOf(e.Subnets)), "Subnets");
  tile(page, "inventory-records", num(countOf(e.DeviceInventory)), "Inventory records");
  // The label is a temporary string: its c_str() is valid until this call ends, and tile has
  // copied the text into the page by then.
  tile(page, "signal-coverage", t.coverage + "%",
       ("Signal coverage (" + num(t.covered) + "/" + num(countOf(e.Nodes)) + " nodes)").c_str());
  tile(page, "unmanaged", num(t.unmanaged), "Unmanaged nodes", t.unmanaged > 0);
  tile(page, "down", num(t.down), "Down nodes", t.down > 0);
  tile(page, "unassigned", num(t.unassigned), "Unassigned custom pollers", t.unassigned > 0);
  tile(page, "gaps", num(a.gaps.size()), "Gaps", !a.gaps.empty());
  page +=
      "</div><p class=\"note\">Signal coverage: nodes with a vendor, machine type or "
      "sysObjectID. ";
  page += templateNote(zabbix);
  page += "</p></section>\n";
}

// The map's keys are views into the nodes' vendor strings and sort by name, so vendors with equal
// counts keep that order through ranked.
std::string vendorChart(const Estate& e) {
  std::map<std::string_view, int64_t> counts;
  if (e.Nodes) {
    for (const auto& n : *e.Nodes) ++counts[n.Vendor];
  }
  std::vector<Bar> bars;
  for (const auto& [vendor, n] : counts)
    bars.push_back({vendor.empty() ? std::string("(no vendor)") : std::string(vendor), n, ""});
  // ranked must run first, as withOthers keeps the leading bars: of 15 vendors the 12 largest stay
  // and the other 3 are summed into one bar.
  bars = withOthers(ranked(std::move(bars)), kVendorBars, "other vendors");
  return barChart("vendors", "Device types by vendor (nodes)", bars, "no nodes");
}

std::string statusChart(const Estate& e) {
  int64_t up = 0, down = 0, unmanaged = 0, other = 0;
  if (e.Nodes) {
    for (const auto& n : *e.Nodes) {
      // Tested first, so a node in maintenance counts as unmanaged even when its status is down.
      // Each node lands in exactly one count, so the four bars add up to the number of nodes.
      if (n.Status == kNodeStatusUnmanaged || n.InMaintenance) {
        ++unmanaged;
      } else if (n.Status == kNodeStatusDown) {
        ++down;
      } else if (n.Status == 1) {
        ++up;
      } else {
        ++other;
      }
    }
  }
  // Left empty without nodes, so that barChart draws its "no nodes" text and not four zero bars.
  std::vector<Bar> bars;
  if (countOf(e.Nodes) > 0)
    bars = {{"up", up, ""}, {"down", down, ""}, {"unmanaged", unmanaged, ""}, {"other", other, ""}};
  return barChart("status", "Nodes by status", bars, "no nodes");
}

std::string speedChart(const Estate& e) {
  static const char* const kBands[] = {
      "unknown (0)",      "below 100 Mbit/s",   "100 Mbit/s to < 1 Gbit/s",
      "1 to < 10 Gbit/s", "10 to < 100 Gbit/s", "100 Gbit/s and above",
  };
  int64_t counts[6] = {};
  if (e.Interfaces) {
    for (const auto& i : *e.Interfaces) {
      const double s = i.IfSpeed;
      // !(s > 0) also sends negative values and NaN to band 0; NaN would fail the later tests and
      // end in band 5. Lower limits are inclusive: 1e9 is not below 1e9 and lands in band 3, which
      // starts at 1 Gbit/s. The band indexes both kBands and counts, so the three change together.
      int band = !(s > 0) ? 0 : s < 1e8 ? 1 : s < 1e9 ? 2 : s < 1e10 ? 3 : s < 1e11 ? 4 : 5;
      ++counts[band];
    }
  }
  std::vector<Bar> bars;
  if (countOf(e.Interfaces) > 0) {
    for (int b = 0; b < 6; ++b) bars.push_back({kBands[b], counts[b], ""});
  }
  return barChart("speeds", "Interfaces by speed band", bars,
                  e.Interfaces ? "no interfaces" : "no interface data (NPM absent)");
}

std::string alertChart(const Estate& e) {
  std::vector<Bar> bars;
  if (e.AlertHistoryAvailable && e.AlertDefinitions) {
    for (const auto& a : *e.AlertDefinitions) {
      // Alerts that did not fire get no bar. The ID in the note tells apart alerts of the same
      // name.
      if (a.FireCount12Months > 0)
        bars.push_back({a.Name, a.FireCount12Months, " (alert:" + num(a.ID) + ")"});
    }
    bars = ranked(std::move(bars));
    // Cut after ranking, so the alerts that fired most stay. The rest are dropped, not summed into
    // a bar of their own.
    if (bars.size() > kTopAlerts) bars.resize(kTopAlerts);
  }
  return barChart("alerts", "Alerts that fired most (last 12 months)", bars,
                  e.AlertHistoryAvailable ? "no alert fired in the last 12 months"
                                          : "alert history unavailable");
}

std::string gapChart(const Analysis& a) {
  std::vector<Bar> bars;
  std::map<std::string_view, size_t> at;
  for (const auto& g : a.gaps) {
    // The positions in at hold until ranked reorders the bars, so all counting is done first.
    // Kinds with equal counts end in order of first appearance.
    auto [it, fresh] = at.try_emplace(g.Kind, bars.size());
    if (fresh) bars.push_back({g.Kind, 0, ""});
    ++bars[it->second].value;
  }
  return barChart("gaps", "Gaps by kind",
                  withOthers(ranked(std::move(bars)), kChartBars, "other kinds"), "no gaps");
}

void appendCharts(std::string& page, const Estate& e, const Analysis& a) {
  page += "<section id=\"charts\"><h2>Charts</h2><div class=\"charts\">\n";
  page += vendorChart(e);
  page += statusChart(e);
  page += speedChart(e);
  page += alertChart(e);
  page += gapChart(a);
  page += "</div></section>\n";
}

}  // namespace

std::string htmlPage(const Estate& e, const Analysis& a, const zabbix::Plan* zabbix) {
  std::string page;
  // 1 MiB up front spares repeated reallocation as sections are appended; a longer page still
  // grows.
  page.reserve(1 << 20);
  page += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  // The policy must stand before the style element: a policy in a meta element does not cover
  // content that comes before it.
  page += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  page += kPagePolicy;
  page += "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<meta name=\"generator\" content=\"tarnwick analyze\">\n";
  page += "<title>Estate report (Zabbix 7.0 LTS assessment)</title>\n<style>";
  // Goes in directly after the tag and unchanged: the policy's hash covers the element's whole
  // content, so one added newline would make the browser ignore the style. The same holds for
  // kPageScript below.
  page += kPageStyle;
  page += "</style>\n</head>\n<body>\n<main>\n";
  page += "<h1>Estate report (Zabbix 7.0 LTS assessment)</h1>\n";
  page +=
      "<p class=\"note\">The complete lists are in estate-report.md and gaps.json beside "
      "this page.</p>\n";
  appendPartialNote(page, e);
  appendSource(page, e);
  appendSummary(page, e, a, zabbix);
  appendCharts(page, e, a);
  appendAlertInventory(page, e);
  const Subjects subjects = indexSubjects(e);
  appendGapGroups(page, e, a, subjects, zabbix != nullptr);
  // With the import files, mapping.csv says what every node became.
  appendNameCheck(page, e, zabbix, zabbix != nullptr ? kRestInMapping : kRestInDocument);
  if (zabbix != nullptr) {
    appendZabbixSection(page, e, *zabbix);
    appendZabbixAlertsSection(page, e, *zabbix);
  }
  appendCandidateList(page, e, a, subjects);
  // The script stands last because it looks up the tables as soon as it runs, and they must be in
  // the document by then.
  page += "</main>\n<script>";
  page += kPageScript;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace analyze
