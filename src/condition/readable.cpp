/*
 * Turns an alert condition into one line of readable text. A text condition is only trimmed;
 * markup is read into a tree of Elements, document() picks the layout by the root's name, and
 * chain, item, dynamic and expression render it from the outside in. An item's Configuration can
 * hold another whole document as text, so markup() calls itself through item(), with the depth
 * passed along. A node or operator that cannot be rendered gives nullopt for the whole condition,
 * so no partial text is returned.
 */
#include "condition/readable.hpp"

#include <expat.h>

#include <climits>
#include <vector>

#include "condition/condition.hpp"
#include "condition/unicode.hpp"
#include "condition/xml_rules.hpp"

namespace condition {

namespace {

// An empty chain of AND or OR.
constexpr std::string_view kNoCondition = "(no condition)";

// Deeper markup is not a condition anyone wrote by hand or by Orion's editor.
constexpr size_t kMaxDepth = 200;

// One element of a condition document: its local name (the prefix dropped),
// its text runs joined, whether it is marked nil, and its child elements.
struct Element {
  std::string name;
  std::string text;
  bool nil = false;
  std::vector<Element> children;

  // The first child of that name, or null. The pointer is into `children` and is valid only while
  // that vector is unchanged.
  const Element* child(std::string_view n) const {
    for (const auto& c : children) {
      if (c.name == n) return &c;
    }
    return nullptr;
  }
};

// The parser is created without namespace handling, so names arrive with their prefix: "i:nil"
// becomes "nil". Which namespace a prefix stands for plays no part.
std::string_view localName(std::string_view raw) {
  size_t colon = raw.rfind(':');
  return colon == std::string_view::npos ? raw : raw.substr(colon + 1);
}

// Reads a whole document into elements; nullopt when it is not well-formed, has
// a document type declaration, or is nested too deeply.
class Reader {
 public:
  std::optional<Element> read(std::string_view text) {
    // The encoding given here takes precedence over the one an XML declaration names.
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (p == nullptr) return std::nullopt;
    parser_ = p;
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    XML_SetStartDoctypeDeclHandler(p, onDoctype);
    // Expat takes the length as an int, so the size is checked before the cast. XML_TRUE marks the
    // text as complete, which makes an element left open an error.
    bool ok = text.size() <= size_t(INT_MAX) &&
              XML_Parse(p, text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    if (!ok || failed_ || !root_) return std::nullopt;
    return std::move(root_);
  }

 private:
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** atts) {
    auto* r = static_cast<Reader*>(self);
    // At most 200 elements are open at once, which also bounds the recursion that later walks or
    // destroys the tree.
    if (r->open_.size() >= kMaxDepth) return r->fail();
    Element e;
    e.name = localName(name);
    // Expat passes attributes as name and value in turn, ended by a null pointer.
    for (size_t i = 0; atts[i] != nullptr; i += 2) {
      if (localName(atts[i]) == "nil" && std::string_view(atts[i + 1]) == "true") e.nil = true;
    }
    r->open_.push_back(std::move(e));
  }
  static void XMLCALL onEnd(void* self, const XML_Char*) {
    auto* r = static_cast<Reader*>(self);
    // An element moves into its parent only when it closes, with its own children already in it.
    // The one that leaves the stack empty is the root.
    Element e = std::move(r->open_.back());
    r->open_.pop_back();
    if (r->open_.empty()) {
      r->root_ = std::move(e);
    } else {
      r->open_.back().children.push_back(std::move(e));
    }
  }
  static void XMLCALL onText(void* self, const XML_Char* s, int len) {
    auto* r = static_cast<Reader*>(self);
    // Expat may deliver one run of text in several calls, so the pieces are appended. Blanks
    // between child elements end up in the parent's text as well.
    if (!r->open_.empty()) r->open_.back().text.append(s, size_t(len));
  }
  static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                int) {
    // Parsing stops at the document type declaration, before an entity it declares could be
    // expanded.
    static_cast<Reader*>(self)->fail();
  }
  // Stopping without resumption makes XML_Parse report an error. `failed_` records the refusal
  // too, so read drops whatever tree was built by then.
  void fail() {
    failed_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }

