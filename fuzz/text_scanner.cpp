// The text condition scanner: no crash, and every word and literal of its output
// is a kept keyword, one of the kept field names, or a token.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "condition/output_check.hpp"
#include "condition/text.hpp"
#include "fuzz_tokens.hpp"
#include "redact/token.hpp"

using fuzzing::tokens;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto out = condition::redactTextCondition(input, tokens());
  if (!out) {
    if (out.error().text != "unterminated alert condition literal") std::abort();
    return 0;
  }
  std::string leak = checks::textLeak(*out);
  if (!leak.empty()) {
    std::fprintf(stderr, "scanner output keeps a value in clear: %s\n", leak.c_str());
    std::abort();
  }
  return 0;
}
