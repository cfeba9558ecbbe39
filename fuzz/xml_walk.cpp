// The XML condition walk: no crash, no read past the input, and on success an
// output that is well-formed and holds only structural names, allowed namespaces,
// kept values and tokens.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "condition/output_check.hpp"
#include "condition/xml.hpp"
#include "fuzz_tokens.hpp"
#include "redact/token.hpp"

using fuzzing::tokens;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto out = condition::redactXMLCondition(input, tokens());
  if (!out) return 0;
  if (out->consumed > size) std::abort();
  // A CDATA section splits a text into runs that the output joins again.
  bool strictText = input.find("<![CDATA[") == std::string_view::npos;
  std::string leak = checks::xmlLeak(out->text, strictText);
  if (!leak.empty()) {
    std::fprintf(stderr, "walk output: %s\n", leak.c_str());
    std::abort();
  }
  return 0;
}
