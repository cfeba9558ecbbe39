/*
 * Writes a condition's tree as one line of infix text. renderCondition returns a text condition
 * trimmed but otherwise unchanged, and sends markup through readCondition; the resulting chain is
 * then rendered item by item, each item by its nested chain, its expression tree or its bare chain
 * type. Expressions are rendered bottom up, and each result carries the junction that joined it,
 * so the enclosing operator can decide on parentheses. The operator code indexes its operands
 * without checking, relying on the arity the tree reader has enforced.
 */
#include "condition/readable.hpp"

#include <vector>

#include "condition/condition.hpp"
#include "condition/tree.hpp"
#include "condition/unicode.hpp"
#include "condition/xml_rules.hpp"

namespace condition {

namespace {

// An empty chain of AND or OR.
constexpr std::string_view kNoCondition = "(no condition)";

// One rendered expression and whether it is a chain of AND or OR (to be put in
// parentheses inside another operator).
struct Expr {
  std::string text;
  std::string junction;  // "AND" or "OR" when joined from two or more parts
};

// Accepts an optional minus, digits and at most one dot, with at least one digit: "-3.5" and ".5"
// pass, while "", "-", "1.2.3" and "1e3" do not and are quoted.
bool numeric(std::string_view s) {
  size_t i = s.starts_with('-') ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digits;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string constant(const Node& e) {
  // Tested first, so that a null is told apart from an empty string, which is written as a pair of
  // quotes.
  if (e.nil) return "NULL";
  return numeric(e.value) ? e.value : quoted(e.value);
}

// "Orion.Nodes|Caption" as "Nodes.Caption"; with a navigation path
// ("Orion.Nodes|Status|Application.Node") as "Application.Node.Status".
std::string fieldName(std::string_view ref) {
  size_t bar = ref.find('|');
  std::string_view entity = ref.substr(0, bar);
  std::string_view rest = ref.substr(bar + 1);
  size_t bar2 = rest.find('|');
  std::string_view field = rest.substr(0, bar2);
  std::string out;
  if (bar2 != std::string_view::npos) {
    out.append(rest.substr(bar2 + 1));
  } else {
    // Only the last part of the entity is kept: "Orion.NPM.Interfaces|Name" becomes
    // "Interfaces.Name".
    size_t dot = entity.rfind('.');
    out.append(dot == std::string_view::npos ? entity : entity.substr(dot + 1));
  }
  out.push_back('.');
  out.append(field);
  return out;
}

// A LIKE pattern without wildcards inside: what it tests, in words.
std::string likeText(const std::string& left, const Node& pattern) {
  const std::string& p = pattern.value;
  // The part between the outer percent signs must be non-empty and hold no further wildcard.
  // "sw-%" becomes starts with "sw-", but "sw_%" and "%%" stay LIKE, since words would misstate
  // them.
  auto plain = [](std::string_view s) {
    return s.find_first_of("%_[") == std::string_view::npos && !s.empty();
  };
  if (!pattern.nil && p.size() >= 2) {
    std::string_view core(p);
    if (core.ends_with('%') && !core.starts_with('%') && plain(core.substr(0, core.size() - 1)))
      return left + " starts with " + quoted(core.substr(0, core.size() - 1));
    if (core.starts_with('%') && !core.ends_with('%') && plain(core.substr(1)))
      return left + " ends with " + quoted(core.substr(1));
    if (p.size() >= 3 && core.starts_with('%') && core.ends_with('%') &&
        plain(core.substr(1, core.size() - 2)))
      return left + " contains " + quoted(core.substr(1, core.size() - 2));
  }
  return left + " LIKE " + constant(pattern);
}

// An operand inside a comparison or a chain of the other junction.
std::string operand(const Expr& x, std::string_view junction) {
  // The same junction needs no parentheses, as AND within AND reads the same either way. An empty
  // junction argument matches no chain, so comparisons put parentheses around each chain.
  if (x.junction.empty() || x.junction == junction) return x.text;
  return "(" + x.text + ")";
}

Expr expression(const Node& e);

Expr operatorExpr(const Node& e) {
  const std::string& op = e.value;
  std::vector<Expr> args;
  for (const auto& c : e.children) args.push_back(expression(c));
  if (op == "AND" || op == "OR") {
    if (args.empty()) return Expr{std::string(kNoCondition), {}};
    // Passed on with its own junction: an OR chain wrapped in a one-part AND still gets
    // parentheses further out.
    if (args.size() == 1) return std::move(args[0]);
    Expr out{{}, op};
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) out.text += " " + op + " ";
      out.text += operand(args[i], op);
    }
    return out;
  }
  if (op == "NOT") return Expr{"NOT (" + args[0].text + ")", {}};
  if (op == "IS NULL" || op == "ISNULL") return Expr{operand(args[0], "") + " IS NULL", {}};
  if (op == "ISNOTNULL") return Expr{operand(args[0], "") + " IS NOT NULL", {}};
  if (op == "LIKE") {
    // The pattern's own text, when it is a constant, says what the test is.
    if (e.children[1].kind == NodeKind::Constant)
      return Expr{likeText(operand(args[0], ""), e.children[1]), {}};
    return Expr{operand(args[0], "") + " LIKE " + operand(args[1], ""), {}};
  }
  if (op == "IN") {
    std::string s = operand(args[0], "") + " IN (";
    // The first operand is the tested value and the rest form the list, as in Nodes.Status IN (1,
    // 2).
    for (size_t i = 1; i < args.size(); ++i) s += (i > 1 ? ", " : "") + args[i].text;
    return Expr{s + ")", {}};
  }
  return Expr{operand(args[0], "") + " " + op + " " + operand(args[1], ""), {}};
}

Expr expression(const Node& e) {
  switch (e.kind) {
    case NodeKind::Field:
      return Expr{fieldName(e.value), {}};
    case NodeKind::Constant:
      return Expr{constant(e), {}};
    case NodeKind::Operator:
      return operatorExpr(e);
    case NodeKind::Event:
      break;
  }
  // An event reference: "[createEvent].Orion.Nodes|Caption".
  std::string_view v = e.value;
  // Cuts at the first dot, which ends the bracketed prefix: "[createEvent].Orion.Nodes|Caption"
  // becomes "event created Nodes.Caption".
  std::string s = std::string("event ") +
                  (v.starts_with("[createEvent].") ? "created" : "updated") + " " +
                  fieldName(v.substr(v.find('.') + 1));
  if (!e.children.empty()) {
    s += " (";
    for (size_t i = 0; i < e.children.size(); ++i)
      s += (i > 0 ? ", " : "") + expression(e.children[i]).text;
    s += ")";
  }
  return Expr{s, {}};
}

std::string duration(std::string_view iso) {
  // The shortest form handled has four characters, such as "PT2M". Anything with a day part, such
  // as "P1DT2H", is returned as written.
  if (!iso.starts_with("PT") || iso.size() < 4) return std::string(iso);
  std::string out;
  std::string digits;
  for (char c : iso.substr(2)) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      continue;
    }
    const char* unit = c == 'H' ? " h" : c == 'M' ? " min" : c == 'S' ? " s" : nullptr;
    if (unit == nullptr || digits.empty()) return std::string(iso);
    out += (out.empty() ? "" : " ") + digits + unit;
    digits.clear();
  }
  // Digits left without a unit, as in "PT10", make the whole text come back unchanged instead of
  // losing them.
  return digits.empty() ? out : std::string(iso);
}

