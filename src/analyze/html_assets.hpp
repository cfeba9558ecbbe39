// The fixed parts of the HTML assessment page: its style sheet, its small
// table script and the Content-Security-Policy that lets exactly these two run.
#pragma once

#include <string_view>

namespace analyze {

// The content of the page's one <style> element.
extern const std::string_view kPageStyle;

// The content of the page's one <script> element: sorting and filtering of the
// tables marked "sortable". The page reads the same without it.
extern const std::string_view kPageScript;

// The policy of the page's CSP meta element: nothing is loaded from anywhere;
// only the style and the script above (named by their SHA-256) apply.
extern const std::string_view kPagePolicy;

}  // namespace analyze
