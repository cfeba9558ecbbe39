/*
 * Writes the markup around a list: its counted heading, the table's start and end, and the line
 * about entries left out. The page length that openTable returns is the limit for the rows drawn
 * next, and closeTable then needs the number drawn. Titles, ids and column heads go out unescaped,
 * so they must not come from an estate.
 */
#include "analyze/html_table.hpp"

#include <algorithm>

#include "analyze/html_text.hpp"

namespace analyze {

std::string andMore(size_t n, std::string_view rest) {
  std::string s = "and " + num(n) + " more";
  s += rest;
  return s;
}

void appendMore(std::string& page, size_t total, size_t shown, std::string_view rest) {
  if (shown >= total) return;
  page += "<p class=\"more\">";
  page += andMore(total - shown, rest);
  page += "</p>";
}

bool appendCountHeading(std::string& page, std::string_view title, size_t count) {
  page += "<h3>";
  page += title;
  page +=
      " <span class=\"count\" data-count=\"" + num(count) + "\">(" + num(count) + ")</span></h3>\n";
  if (count > 0) return true;
  page += "<p class=\"note\">None.</p>\n";
  return false;
}

size_t openTable(std::string& page, const Table& t) {
  page += "<div class=\"table-wrap\"><table";
  if (t.sortable) page += " class=\"sortable\"";
  if (!t.id.empty()) {
    page += " id=\"";
    page += t.id;
    page += "\"";
  }
  page += "><thead><tr>";
  for (auto h : t.heads) {
    page += "<th>";
    page += h;
    page += "</th>";
  }
  page += "</tr></thead><tbody>\n";
  // Counted from here, so the head costs no budget. The comparison prevents wraparound: a budget
  // of SIZE_MAX on a page of 1000 bytes would give a limit of 999 and no rows.
  const size_t fromRows = t.budget > SIZE_MAX - page.size() ? SIZE_MAX : page.size() + t.budget;
  return std::min(t.stopAt, fromRows);
}

void closeTable(std::string& page, const Table& t, size_t total, size_t shown) {
  page += "</tbody></table></div>";
  appendMore(page, total, shown, t.rest);
}

}  // namespace analyze
