// XML alert conditions: a streaming walk that keeps the structure readable and
// turns names and values into tokens, refusing anything it cannot vouch for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "condition/condition.hpp"

namespace condition {

struct XMLRedaction {
  std::string text;       // the rewritten markup
  uint64_t consumed = 0;  // input bytes up to the end of the root element
};

// Reads exactly one root element from `value` and rewrites it; whatever follows
// the root element is not read.
base::Result<XMLRedaction> redactXMLCondition(std::string_view value, const TokenFn& token);

// The name itself when it belongs to the structural vocabulary, its token otherwise.
std::string structuralName(std::string_view name, const TokenFn& token);

// True for the namespace names a condition may use (the empty one included).
bool knownXMLNamespace(std::string_view space);

}  // namespace condition
