/*
 * Writes two page sections from the analysis's gap list: the gaps grouped by kind, and the
 * do-not-migrate candidates. indexSubjects turns the estate's IDs into positions once, and
 * subjectName then resolves each gap's reference through that index. The index holds positions and
 * string views, not copies, so it must be used with the same Estate, unchanged. Both sections
 * collect pointers to gaps and hand them to appendGapTable.
 */
#include "analyze/html_gaps.hpp"

#include <map>

#include "analyze/html_table.hpp"
#include "analyze/html_text.hpp"

namespace analyze {

using namespace estate;

namespace {

// What each kind of gap means for the migration; a kind this system does not
// record (from a document written elsewhere) has no explanation of its own.
// With the import files, custom pollers are no longer only inventoried.
std::string_view explanation(std::string_view kind, bool importFiles) {
  if (importFiles && kind == name(GapKind::PollerNotEmitted)) {
    return "Custom pollers are inventoried; the Zabbix import files emit those they translate "
           "as templates (the detail names the template) and the Zabbix section lists the rest.";
  }
  const GapKindRow* row = findGapKind(kind);
  return row != nullptr ? row->explanation : "Recorded in the estate document.";
}

// A table of gaps, no row begun once the page has reached `stopAt` bytes,
// then "\n".
void appendGapTable(std::string& page, const Estate& e, const Subjects& subjects,
                    const std::vector<const Gap*>& gaps, bool withKind, size_t stopAt) {
  // stopAt is a size of the whole page, not of this table, so tables given the same value draw on
  // one budget.
  Table table{.id = {}, .heads = {}, .rest = kRestInGaps, .stopAt = stopAt};
  if (withKind) table.heads.push_back("Kind");
  table.heads.insert(table.heads.end(), {"Subject", "Name", "Detail"});
  appendTable(page, table, gaps, [&](const Gap* g) {
    page += "<tr>";
    if (withKind) {
      page += "<td>";
      appendCell(page, g->Kind);
      page += "</td>";
    }
    page += "<td>";
    appendCell(page, g->SubjectRef);
    page += "</td><td class=\"name\">";
    // An unresolved reference leaves this cell empty; the cell before it still shows the reference
    // itself.
    appendCell(page, subjectName(subjects, e, g->SubjectRef));
    page += "</td><td>";
    appendCell(page, g->Detail);
    page += "</td></tr>\n";
  });
  page += "\n";
}

// Takes decimal digits and nothing else: no sign, no space. With at most 18 digits the value stays
// below 10^18, so v cannot overflow int64_t; 19 digits are refused even where they would fit. On
// failure out is left as it was.
bool parseID(std::string_view s, int64_t& out) {
  if (s.empty() || s.size() > 18) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

// Where an ID occurs twice, try_emplace keeps the first position. A missing list leaves its map
// empty.
Subjects indexSubjects(const Estate& e) {
  Subjects s;
  if (e.Nodes) {
    s.nodes.reserve(e.Nodes->size());
    for (size_t i = 0; i < e.Nodes->size(); ++i) s.nodes.try_emplace((*e.Nodes)[i].ID, i);
  }
  if (e.AlertDefinitions) {
    for (size_t i = 0; i < e.AlertDefinitions->size(); ++i)
      s.alerts.try_emplace((*e.AlertDefinitions)[i].ID, i);
  }
  if (e.CustomPollers) {
    for (size_t i = 0; i < e.CustomPollers->size(); ++i)
      s.pollers.try_emplace((*e.CustomPollers)[i].ID, i);
  }
  return s;
}

// For "node:17", substr(5) gives "17", parseID 17, and the map its position in e.Nodes. A hit
// proves that the list exists, so it is dereferenced without a check. An ID that does not parse
// matches no later prefix and ends in the empty result.
std::string_view subjectName(const Subjects& s, const Estate& e, std::string_view ref) {
  int64_t id = 0;
  if (ref.starts_with("node:") && parseID(ref.substr(5), id)) {
    auto it = s.nodes.find(id);
    if (it != s.nodes.end()) return (*e.Nodes)[it->second].Caption;
  } else if (ref.starts_with("alert:") && parseID(ref.substr(6), id)) {
    auto it = s.alerts.find(id);
    if (it != s.alerts.end()) return (*e.AlertDefinitions)[it->second].Name;
  } else if (ref.starts_with("poller:")) {
    auto it = s.pollers.find(ref.substr(7));
    if (it != s.pollers.end()) return (*e.CustomPollers)[it->second].Name;
  }
  return {};
}

void appendGapGroups(std::string& page, const Estate& e, const Analysis& a,
                     const Subjects& subjects, bool importFiles) {
  // Kinds in the order they first appear in the gap list.
  std::vector<std::vector<const Gap*>> groups;
  std::map<std::string_view, size_t> at;
  for (const auto& g : a.gaps) {
    // groups.size() is the index the next new group will get. Kinds A, B, A give A index 0 and B
    // index 1, with groups of 2 and 1.
    auto [it, fresh] = at.try_emplace(g.Kind, groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(&g);
  }
  page += "<section id=\"gaps\"><h2>Gaps by kind</h2>";
  if (groups.empty()) page += "<p class=\"note\">No gaps.</p>";
  // Set once for all groups, so one long kind can use up the bytes and leave later kinds to the
  // closing count.
  const size_t stopAt = page.size() + kLargeSectionBytes;
  const size_t shown =
      appendEntries(page, groups, stopAt, [&](const std::vector<const Gap*>& group) {
        const std::string& kind = group.front()->Kind;
        page += "<div class=\"gap-group\" data-kind=\"";
        appendEscaped(page, cutText(kind, kCellChars));
        page += "\" data-count=\"" + num(group.size()) + "\"><h3>";
        appendCell(page, kind);
        page += " <span class=\"count\">(" + num(group.size()) + ")</span></h3><p class=\"note\">";
        appendEscaped(page, explanation(kind, importFiles));
        page += "</p>\n";
        appendGapTable(page, e, subjects, group, false, stopAt);
        page += "</div>\n";
      });
  if (shown < groups.size()) {
    size_t rest = 0;
    for (size_t i = shown; i < groups.size(); ++i) rest += groups[i].size();
    page += "<p class=\"more\">" +
            andMore(groups.size() - shown,
                    " kinds (" + num(rest) + " gaps)" + std::string(kRestInGaps)) +
            "</p>\n";
  }
  page += "</section>\n";
}

void appendCandidateList(std::string& page, const Estate& e, const Analysis& a,
                         const Subjects& subjects) {
  std::vector<const Gap*> listed;
  for (const auto& g : a.gaps) {
    if (doNotMigrate(g)) listed.push_back(&g);
  }
  // The numbers in the note come from the tally, so they stay complete when the table below is
  // cut.
  const Tally& t = a.tally;
  page +=
      "<section id=\"candidates\"><h2>Do not migrate candidates</h2><p class=\"note\">"
      "Unmanaged nodes: " +
      num(t.unmanaged) + "; down nodes: " + num(t.down) +
      "; unassigned custom pollers: " + num(t.unassigned) + ".</p>\n";
  if (listed.empty()) {
    page += "<p class=\"note\">No candidates.</p>";
  } else {
    appendGapTable(page, e, subjects, listed, true, page.size() + kSectionBytes);
  }
  page += "</section>\n";
}

}  // namespace analyze
