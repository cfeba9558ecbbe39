/*
 * Writes the section on node captions as Zabbix host names: a table of captions that would be
 * refused and a table of names that would clash. checkHostNames makes the decisions; the code here
 * words them and lays out the rows, one lambda per table. Its results hold positions, which index
 * e.Nodes and, with a plan, plan->nodes alike, so the plan must come from the same estate.
 */
#include "analyze/html_names.hpp"

#include "analyze/host_names.hpp"
#include "analyze/html_table.hpp"
#include "analyze/html_text.hpp"

namespace analyze {

using namespace estate;

namespace {

// Nodes named in one clash's cell.
constexpr size_t kClashNodes = 20;

// One of the section's two tables; each has half the section's bytes.
Table namesTable(std::string_view id, std::vector<std::string_view> heads, std::string_view rest) {
  // Halving the bytes keeps a full first table from taking the second one's share.
  return {.id = id, .heads = std::move(heads), .rest = rest, .budget = kSectionBytes / 2};
}

// Why the nodes of a clash are renamed.
std::string_view clashWhy(const NameCheck::Clash& c) {
  // What holds the name comes first; for a clash among nodes the first flag that is set decides,
  // so sameCaption outranks visible, and visible outranks letterCase.
  switch (c.takenBy) {
    case NameCheck::TakenBy::StockName:
      return "a stock template's or host's name";
    case NameCheck::TakenBy::Template:
      return "the name of a template the import files make or link";
    case NameCheck::TakenBy::Node:
      break;
  }
  if (c.sameCaption) return "same caption";
  if (c.visible) return "different captions, same visible name";
  return c.letterCase ? "host names that differ in letter case only"
                      : "different captions, same host name";
}

}  // namespace

void appendNameCheck(std::string& page, const Estate& e, const zabbix::Plan* plan,
                     std::string_view rest) {
  const NameCheck check = checkHostNames(e.Nodes, plan);
  page +=
      "<section id=\"names\"><h2>Zabbix host names</h2><p class=\"note\">Zabbix 7.0 takes "
      "letters, digits, spaces, dots, dashes and underscores in a technical host name, at "
      "most 128 characters; other characters are shown replaced with an underscore, and a "
      "node with nothing left is named node- and its ID. Visible names must be unique too. "
      "Names that differ in letter case only clash (the database takes them for one), and "
      "the names of the stock templates and of the host \"Zabbix server\" are taken. A node "
      "whose name is taken gets its node ID after it: all but the first node of a name nodes "
      "share, every node of a name already taken";
  // The arrow is written only with a plan, so this wording must change together with the condition
  // in the clash lambda.
  page += plan != nullptr ? "; what it gets is shown after the arrow.</p>\n" : ".</p>\n";
  // r.node is a position in e.Nodes, not a node ID; the ID shown is read from the node.
  auto refused = [&](const NameCheck::Refused& r) {
    const Node& n = (*e.Nodes)[r.node];
    page += "<tr><td class=\"num\">" + num(n.ID) + "</td><td class=\"name\">";
    appendCell(page, n.Caption);
    page += "</td><td><code>";
    appendEscaped(page, r.name);
    page += "</code></td></tr>\n";
  };
  if (appendCountHeading(page, "Captions Zabbix would refuse", check.refused.size())) {
    appendTable(page,
                namesTable("refused-names", {"Node", "Caption", "Host name it would become"}, rest),
                check.refused, refused);
    page += "\n";
  }
  auto clash = [&](const NameCheck::Clash& c) {
    page += "<tr><td><code>";
    appendCell(page, c.name);
    page += "</code></td><td>";
    size_t listed = 0;
    for (size_t i : c.nodes) {
      if (listed == kClashNodes) break;
      const Node& n = (*e.Nodes)[i];
      // The increment happens here, so below this line listed is 1 for the first node, and listed
      // > 1 means a later one.
      page += listed++ == 0 ? "" : "<br>";
      page += "node:" + num(n.ID) + " ";
      appendCell(page, n.Caption, 80);
      // What a renamed node became (the first of a name taken by a node keeps it).
      if (plan != nullptr && (listed > 1 || c.takenBy != NameCheck::TakenBy::Node)) {
        const zabbix::HostPlan& h = plan->nodes[i];
        page += " &rarr; <code>";
        // Shows the kind of name that clashed, the visible one or the technical one.
        appendCell(page, c.visible ? h.visible : h.host, 80);
        page += "</code>";
      }
    }
    // With 25 nodes the loop stops at 20 and the other 5 are reported here.
    if (c.nodes.size() > listed)
      page += "<br><span class=\"more\">" + andMore(c.nodes.size() - listed, rest) + "</span>";
    page += "</td><td>";
    page += clashWhy(c);
    page += "</td></tr>\n";
  };
  if (appendCountHeading(page, "Names that would clash", check.clashes.size())) {
    appendTable(page, namesTable("name-clashes", {"Host name", "Nodes", "Why"}, rest),
                check.clashes, clash);
    page += "\n";
  }
  page += "</section>\n";
}

}  // namespace analyze
