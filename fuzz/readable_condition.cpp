// The readable conditions of the HTML page: no crash, no read past the input,
// and, once escaped for the page, nothing that a browser could take for markup.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analyze/html_text.hpp"
#include "base/text.hpp"
#include "condition/readable.hpp"

namespace {

// Empty when `html` is plain escaped text: no < > " ', every & opens one of the
// five references the escaper writes, and valid UTF-8 throughout.
std::string leak(std::string_view html) {
  for (size_t i = 0; i < html.size();) {
    char c = html[i];
    if (c == '<' || c == '>' || c == '"' || c == '\'') return "markup character";
    if (c == '&') {
      bool known = false;
      for (std::string_view ref : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
        known = known || html.substr(i).starts_with(ref);
      if (!known) return "bare ampersand";
    }
    size_t n = base::decodeUTF8(html, i).len;
    if (n == 0) return "invalid UTF-8";
    i += n;
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // What the page shows: the readable form, or the raw text when there is none.
  auto readable = condition::renderCondition(input);
  std::string why = leak(analyze::escapeHTML(readable ? *readable : std::string(input)));
  if (!why.empty()) {
    std::fprintf(stderr, "escaped condition: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