  // Set for the length of read, so that fail can stop the parser from inside a callback; read
  // frees it.
  XML_Parser parser_ = nullptr;
  std::vector<Element> open_;
  std::optional<Element> root_;
  bool failed_ = false;
};

// One rendered expression and whether it is a chain of AND or OR (to be put in
// parentheses inside another operator).
struct Expr {
  std::string text;
  std::string junction;  // "AND" or "OR" when joined from two or more parts
};

// An optional minus, digits and at most one dot: "-1.5", ".5" and "5." pass, while "-", "+1",
// "1e5" and "1.2.3" do not and are shown in quotes.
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

// Nil is tested first, since a nil element has empty text that would otherwise read as "". A
// number is shown bare even where the document means it as a string.
std::string constant(const Element& e) {
  if (e.nil) return "NULL";
  return numeric(e.text) ? e.text : quoted(e.text);
}

// "Orion.Nodes|Caption" as "Nodes.Caption"; with a navigation path
// ("Orion.Nodes|Status|Application.Node") as "Application.Node.Status".
std::string fieldName(std::string_view ref) {
  // Both callers check the reference with fieldReference first. In
  // "Orion.Nodes|Status|Application.Node" the first bar is at 11, the field is "Status", and the
  // path after the second bar takes the place of the entity.
  size_t bar = ref.find('|');
  std::string_view entity = ref.substr(0, bar);
  std::string_view rest = ref.substr(bar + 1);
  size_t bar2 = rest.find('|');
  std::string_view field = rest.substr(0, bar2);
  std::string out;
  if (bar2 != std::string_view::npos) {
    out.append(rest.substr(bar2 + 1));
  } else {
    size_t dot = entity.rfind('.');
    out.append(dot == std::string_view::npos ? entity : entity.substr(dot + 1));
  }
  out.push_back('.');
  out.append(field);
  return out;
}

// A LIKE pattern without wildcards inside: what it tests, in words.
std::string likeText(const std::string& left, const Element& pattern) {
  // "ab%" reads as starts with "ab", "%ab" as ends with "ab" and "%ab%" as contains "ab". The
  // pattern stays a LIKE when another wildcard remains, as in "a_b%", when nothing is left between
  // the signs, as in "%%", or when it has no wildcard at all.
  const std::string& p = pattern.text;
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

std::optional<Expr> expression(const Element& e, size_t depth);

// The expressions under an expression's Child element, in order.
std::optional<std::vector<Expr>> operands(const Element& e, size_t depth) {
  std::vector<Expr> out;
  const Element* child = e.child("Child");
  // A missing or nil Child means no operands, which is a valid result; nullopt is kept for
  // operands that cannot be rendered.
  if (child == nullptr || child->nil) return out;
  for (const auto& c : child->children) {
    if (c.name != "Expr") return std::nullopt;
    auto x = expression(c, depth + 1);
    if (!x) return std::nullopt;
    out.push_back(std::move(*x));
  }
  return out;
}

// An operand inside a comparison or a chain of the other junction.
std::string operand(const Expr& x, std::string_view junction) {
  // A chain inside a chain of the same junction needs no parentheses: "a AND b" within AND stays
  // bare, while "a OR b" becomes "(a OR b)". With an empty junction, as the comparisons pass it,
  // every chain is wrapped.
  if (x.junction.empty() || x.junction == junction) return x.text;
  return "(" + x.text + ")";
}

// `raw` holds the elements that `args` were rendered from, in the same order and number. Only LIKE
// needs it, to see the pattern before it was quoted.
std::optional<Expr> operatorExpr(std::string op, std::vector<Expr> args,
                                 const std::vector<const Element*>& raw) {
  if (op == "AND" || op == "OR") {
    if (args.empty()) return Expr{std::string(kNoCondition), {}};
    // A chain of one is just its operand, which keeps its own junction, so an OR chain under a
    // single-part AND is still wrapped when an outer AND takes it in.
    if (args.size() == 1) return std::move(args[0]);
    Expr out{{}, op};
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) out.text += " " + op + " ";
      out.text += operand(args[i], op);
    }
    return out;
  }
  if (op == "NOT" && args.size() == 1) return Expr{"NOT (" + args[0].text + ")", {}};
  if ((op == "IS NULL" || op == "ISNULL") && args.size() == 1)
    return Expr{operand(args[0], "") + " IS NULL", {}};
  if (op == "ISNOTNULL" && args.size() == 1) return Expr{operand(args[0], "") + " IS NOT NULL", {}};
  if (op == "LIKE" && args.size() == 2) {
    // The pattern's own text, when it is a constant, says what the test is.
    const Element* right = raw[1];
    const Element* type = right->child("NodeType");
    if (type != nullptr && type->text == "Constant") {
      const Element* value = right->child("Value");
      if (value != nullptr) return Expr{likeText(operand(args[0], ""), *value), {}};
    }
    return Expr{operand(args[0], "") + " LIKE " + operand(args[1], ""), {}};
  }
  if (op == "IN" && args.size() >= 2) {
    std::string s = operand(args[0], "") + " IN (";
    // The commas already separate the list entries, so they get no parentheses.
    for (size_t i = 1; i < args.size(); ++i) s += (i > 1 ? ", " : "") + args[i].text;
    return Expr{s + ")", {}};
  }
  if (oneOf(op, {"=", "<>", "!=", "<", ">", "<=", ">="}) && args.size() == 2)
    return Expr{operand(args[0], "") + " " + op + " " + operand(args[1], ""), {}};
  // Reached by an unknown operator and by a known one with the wrong number of operands.
  return std::nullopt;
}

