/*
 * Reads a condition into a Chain of items with expression trees, from either of two notations.
 * Markup is parsed by expat into a plain element tree, which is then walked from document to chain
 * to item to expression; an item's configuration may hold a further document as text, which goes
 * through the same path again. SQL-like text goes through a recursive-descent reader that builds
 * the same kinds of nodes, with field names rewritten to the markup's form. Whatever is not
 * recognised makes the whole reading fail with nullopt, so a caller never gets a partly understood
 * condition. A depth limit bounds the recursion in both notations.
 */
#include "condition/tree.hpp"

#include <expat.h>

#include <climits>
#include <vector>

#include "condition/condition.hpp"
#include "condition/unicode.hpp"
#include "condition/xml_rules.hpp"

namespace condition {

namespace {

// Deeper markup is not a condition anyone wrote by hand or by Orion's editor.
constexpr size_t kMaxDepth = 200;

// One element of a condition document: its local name (the prefix dropped),
// its text runs joined, whether it is marked nil, and its child elements.
struct Element {
  std::string name;
  std::string text;
  bool nil = false;
  std::vector<Element> children;

  // Returns the first direct child of that name, or null. The pointer refers into this element's
  // vector, so it is valid only while the element stays in place.
  const Element* child(std::string_view n) const {
    for (const auto& c : children) {
      if (c.name == n) return &c;
    }
    return nullptr;
  }
};

std::string_view localName(std::string_view raw) {
  size_t colon = raw.rfind(':');
  return colon == std::string_view::npos ? raw : raw.substr(colon + 1);
}

// Reads a whole document into elements; nullopt when it is not well-formed, has
// a document type declaration, or is nested too deeply.
class Reader {
 public:
  // Good for one document: open_, root_ and failed_ are not reset, so each reading needs a new
  // Reader.
  std::optional<Element> read(std::string_view text) {
    // Naming the encoding here makes expat use UTF-8 whatever the document's own declaration says.
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (p == nullptr) return std::nullopt;
    parser_ = p;
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    XML_SetStartDoctypeDeclHandler(p, onDoctype);
    // expat takes the length as an int, so a longer text is refused before the cast could cut it.
    // XML_TRUE marks the text as complete, which turns an unclosed element into an error.
    bool ok = text.size() <= size_t(INT_MAX) &&
              XML_Parse(p, text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    if (!ok || failed_ || !root_) return std::nullopt;
    return std::move(root_);
  }

 private:
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** atts) {
    auto* r = static_cast<Reader*>(self);
    // Elements may nest 200 deep; the next level stops the parser. This also bounds the recursion
    // of the code that walks the tree later.
    if (r->open_.size() >= kMaxDepth) return r->fail();
    Element e;
    e.name = localName(name);
    for (size_t i = 0; atts[i] != nullptr; i += 2) {
      // Matches the local name, so the attribute counts under any prefix, as in "i:nil". Only the
      // exact value "true" sets the flag.
      if (localName(atts[i]) == "nil" && std::string_view(atts[i + 1]) == "true") e.nil = true;
    }
    r->open_.push_back(std::move(e));
  }
  static void XMLCALL onEnd(void* self, const XML_Char*) {
    auto* r = static_cast<Reader*>(self);
    Element e = std::move(r->open_.back());
    r->open_.pop_back();
    // A closed element moves into its parent, which is now the top of the stack. With no parent
    // left, it is the root.
    if (r->open_.empty()) {
      r->root_ = std::move(e);
    } else {
      r->open_.back().children.push_back(std::move(e));
    }
  }
  static void XMLCALL onText(void* self, const XML_Char* s, int len) {
    auto* r = static_cast<Reader*>(self);
    // expat may deliver one run of text in several calls, so the pieces are appended. Only the
    // element's own text is collected here, not that of its children.
    if (!r->open_.empty()) r->open_.back().text.append(s, size_t(len));
  }
  static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                int) {
    static_cast<Reader*>(self)->fail();
  }
  void fail() {
    // The flag is kept besides stopping the parser, because expat may still make a few callbacks
    // after the stop; read() refuses the result either way.
    failed_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }

