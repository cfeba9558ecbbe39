/*
 * Appends text to an HTML page escaped, shortened to maxChars characters with the full count after
 * it.
 */
#include "assess/html_escape.hpp"
#include "assess/html_sections.hpp"

namespace assess {

void appendCell(std::string& page, std::string_view s, size_t maxChars) {
  const size_t n = charCount(s);
  if (n <= maxChars) {
    appendEscaped(page, s);
    return;
  }
  // Cut before escaping, so the limit counts source characters and no escape is split.
  appendEscaped(page, cutText(s, maxChars));
  page += " <span class=\"more\">(" + std::to_string(n) + " characters)</span>";
}

}  // namespace assess
