/*
 * Decides, for one run of character data at a time, whether it is written back as it stands,
 * replaced by its token, or makes the rewrite fail. rewriteText looks at the element's name and
 * its surroundings, then at the text, and a text that no rule claims falls through to the token.
 * Nothing is stored here: a node type is handed back as the kind, and the Value rules apply only
 * if the caller passes that kind in again.
 */
#include "condition/xml_rules.hpp"

#include "condition/unicode.hpp"

namespace condition {

namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// An ASCII letter followed by ASCII letters, digits, underscores and dots.
bool fieldName(std::string_view s) {
  if (s.empty() || !isLetter(s[0])) return false;
  for (char c : s.substr(1)) {
    if (!isLetter(c) && !isDigit(c) && c != '_' && c != '.') return false;
  }
  return true;
}

bool expressionElement(std::string_view name) {
  return oneOf(name, {"Expr", "ExprTree"});
}

bool knownOperator(std::string_view text) {
  // The upper-case form serves the comparison only: "like" matches LIKE, yet rewriteText keeps it
  // in lower case. No upper-case form means no known operator.
  auto upper = upperIfASCII(text);
  return upper && oneOf(*upper, {"AND", "OR", "NOT", "=", "<>", "<", ">", "<=", ">=", "LIKE", "IN",
                                 "IS NULL", "!=", "ISNULL", "ISNOTNULL"});
}

bool eventReference(std::string_view text) {
  for (std::string_view prefix :
       {std::string_view("[createEvent]."), std::string_view("[updateEvent].")}) {
    if (text.starts_with(prefix)) return fieldReference(text.substr(prefix.size()));
  }
  return false;
}

}  // namespace

bool oneOf(std::string_view text, std::initializer_list<std::string_view> options) {
  for (auto option : options) {
    if (text == option) return true;
  }
  return false;
}

bool fieldReference(std::string_view text) {
  size_t names = 0;
  for (;;) {
    size_t bar = text.find('|');
    // Without a further bar, substr takes the whole rest, so the last name is checked too. "A||B"
    // and "A|" fail here on an empty name.
    if (!fieldName(text.substr(0, bar))) return false;
    ++names;
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return names == 2 || names == 3;
}

base::Result<TextRuleResult> rewriteText(std::string_view text, std::string_view name,
                                         std::string_view parent, std::string_view kind,
                                         const TokenFn& token) {
  auto keep = [&] { return TextRuleResult{std::string(text), std::nullopt}; };
  auto tokenise = [&] { return TextRuleResult{token(text), std::nullopt}; };

  if (name == "NodeType" && expressionElement(parent)) {
    if (!oneOf(text, {"Field", "Constant", "Operator", "Event"})) {
      return base::fail("unsupported alert expression node type");
    }
    return TextRuleResult{std::string(text), std::string(text)};
  }
  if (name == "Value" && expressionElement(parent)) {
    if (kind == "Field") {
      if (!fieldReference(text)) return base::fail("unsupported alert field reference");
      return keep();
    }
    if (kind == "Operator") {
      if (!knownOperator(text)) return base::fail("unsupported alert expression operator");
      return keep();
    }
    // Unlike a field or an operator, an event text that does not parse is no error; it becomes a
    // token.
    if (kind == "Event") return eventReference(text) ? keep() : tokenise();
    return tokenise();
  }
  if (name == "ChainType" &&
      oneOf(text, {"Trigger", "Reset", "ResetCustom", "ResetWhenTriggered", "ResetInverseToTrigger",
                   "ResetAfterTimeout", "NoReset"})) {
    return keep();
  }
  if (name == "ConditionTypeID" && text == "Core.Dynamic") return keep();
  if (name == "ConjunctionOperator" && oneOf(text, {"None", "And", "Or"})) return keep();
  return tokenise();
}

}  // namespace condition
