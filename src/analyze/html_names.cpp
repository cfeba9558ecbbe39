/*
 * Writes the host name section through the shared table writer. checkHostNames runs once, and two
 * row writers, one for refusals and one for clashes, append to the page that appendTable is
 * filling. The caller's `rest` text goes to both tables and to long clash cells, so each place
 * that leaves something out uses the same words.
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
  // The headings and id are views, so their text must outlive the table; both calls below pass
  // literals.
  return {.id = id, .heads = std::move(heads), .rest = rest, .budget = kSectionBytes / 2};
}

}  // namespace

void appendNameCheck(std::string& page, const Estate& e, std::string_view rest) {
  const NameCheck check = checkHostNames(e.Nodes);
  page +=
      "<section id=\"names\"><h2>Zabbix host names</h2><p class=\"note\">Zabbix 7.0 takes "
      "letters, digits, spaces, dots, dashes and underscores in a technical host name, at "
      "most 128 characters; other characters are shown replaced with an underscore. Visible "
      "names must be unique too.</p>\n";
  // Captures the page by reference, so it may run only while this function does.
  auto refused = [&](const NameCheck::Refused& r) {
    const Node& n = (*e.Nodes)[r.node];
    page += "<tr><td class=\"num\">" + num(n.ID) + "</td><td class=\"name\">";
    appendCell(page, n.Caption);
    page += "</td><td><code>";
    if (r.name.empty()) {
      page += "</code><span class=\"more\">(none: the caption is empty)</span>";
    } else {
      appendEscaped(page, r.name);
      page += "</code>";
    }
    page += "</td></tr>\n";
  };
  // The heading call also decides whether a table follows.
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
      // Limits the nodes in one cell, apart from the table's own limits, so that a name shared by
      // thousands of nodes does not fill the table's bytes in a single row.
      if (listed == kClashNodes) break;
      const Node& n = (*e.Nodes)[i];
      page += listed++ == 0 ? "" : "<br>";
      page += "node:" + num(n.ID) + " ";
      appendCell(page, n.Caption, 80);
    }
    // Counts what the loop left out: 26 nodes with 20 listed leaves 6.
    if (c.nodes.size() > listed)
      page += "<br><span class=\"more\">" + andMore(c.nodes.size() - listed, rest) + "</span>";
    page += std::string("</td><td>") +
            (c.sameCaption ? "same caption" : "different captions, same host name") +
            "</td></tr>\n";
  };
  if (appendCountHeading(page, "Names that would clash", check.clashes.size())) {
    appendTable(page, namesTable("name-clashes", {"Host name", "Nodes", "Why"}, rest),
                check.clashes, clash);
    page += "\n";
  }
  page += "</section>\n";
}

}  // namespace analyze