std::optional<Expr> expression(const Element& e, size_t depth) {
  if (depth > kMaxDepth) return std::nullopt;
  const Element* type = e.child("NodeType");
  const Element* value = e.child("Value");
  if (type == nullptr || value == nullptr) return std::nullopt;
  // Operands are rendered before the kind is looked at, so one that cannot be rendered rejects the
  // node whatever its kind.
  auto args = operands(e, depth);
  if (!args) return std::nullopt;
  const std::string& kind = type->text;
  if (kind == "Field") {
    // Fields and constants are leaves: operands under them would be lost from the text, so the
    // node is refused.
    if (!args->empty() || !fieldReference(value->text)) return std::nullopt;
    return Expr{fieldName(value->text), {}};
  }
  if (kind == "Constant") {
    if (!args->empty()) return std::nullopt;
    return Expr{constant(*value), {}};
  }
  if (kind == "Operator") {
    // operatorExpr compares with upper-case names.
    auto op = upperIfASCII(value->text);
    if (!op) return std::nullopt;
    std::vector<const Element*> raw;
    if (const Element* child = e.child("Child"); child != nullptr && !child->nil) {
      for (const auto& c : child->children) raw.push_back(&c);
    }
    return operatorExpr(std::move(*op), std::move(*args), raw);
  }
  if (kind == "Event") {
    // An event reference: "[createEvent].Orion.Nodes|Caption".
    std::string_view v = value->text;
    std::string what;
    if (v.starts_with("[createEvent].")) {
      what = "created";
    } else if (v.starts_with("[updateEvent].")) {
      what = "updated";
    } else {
      return std::nullopt;
    }
    // The first dot is the one after the bracket, at 13 in "[createEvent].Orion.Nodes|Caption".
    // The rest, "Orion.Nodes|Caption", gives "event created Nodes.Caption".
    std::string_view ref = v.substr(v.find('.') + 1);
    if (!fieldReference(ref)) return std::nullopt;
    std::string s = "event " + what + " " + fieldName(ref);
    if (!args->empty()) {
      s += " (";
      for (size_t i = 0; i < args->size(); ++i) s += (i > 0 ? ", " : "") + (*args)[i].text;
      s += ")";
    }
    return Expr{s, {}};
  }
  return std::nullopt;
}

// "PT2M" as "2 min", "PT1H30M" as "1 h 30 min"; other forms as written.
std::string duration(std::string_view iso) {
  // The shortest form that can be rewritten has four characters, such as "PT2M".
  if (!iso.starts_with("PT") || iso.size() < 4) return std::string(iso);
  std::string out;
  std::string digits;
  for (char c : iso.substr(2)) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      continue;
    }
    const char* unit = c == 'H' ? " h" : c == 'M' ? " min" : c == 'S' ? " s" : nullptr;
    // Another character, or a unit with no digits before it, gives back the whole input: "PT1.5S"
    // stays as it is, not half translated.
    if (unit == nullptr || digits.empty()) return std::string(iso);
    out += (out.empty() ? "" : " ") + digits + unit;
    digits.clear();
  }
  // Digits left over have no unit, as in "PT1H30", so the input is returned unchanged.
  return digits.empty() ? out : std::string(iso);
}

std::optional<std::string> markup(std::string_view text, size_t depth);

