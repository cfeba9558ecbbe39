// The value rules inside XML alert conditions: which texts carry structure and
// stay readable, which become tokens, and which make the condition fail.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "condition/condition.hpp"

namespace condition {

// True when `text` equals one of `options` exactly.
bool oneOf(std::string_view text, std::initializer_list<std::string_view> options);

// Two or three names joined by single vertical bars, each name an ASCII letter
// followed by ASCII letters, digits, underscores and dots (Orion.Nodes|Caption,
// Orion.NodesCustomProperties|City|CustomProperties). Nothing may stand around it.
bool fieldReference(std::string_view text);

// The outcome of one text rule: the text to write and, when the text was an
// expression node type, the kind to record on the enclosing expression element.
struct TextRuleResult {
  std::string text;
  std::optional<std::string> kind;
};

// Rewrites one non-blank run of character data. `name` is the input local name of
// the element holding the text, `parent` that of the element around it (empty at
// the root) and `kind` the node type recorded on the parent.
base::Result<TextRuleResult> rewriteText(std::string_view text, std::string_view name,
                                         std::string_view parent, std::string_view kind,
                                         const TokenFn& token);

}  // namespace condition