  XML_Parser parser_ = nullptr;
  std::vector<Element> open_;
  std::optional<Element> root_;
  bool failed_ = false;
};

// The expression node of one Expr element, checked as the readable form needs
// it: known node types, field references, operators with their arity.
bool knownOperator(std::string_view op, size_t n) {
  // Any number of operands is allowed, even none, which the readable form writes as "(no
  // condition)". The counts below are what lets the renderer index its operands unchecked.
  if (op == "AND" || op == "OR") return true;
  if (op == "NOT" || op == "IS NULL" || op == "ISNULL" || op == "ISNOTNULL") return n == 1;
  if (op == "LIKE") return n == 2;
  if (op == "IN") return n >= 2;
  return oneOf(op, {"=", "<>", "!=", "<", ">", "<=", ">="}) && n == 2;
}

std::optional<Node> expression(const Element& e, size_t depth) {
  if (depth > kMaxDepth) return std::nullopt;
  const Element* type = e.child("NodeType");
  const Element* value = e.child("Value");
  // Both elements are required for each kind of node, so an operator without a Value is refused as
  // well.
  if (type == nullptr || value == nullptr) return std::nullopt;
  Node out;
  // A missing or nil Child means a leaf. Otherwise each element in it must be an Expr that can
  // itself be read, or the whole expression fails.
  if (const Element* child = e.child("Child"); child != nullptr && !child->nil) {
    for (const auto& c : child->children) {
      if (c.name != "Expr") return std::nullopt;
      auto x = expression(c, depth + 1);
      if (!x) return std::nullopt;
      out.children.push_back(std::move(*x));
    }
  }
  const std::string& kind = type->text;
  if (kind == "Field") {
    if (!out.children.empty() || !fieldReference(value->text)) return std::nullopt;
    out.kind = NodeKind::Field;
    out.value = value->text;
    return out;
  }
  if (kind == "Constant") {
    if (!out.children.empty()) return std::nullopt;
    out.kind = NodeKind::Constant;
    out.value = value->text;
    // Keeps a null constant apart from an empty one, as both have no text.
    out.nil = value->nil;
    return out;
  }
  if (kind == "Operator") {
    auto op = upperIfASCII(value->text);
    // The operand count is checked along with the name: a LIKE with one child is refused here.
    if (!op || !knownOperator(*op, out.children.size())) return std::nullopt;
    out.kind = NodeKind::Operator;
    out.value = std::move(*op);
    return out;
  }
  if (kind == "Event") {
    std::string_view v = value->text;
    if (!v.starts_with("[createEvent].") && !v.starts_with("[updateEvent].")) return std::nullopt;
    // The reference behind the bracketed prefix must be valid by itself, but the value keeps the
    // prefix, from which the renderer tells created from updated. Children are allowed here,
    // unlike for fields and constants.
    if (!fieldReference(v.substr(v.find('.') + 1))) return std::nullopt;
    out.kind = NodeKind::Event;
    out.value = value->text;
    return out;
  }
  return std::nullopt;
}

std::optional<Chain> markup(std::string_view text, size_t depth, Item* single);

// The expression of one dynamic condition document (AlertConditionDynamic)
// into `item`.
bool dynamic(const Element& e, size_t depth, Item& item) {
  const Element* tree = e.child("ExprTree");
  if (tree == nullptr) return false;
  auto x = expression(*tree, depth + 1);
  if (!x) return false;
  item.expr = std::move(*x);
  const Element* scope = e.child("Scope");
  if (scope != nullptr && !scope->nil && !scope->children.empty()) {
    auto within = expression(*scope, depth + 1);
    // A scope that is present but unreadable fails the whole condition; dropping it would make the
    // condition look wider than it is.
    if (!within) return false;
    item.scope = std::move(*within);
  }
  return true;
}

std::optional<Item> item(const Element& e, size_t depth) {
  Item out;
  if (const Element* chain = e.child("ChainType")) out.chainType = chain->text;
  if (const Element* conj = e.child("ConjunctionOperator")) out.conjunction = conj->text;
  if (const Element* type = e.child("ObjectType"); type != nullptr && !type->nil)
    out.objectType = type->text;
  const Element* config = e.child("Configuration");
  const Element* cond = e.child("Condition");
  // Configuration text takes precedence over a Condition element. An item with neither is accepted
  // only for the chain types listed below, which are complete without an expression.
  if (config != nullptr && !config->nil && !isBlank(config->text)) {
    // Passes this item along: a dynamic document writes its expression straight into it and
    // returns an empty chain, while any other document returns its own items, which become the
    // nested chain.
    auto nested = markup(trimSpace(config->text), depth + 1, &out);
    if (!nested) return std::nullopt;
    if (!nested->items.empty()) out.nested.push_back(std::move(*nested));
  } else if (cond != nullptr && !cond->nil && cond->child("ExprTree") != nullptr) {
    if (!dynamic(*cond, depth, out)) return std::nullopt;
  } else if (oneOf(out.chainType, {"ResetWhenTriggered", "ResetInverseToTrigger", "NoReset",
                                   "ResetAfterTimeout"})) {
    return out;
  } else {
    return std::nullopt;
  }
  const Element* sustain = e.child("SustainTime");
  if (sustain != nullptr && !sustain->nil && !isBlank(sustain->text))
    out.sustain = std::string(trimSpace(sustain->text));
  return out;
}

std::optional<Chain> chain(const Element& list, std::string_view itemName, size_t depth) {
  Chain out;
  for (const auto& c : list.children) {
    if (c.name != itemName) return std::nullopt;
    auto t = item(c, depth + 1);
    if (!t) return std::nullopt;
    out.items.push_back(std::move(*t));
  }
  // An empty list is refused, so an empty chain coming back from document() can only mean that the
  // expression went into the caller's item.
  if (out.items.empty()) return std::nullopt;
  return out;
}

// A document: a chain, or (with `single`, inside an item's configuration) a
// dynamic condition whose expression goes into that item (an empty chain back).
std::optional<Chain> document(const Element& root, size_t depth, Item* single) {
  if (root.name == "ArrayOfAlertConditionShelve") return chain(root, "AlertConditionShelve", depth);
  if (root.name == "Conditions") return chain(root, "ConditionChainItem", depth);
  if (root.name == "Trigger" || root.name == "Reset") {
    const Element* list = root.child("Conditions");
    // Exactly one child is accepted, because anything beside the Conditions list would otherwise
    // be lost unnoticed.
    if (list == nullptr || root.children.size() != 1) return std::nullopt;
    return chain(*list, "ConditionChainItem", depth);
  }
  if (root.name == "AlertConditionDynamic") {
    Item whole;
    // At the top level there is no item to fill, so the expression goes into a new one and the
    // chain gets one entry.
    Item& into = single != nullptr ? *single : whole;
    if (!dynamic(root, depth, into)) return std::nullopt;
    Chain out;
    if (single == nullptr) out.items.push_back(std::move(whole));
    return out;
  }
  return std::nullopt;
}

std::optional<Chain> markup(std::string_view text, size_t depth, Item* single) {
  // Counts documents held inside documents, which the Reader's own limit cannot see, as each
  // document gets a new Reader.
  if (depth > kMaxDepth) return std::nullopt;
  auto root = Reader().read(text);
  if (!root) return std::nullopt;
  return document(*root, depth, single);
}

// --- SQL-like text ------------------------------------------------------------

// "Nodes.Status" as "Orion.Nodes|Status", "Nodes.CustomProperties.City" as
// "Orion.NodesCustomProperties|City|CustomProperties" (as the markup writes
// it), a bare "Status" as "|Status".
std::string textField(std::string_view word) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  while (true) {
    size_t dot = word.find('.', from);
    // Without a further dot the count is npos, which takes the rest of the word.
    parts.push_back(word.substr(from, dot == std::string_view::npos ? dot : dot - from));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  if (parts.size() == 1) return "|" + std::string(word);
  // Needs at least three parts, so "Nodes.CustomProperties" alone is treated as an ordinary field
  // of Nodes.
  if (parts.size() >= 3 && parts[1] == "CustomProperties") {
    std::string out = "Orion." + std::string(parts[0]) + "CustomProperties|";
    for (size_t i = 2; i < parts.size(); ++i) out += (i > 2 ? "." : "") + std::string(parts[i]);
    return out + "|CustomProperties";
  }
  std::string out = "Orion.";
  // All parts but the last form the entity: "NPM.Interfaces.Name" becomes
  // "Orion.NPM.Interfaces|Name".
  for (size_t i = 0; i + 1 < parts.size(); ++i) out += (i > 0 ? "." : "") + std::string(parts[i]);
  return out + "|" + std::string(parts.back());
}

// A recursive-descent reader of the expression grammar Orion's basic
// conditions use: OR over AND over NOT over comparisons, parentheses, quoted
// literals ('' or "" doubled inside), numbers and dotted field names.
class TextReader {
 public:
  explicit TextReader(std::string_view s) : s_(s) {}

