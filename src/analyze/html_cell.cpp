#include "analyze/html_escape.hpp"
#include "analyze/html_sections.hpp"

namespace analyze {

void appendCell(std::string& page, std::string_view s, size_t maxChars) {
  const size_t n = charCount(s);
  if (n <= maxChars) {
    appendEscaped(page, s);
    return;
  }
  appendEscaped(page, cutText(s, maxChars));
  page += " <span class=\"more\">(" + std::to_string(n) + " characters)</span>";
}

}  // namespace analyze
