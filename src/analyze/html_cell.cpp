#include "analyze/html_escape.hpp"
#include "analyze/html_sections.hpp"

namespace analyze {

void appendCell(std::string& page, std::string_view s, size_t maxChars) {
  // Each text in an element of its own that isolates its direction: a
  // right-to-left text does not carry what follows it in the cell.
  const size_t n = charCount(s);
  page += "<bdi>";
  if (n <= maxChars) {
    appendEscaped(page, s);
    page += "</bdi>";
    return;
  }
  appendEscaped(page, cutText(s, maxChars));
  page += "</bdi> <span class=\"more\">(" + std::to_string(n) + " characters)</span>";
}

}  // namespace analyze