  std::optional<Node> read() {
    auto x = disjunction(0);
    blanks();
    // The whole text must be used up; a valid expression followed by anything but blanks is
    // refused.
    if (!x || i_ != s_.size()) return std::nullopt;
    return x;
  }

 private:
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
  }
  static bool wordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
  }
  // The next word (letters, digits, _ and .) without taking it.
  std::string_view peekWord() {
    blanks();
    size_t j = i_;
    while (j < s_.size() && wordChar(s_[j])) ++j;
    return s_.substr(i_, j - i_);
  }
  // Expects k in upper case and compares whole words, so "order" is not taken for OR. The word is
  // consumed only on a match, which lets callers try one keyword after another.
  bool keyword(std::string_view k) {
    std::string_view w = peekWord();
    if (w.size() != k.size()) return false;
    for (size_t j = 0; j < w.size(); ++j) {
      char c = w[j];
      if (c >= 'a' && c <= 'z') c = char(c - 32);
      if (c != k[j]) return false;
    }
    i_ += w.size();
    return true;
  }
  bool symbol(std::string_view sym) {
    blanks();
    if (s_.substr(i_).starts_with(sym)) {
      i_ += sym.size();
      return true;
    }
    return false;
  }
  static Node op(std::string name, std::vector<Node> args) {
    Node n;
    n.kind = NodeKind::Operator;
    n.value = std::move(name);
    n.children = std::move(args);
    return n;
  }

  // Reads parts of the next tighter level, separated by the given word, into one flat node: a OR b
  // OR c has three children. A single part is returned as it is. Since OR's parts are AND chains,
  // a=1 OR b=2 AND c=3 becomes OR(a=1, AND(b=2, c=3)).
  std::optional<Node> junction(size_t depth, std::string_view word,
                               std::optional<Node> (TextReader::*next)(size_t)) {
    if (depth > kMaxDepth) return std::nullopt;
    auto first = (this->*next)(depth + 1);
    if (!first) return std::nullopt;
    std::vector<Node> parts;
    parts.push_back(std::move(*first));
    while (keyword(word)) {
      auto more = (this->*next)(depth + 1);
      if (!more) return std::nullopt;
      parts.push_back(std::move(*more));
    }
    if (parts.size() == 1) return std::move(parts[0]);
    return op(std::string(word), std::move(parts));
  }
  std::optional<Node> disjunction(size_t depth) {
    return junction(depth, "OR", &TextReader::conjunction);
  }
  std::optional<Node> conjunction(size_t depth) {
    return junction(depth, "AND", &TextReader::negation);
  }
  // Binds tighter than AND and looser than a comparison: NOT a=1 AND b=2 becomes AND(NOT(a=1),
  // b=2). It calls itself, so a repeated NOT nests.
  std::optional<Node> negation(size_t depth) {
    if (depth > kMaxDepth) return std::nullopt;
    if (keyword("NOT")) {
      auto x = negation(depth + 1);
      if (!x) return std::nullopt;
      std::vector<Node> args;
      args.push_back(std::move(*x));
      return op("NOT", std::move(args));
    }
    return comparison(depth + 1);
  }
  std::optional<Node> comparison(size_t depth) {
    auto left = primary(depth + 1);
    if (!left) return std::nullopt;
    // Moves the left operand away, so it may run only once; each use below returns at once or
    // gives up on failure.
    auto two = [&](std::string name, std::optional<Node> right) -> std::optional<Node> {
      if (!right) return std::nullopt;
      std::vector<Node> args;
      args.push_back(std::move(*left));
      args.push_back(std::move(*right));
      return op(std::move(name), std::move(args));
    };
    // symbol() matches by prefix, so the two-character operators must be tried first. With "<" in
    // front, a <= 3 would leave "= 3" behind and fail.
    for (std::string_view sym : {"<>", "!=", "<=", ">=", "=", "<", ">"}) {
      if (symbol(sym)) return two(std::string(sym), primary(depth + 1));
    }
    if (keyword("LIKE")) return two("LIKE", primary(depth + 1));
    size_t back = i_;
    if (keyword("NOT")) {
      if (keyword("LIKE")) {
        auto like = two("LIKE", primary(depth + 1));
        if (!like) return std::nullopt;
        std::vector<Node> args;
        // There is no separate operator for NOT LIKE; it becomes a NOT around the LIKE.
        args.push_back(std::move(*like));
        return op("NOT", std::move(args));
      }
      // Puts the NOT back. No level above takes it at this position, so the reading then fails
      // there.
      i_ = back;
      return left;
    }
    if (keyword("IS")) {
      bool negated = keyword("NOT");
      if (!keyword("NULL")) return std::nullopt;
      std::vector<Node> args;
      args.push_back(std::move(*left));
      // These are the spellings that the operator check for markup and the renderer also use.
      return op(negated ? "ISNOTNULL" : "IS NULL", std::move(args));
    }
    if (keyword("IN")) {
      if (!symbol("(")) return std::nullopt;
      std::vector<Node> args;
      args.push_back(std::move(*left));
      do {
        // Reads at least one value, so an empty list is refused: primary() does not accept a
        // closing parenthesis.
        auto v = primary(depth + 1);
        if (!v) return std::nullopt;
        args.push_back(std::move(*v));
      } while (symbol(","));
      if (!symbol(")")) return std::nullopt;
      return op("IN", std::move(args));
    }
    // No operator follows: this is how a parenthesised group passes through, and a lone field or
    // constant too.
    return left;
  }
  std::optional<Node> primary(size_t depth) {
    if (depth > kMaxDepth) return std::nullopt;
    blanks();
    if (i_ >= s_.size()) return std::nullopt;
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      // Starts again at the loosest level. One pair of parentheses adds five to the depth on the
      // way back to primary(), which begins at 4, so 39 nested pairs fit under the limit of 200.
      auto x = disjunction(depth + 1);
      if (!x || !symbol(")")) return std::nullopt;
      return x;
    }
    if (c == '\'' || c == '"') {
      Node n;
      n.kind = NodeKind::Constant;
      ++i_;
      while (true) {
        if (i_ >= s_.size()) return std::nullopt;
        if (s_[i_] == c) {
          // A doubled delimiter stands for one: 'it''s' gives it's. The other kind of quote is
          // ordinary text inside the literal, and a literal without its end is refused.
          if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
            n.value.push_back(c);
            i_ += 2;
            continue;
          }
          ++i_;
          return n;
        }
        n.value.push_back(s_[i_++]);
      }
    }
    std::string_view w = peekWord();
    if (w.empty()) {
      // A negative number.
      if (c == '-' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') {
        ++i_;
        // The digit must follow the minus directly. The dot counts as a word character, so "-1.5"
        // is read in one piece.
        std::string_view digits = peekWord();
        i_ += digits.size();
        Node n;
        n.value = "-" + std::string(digits);
        return n;
      }
      return std::nullopt;
    }
    i_ += w.size();
    Node n;
    if ((w[0] >= '0' && w[0] <= '9')) {
      n.kind = NodeKind::Constant;
      n.value = std::string(w);
      return n;
    }
    std::string upper;
    for (char ch : w) upper.push_back(ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch);
    if (upper == "NULL") {
      n.nil = true;
      return n;
    }
    // A keyword cannot stand as an operand, so a = AND fails here instead of yielding a field
    // called AND.
    if (oneOf(upper, {"AND", "OR", "NOT", "LIKE", "IN", "IS"})) return std::nullopt;
    n.kind = NodeKind::Field;
    n.value = textField(w);
    return n;
  }

  // A view, so the text must outlive the reader; the nodes hold their own strings.
  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