// The expression of one dynamic condition document (AlertConditionDynamic).
std::optional<std::string> dynamic(const Element& e, size_t depth) {
  const Element* tree = e.child("ExprTree");
  if (tree == nullptr) return std::nullopt;
  auto x = expression(*tree, depth + 1);
  if (!x) return std::nullopt;
  // The objects the condition is tested on, when narrowed down.
  const Element* scope = e.child("Scope");
  if (scope != nullptr && !scope->nil && !scope->children.empty()) {
    auto within = expression(*scope, depth + 1);
    // Leaving out a scope that cannot be rendered would make the condition read wider than it is.
    if (!within) return std::nullopt;
    // An empty chain in the scope narrows nothing down, so it is not mentioned.
    if (within->text != kNoCondition) x->text += " (scope: " + within->text + ")";
  }
  return std::move(x->text);
}

// One condition item: its expression, or what its chain type says when it has none.
std::optional<std::string> item(const Element& e, size_t depth) {
  const Element* chain = e.child("ChainType");
  const std::string type = chain != nullptr ? chain->text : std::string();
  std::optional<std::string> text;
  const Element* config = e.child("Configuration");
  const Element* cond = e.child("Condition");
  // A Configuration with text in it takes precedence over a Condition element; the chain type
  // alone serves only when neither gives an expression.
  if (config != nullptr && !config->nil && !isBlank(config->text)) {
    // Expat has already resolved the escapes of the outer document, so this text is a document of
    // its own and gets its own parse.
    text = markup(trimSpace(config->text), depth + 1);
    if (!text) return std::nullopt;
  } else if (cond != nullptr && !cond->nil && cond->child("ExprTree") != nullptr) {
    text = dynamic(*cond, depth);
    if (!text) return std::nullopt;
  } else if (oneOf(type, {"ResetWhenTriggered", "ResetInverseToTrigger", "NoReset",
                          "ResetAfterTimeout"})) {
    // The name is the whole result here; a sustain time is not added.
    return "(" + type + ")";
  } else {
    return std::nullopt;
  }
  // A trigger needs no label, nor does an item without a type. Another type is put in front, as in
  // "(NoReset) ...".
  if (!oneOf(type, {"", "Trigger"})) *text = "(" + type + ") " + *text;
  const Element* sustain = e.child("SustainTime");
  if (sustain != nullptr && !sustain->nil && !isBlank(sustain->text))
    *text += " for at least " + duration(trimSpace(sustain->text));
  return text;
}

// A chain of items, joined by their conjunctions.
std::optional<std::string> chain(const Element& list, std::string_view itemName, size_t depth) {
  std::string out;
  size_t n = 0;
  for (const auto& c : list.children) {
    if (c.name != itemName) return std::nullopt;
    auto t = item(c, depth + 1);
    if (!t) return std::nullopt;
    if (n > 0) {
      // The conjunction belongs to the later item and joins it to the one before, so the first
      // item's is not used. A missing or unknown one becomes "; ", which claims neither AND nor
      // OR.
      const Element* conj = c.child("ConjunctionOperator");
      std::string j = conj != nullptr ? conj->text : std::string();
      out += j == "And" ? " AND " : j == "Or" ? " OR " : "; ";
    }
    out += *t;
    ++n;
  }
  // A list without items is not rendered, unlike an empty AND or OR inside an expression.
  if (n == 0) return std::nullopt;
  return out;
}

std::optional<std::string> document(const Element& root, size_t depth) {
  if (root.name == "ArrayOfAlertConditionShelve") return chain(root, "AlertConditionShelve", depth);
  if (root.name == "Conditions") return chain(root, "ConditionChainItem", depth);
  if (root.name == "Trigger" || root.name == "Reset") {
    const Element* list = root.child("Conditions");
    // A second child beside Conditions would go unmentioned in the result, so the wrapper is
    // refused.
    if (list == nullptr || root.children.size() != 1) return std::nullopt;
    return chain(*list, "ConditionChainItem", depth);
  }
  if (root.name == "AlertConditionDynamic") return dynamic(root, depth);
  return std::nullopt;
}

std::optional<std::string> markup(std::string_view text, size_t depth) {
  if (depth > kMaxDepth) return std::nullopt;
  // A fresh Reader for each document: read does not reset the state of an earlier one.
  auto root = Reader().read(text);
  if (!root) return std::nullopt;
  return document(*root, depth);
}

}  // namespace

std::optional<std::string> renderCondition(std::string_view text) {
  auto start = markupStart(text);
  // A text condition is not checked in any way.
  if (!start) return std::string(trimSpace(text));
  // Starting at the "<" drops a "Core.Dynamic " prefix. Text other than blanks after the root
  // element is an XML error and gives nullopt.
  return markup(text.substr(*start), 0);
}

}  // namespace condition