std::string chain(const Chain& c);

// One condition item: its expression, or what its chain type says when it has none.
std::string item(const Item& e) {
  std::string text;
  if (!e.nested.empty()) {
    text = chain(e.nested[0]);
  } else if (e.expr) {
    text = expression(*e.expr).text;
    if (e.scope) {
      Expr within = expression(*e.scope);
      // A scope that is an empty AND or OR restricts nothing, so it is left out.
      if (within.text != kNoCondition) text += " (scope: " + within.text + ")";
    }
  } else {
    return "(" + e.chainType + ")";
  }
  if (!oneOf(e.chainType, {"", "Trigger"})) text = "(" + e.chainType + ") " + text;
  if (!e.sustain.empty()) text += " for at least " + duration(e.sustain);
  return text;
}

// A chain of items, joined by their conjunctions.
std::string chain(const Chain& c) {
  std::string out;
  for (size_t n = 0; n < c.items.size(); ++n) {
    if (n > 0) {
      // An item's conjunction joins it to the item before it, so the first item's is ignored.
      // Values other than "And" and "Or" give a semicolon.
      const std::string& j = c.items[n].conjunction;
      out += j == "And" ? " AND " : j == "Or" ? " OR " : "; ";
    }
    out += item(c.items[n]);
  }
  return out;
}

}  // namespace

std::string renderNode(const Node& n) {
  return expression(n).text;
}

std::string durationText(std::string_view iso) {
  return duration(iso);
}

std::optional<std::string> renderCondition(std::string_view text) {
  auto start = markupStart(text);
  // Text is returned without being parsed, so even text the tree reader would refuse can be shown.
  if (!start) return std::string(trimSpace(text));
  auto reading = readCondition(text);
  if (!reading) return std::nullopt;
  return chain(reading->chain);
}

}  // namespace condition