std::optional<Reading> readCondition(std::string_view text) {
  auto start = markupStart(text);
  Reading out;
  if (!start) {
    std::string_view body = trimSpace(text);
    // Blank text has no expression and gives nullopt, the same answer as for unreadable text.
    if (body.empty()) return std::nullopt;
    auto x = TextReader(body).read();
    if (!x) return std::nullopt;
    out.text = true;
    Item only;
    only.expr = std::move(*x);
    out.chain.items.push_back(std::move(only));
    return out;
  }
  // Parsing begins at the markup itself, so an optional prefix before it never reaches expat. The
  // null item makes a top-level dynamic document produce its own entry.
  auto chain = markup(text.substr(*start), 0, nullptr);
  if (!chain) return std::nullopt;
  out.chain = std::move(*chain);
  return out;
}

FieldParts fieldParts(std::string_view reference) {
  FieldParts out;
  size_t bar = reference.find('|');
  std::string_view entity = reference.substr(0, bar);
  // Both prefixes are removed when they follow one another, so the order matters:
  // "Orion.NPM.Interfaces|Name" gives the entity "Interfaces" and the field "Name".
  for (std::string_view prefix : {"Orion.", "NPM."}) {
    if (entity.starts_with(prefix)) entity.remove_prefix(prefix.size());
  }
  out.entity = std::string(entity);
  // Without a bar the whole reference is the entity, and field and via stay empty.
  if (bar == std::string_view::npos) return out;
  std::string_view rest = reference.substr(bar + 1);
  size_t bar2 = rest.find('|');
  out.field = std::string(rest.substr(0, bar2));
  if (bar2 != std::string_view::npos) out.via = std::string(rest.substr(bar2 + 1));
  return out;
}

}  // namespace condition
