/*
 * Writes the host name section with row loops of its own: captions that would be refused, then
 * names that would clash. One checkHostNames result feeds both tables, and its entries refer to
 * nodes by index into the same document. The headings carry the full counts, while each table ends
 * at a row limit or at half the section's bytes, whichever comes first, followed by the number of
 * rows left out.
 */
#include "analyze/html_escape.hpp"
#include "analyze/html_names.hpp"
#include "analyze/html_sections.hpp"

namespace analyze {

using namespace estate;

namespace {

std::string num(size_t v) {
  return std::to_string(v);
}

// The newline is written even when nothing was left out; with 120 entries and 100 shown, the line
// reads "and 20 more".
void appendMore(std::string& page, size_t total, size_t shown) {
  if (shown < total) page += "<p class=\"more\">and " + num(total - shown) + " more</p>";
  page += "\n";
}

}  // namespace

void appendNameCheck(std::string& page, const Estate& e) {
  const NameCheck check = checkHostNames(e.Nodes);
  page +=
      "<section id=\"names\"><h2>Zabbix host names</h2><p class=\"note\">Zabbix 7.0 takes "
      "letters, digits, spaces, dots, dashes and underscores in a technical host name, at "
      "most 128 characters; other characters are shown replaced with an underscore. Visible "
      "names must be unique too.</p>\n";
  page += "<h3>Captions Zabbix would refuse <span class=\"count\" data-count=\"" +
          num(check.refused.size()) + "\">(" + num(check.refused.size()) + ")</span></h3>\n";
  if (check.refused.empty()) {
    page += "<p class=\"note\">None.</p>\n";
  } else {
    page +=
        "<div class=\"table-wrap\"><table class=\"sortable\" id=\"refused-names\"><thead><tr>"
        "<th>Node</th><th>Caption</th><th>Host name it would become</th></tr></thead><tbody>\n";
    // Measured from the page's present size, so earlier sections do not use up this table's share.
    const size_t stopAt = page.size() + kSectionBytes / 2;
    size_t shown = 0;
    for (const auto& r : check.refused) {
      // Tested before a row begins, so rows are always complete and the last one may run past the
      // byte limit.
      if (shown == kListRows || page.size() >= stopAt) break;
      ++shown;
      // r.node is an index the check took from e.Nodes, so the list is present here.
      const Node& n = (*e.Nodes)[r.node];
      page += "<tr><td class=\"num\">" + std::to_string(n.ID) + "</td><td class=\"name\">";
      appendCell(page, n.Caption);
      page += "</td><td><code>";
      // The code element is closed first, so the remark is not set as if it were a host name.
      if (r.name.empty()) {
        page += "</code><span class=\"more\">(none: the caption is empty)</span>";
      } else {
        appendEscaped(page, r.name);
        page += "</code>";
      }
      page += "</td></tr>\n";
    }
    page += "</tbody></table></div>";
    appendMore(page, check.refused.size(), shown);
  }
  page += "<h3>Names that would clash <span class=\"count\" data-count=\"" +
          num(check.clashes.size()) + "\">(" + num(check.clashes.size()) + ")</span></h3>\n";
  if (check.clashes.empty()) {
    page += "<p class=\"note\">None.</p>\n";
  } else {
    page +=
        "<div class=\"table-wrap\"><table class=\"sortable\" id=\"name-clashes\"><thead><tr>"
        "<th>Host name</th><th>Nodes</th><th>Why</th></tr></thead><tbody>\n";
    // A fresh limit, so a long first table does not shorten this one.
    const size_t stopAt = page.size() + kSectionBytes / 2;
    size_t shown = 0;
    for (const auto& c : check.clashes) {
      if (shown == kListRows || page.size() >= stopAt) break;
      ++shown;
      page += "<tr><td><code>";
      appendCell(page, c.name);
      page += "</code></td><td>";
      size_t listedNodes = 0;
      for (size_t i : c.nodes) {
        if (listedNodes == 20) break;
        const Node& n = (*e.Nodes)[i];
        // The count goes up as it is tested: only the first node, at 0, goes without a line break.
        page += listedNodes++ == 0 ? "" : "<br>";
        page += "node:" + std::to_string(n.ID) + " ";
        appendCell(page, n.Caption, 80);
      }
      // With 23 nodes in a clash, 20 are listed and this adds "and 3 more".
      if (c.nodes.size() > listedNodes)
        page +=
            "<br><span class=\"more\">and " + num(c.nodes.size() - listedNodes) + " more</span>";
      page += std::string("</td><td>") +
              (c.sameCaption ? "same caption" : "different captions, same host name") +
              "</td></tr>\n";
    }
    page += "</tbody></table></div>";
    appendMore(page, check.clashes.size(), shown);
  }
  page += "</section>\n";
}

}  // namespace analyze
