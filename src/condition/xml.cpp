/*
 * Rewrites one XML condition while expat parses it, keeping known structure and passing other
 * names and values through the token function or the text rules. Walk receives the expat
 * callbacks, gathers character data until the next element or CDATA boundary, and sends the result
 * to the writer. An open-element stack and a list of namespace bindings give each run of text and
 * each name its context. The first refusal stops the parser, and run turns the final state into a
 * result or an error. Markup embedded in a Configuration element is handled by a fresh Walk.
 */
#include "condition/xml.hpp"

#include <expat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <optional>
#include <vector>

#include "base/first_error.hpp"
#include "condition/unicode.hpp"
#include "condition/xml_rules.hpp"
#include "condition/xml_writer.hpp"

namespace condition {

namespace {

constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kConstructError = "unsupported alert condition XML construct";

constexpr std::array<std::string_view, 34> kStructuralNames = {"AlertConditionDynamic",
                                                               "AlertConditionShelve",
                                                               "And",
                                                               "AndThenTimeInterval",
                                                               "ArrayOfAlertConditionShelve",
                                                               "ChainType",
                                                               "Child",
                                                               "Condition",
                                                               "ConditionChainItem",
                                                               "ConditionTypeID",
                                                               "Conditions",
                                                               "Configuration",
                                                               "ConjunctionOperator",
                                                               "Expr",
                                                               "ExprTree",
                                                               "Field",
                                                               "IsInvertedMinCountThreshold",
                                                               "NetObjectsMinCountThreshold",
                                                               "NodeType",
                                                               "ObjectType",
                                                               "Operator",
                                                               "Or",
                                                               "Reset",
                                                               "Scope",
                                                               "SustainTime",
                                                               "TimeWindow",
                                                               "Trigger",
                                                               "Type",
                                                               "Value",
                                                               "field",
                                                               "nil",
                                                               "operator",
                                                               "type",
                                                               "value"};

// A raw name split at its first colon, as prefix and local name; a colon at
// either end splits nothing.
struct RawName {
  std::string_view prefix;
  std::string_view local;
};

RawName splitName(std::string_view raw) {
  size_t colon = raw.find(':');
  // The order of the tests matters: once the colon is known to be at 1 or later, the size is at
  // least 2 and the subtraction cannot wrap. "a:b" splits, while ":b" and "a:" stay whole. "a:b:c"
  // gives prefix "a" and local name "b:c".
  if (colon == std::string_view::npos || colon < 1 || colon > raw.size() - 2) return {{}, raw};
  return {raw.substr(0, colon), raw.substr(colon + 1)};
}

// One open element. The name is kept as it was read, not as it is written, because the text rules
// are chosen by input names.
struct Frame {
  std::string name;  // input local name
  std::string kind;  // expression node type recorded by a NodeType child
};

struct NamespaceBinding {
  std::string prefix;  // empty for the default namespace
  std::string space;
};

// One call's state: the parser, the open elements, the namespace bindings in
// scope, the pending run of character data and the output.
class Walk {
 public:
  Walk(std::string_view input, const TokenFn& token) : input_(input), token_(token) {}
  base::Result<XMLRedaction> run();

 private:
  // No exception may cross expat: running out of memory in a handler stops the
  // parser, and is raised again once expat has returned.
  template <class F>
  static void guarded(void* self, F&& f) {
    // The user data set in run is the Walk itself. An embedded walk runs inside a handler of the
    // outer one, so a bad_alloc it throws is caught here too and passed on by the outer run.
    auto* w = static_cast<Walk*>(self);
    try {
      f(*w);
    } catch (const std::bad_alloc&) {
      w->outOfMemory_ = true;
      w->stopped_ = true;
      XML_StopParser(w->parser_, XML_FALSE);
    }
  }
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** atts) {
    guarded(self, [&](Walk& w) { w.start(name, atts); });
  }
  static void XMLCALL onEnd(void* self, const XML_Char* name) {
    guarded(self, [&](Walk& w) { w.end(name); });
  }
  static void XMLCALL onText(void* self, const XML_Char* s, int len) {
    guarded(self, [&](Walk& w) {
      // Expat may deliver one stretch of text in several calls, so the pieces are joined here and
      // judged only as a whole by flushText.
      if (!w.stopped_) w.text_.append(s, static_cast<size_t>(len));
    });
  }
  static void XMLCALL onCdataStart(void* self) {
    // Flushing at both ends of a CDATA section makes its content a run of its own, separate from
    // plain text next to it.
    guarded(self, [](Walk& w) { w.flushText(); });
  }
  static void XMLCALL onCdataEnd(void* self) {
    guarded(self, [](Walk& w) { w.flushText(); });
  }
  static void XMLCALL onComment(void* self, const XML_Char*) {
    guarded(self, [](Walk& w) { w.refuse(kConstructError); });
  }
  static void XMLCALL onProcessingInstruction(void* self, const XML_Char*, const XML_Char*) {
    guarded(self, [](Walk& w) { w.refuse(kConstructError); });
  }
  static void XMLCALL onXmlDecl(void* self, const XML_Char*, const XML_Char* encoding, int) {
    guarded(self, [&](Walk& w) { w.xmlDecl(encoding); });
  }
  static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                int) {
    guarded(self, [](Walk& w) { w.refuse(kConstructError); });
  }
  static void XMLCALL onEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
    guarded(self, [](Walk& w) { w.refuse(kConstructError); });
  }

  // Ends the walk with `e`, unless it has ended already.
  void stop(base::Error e) {
    // Expat can still call some handlers after XML_StopParser, so this check keeps the first
    // refusal and makes later ones harmless.
    if (stopped_) return;
    refusal_.keep(std::move(e));
    stopped_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }
  void refuse(std::string_view text) { stop(base::Error::failed(std::string(text))); }
  void syntax(std::string_view what) {
    // For an embedded condition the line number counts from the start of the embedded text, since
    // that has its own parser.
    stop(base::wrap("unsupported alert condition XML",
                    base::Error::failed("XML syntax error on line " +
                                        std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                                        std::string(what))));
  }

  std::optional<std::string> lookup(std::string_view prefix) const {
    // Searched from the newest binding back, so a declaration on an inner element hides an outer
    // one with the same prefix.
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->prefix == prefix) return it->space;
    }
    return std::nullopt;
  }

  // The namespace of an element name, or of a prefixed attribute name.
  std::string resolve(std::string_view prefix) const {
    // These two prefixes are fixed and are not looked up. The result for "xml" is not among the
    // known namespaces, so an attribute such as xml:space is refused.
    if (prefix == "xmlns") return "xmlns";
    if (prefix == "xml") return std::string(kXMLNamespace);
    auto bound = lookup(prefix);
    if (bound) return *bound;
    return std::string(prefix);  // unbound: the prefix stays, and no namespace allows it
  }

  void xmlDecl(const XML_Char* encoding);
  void start(const XML_Char* rawName, const XML_Char** atts);
  void end(const XML_Char* rawName);
  void flushText();

  std::string_view input_;
  // Held by reference, so the caller's function must outlive the walk.
  const TokenFn& token_;
  XML_Parser parser_ = nullptr;
  std::vector<Frame> stack_;
  std::vector<NamespaceBinding> bindings_;
  // For each open element, the size of bindings_ before its own declarations were added. end cuts
  // back to it.
  std::vector<size_t> bindingMarks_;
  std::string text_;
  XMLWriter out_;
  base::FirstError refusal_;  // what ended the walk early, if anything did
  bool stopped_ = false;      // by a refusal, at the end of the root element, or out of memory
  bool outOfMemory_ = false;
  bool done_ = false;
  uint64_t consumed_ = 0;
};

// A declaration is refused whatever it says; the encoding only decides which error is reported.
// The parser is created with a fixed encoding, which overrides the declared one, so a mismatch has
// to be noticed here.
void Walk::xmlDecl(const XML_Char* encoding) {
  if (stopped_) return;
  if (encoding != nullptr) {
    std::string_view enc(encoding);
    auto upper = upperIfASCII(enc);
    if (!upper || (*upper != "UTF-8" && *upper != "UTF8")) {
      syntax("declared encoding is not UTF-8");
      return;
    }
  }
  refuse(kConstructError);
}

// Rewrites the pending text in the context of the innermost open element. start and end call it
// before they touch the stack, because afterwards the text would be credited to the wrong element.
void Walk::flushText() {
  if (stopped_ || text_.empty()) {
    text_.clear();
    return;
  }
  std::string run;
  // Empties the pending buffer before any of the returns below, so no run is handled twice.
  run.swap(text_);
  if (isBlank(run)) {
    out_.text(run);
    return;
  }
  if (stack_.empty()) {
    // Text outside every element has no rules that could vouch for it.
    refuse("unsupported alert condition XML: character data outside the root element");
    return;
  }
  const std::string& name = stack_.back().name;
  std::string parent = stack_.size() >= 2 ? stack_[stack_.size() - 2].name : std::string();

  if (name == "Configuration") {
    std::string_view trimmed = trimSpace(run);
    // Only text that begins with markup is taken as an embedded condition; other Configuration
    // text falls through to the ordinary rules. Blanks around the embedded markup are not written
    // back.
    if (trimmed.starts_with('<')) {
      auto inner = redactXMLCondition(trimmed, token_);
      if (!inner) {
        stop(base::wrap("unsupported embedded alert condition XML", std::move(inner.error())));
        return;
      }
      // The embedded walk ends at its root's end tag, so anything after that has not been
      // examined. Requiring the whole text to be consumed keeps such a tail from being dropped
      // unnoticed.
      if (inner->consumed != trimmed.size()) {
        refuse("unsupported trailing embedded alert condition XML");
        return;
      }
      out_.text(inner->text);
      return;
    }
  }

  // The kind belongs to the parent, where a sibling's text may have recorded it. It is empty if no
  // such sibling came earlier, so the order of the children matters.
  std::string_view kind =
      stack_.size() >= 2 ? std::string_view(stack_[stack_.size() - 2].kind) : std::string_view();
  auto rewritten = rewriteText(run, name, parent, kind, token_);
  if (!rewritten) {
    stop(std::move(rewritten.error()));
    return;
  }
  // Stored on the parent, not on the current element, whose frame goes away at its end tag while
  // later siblings still need the kind.
  if (rewritten->kind && stack_.size() >= 2)
    stack_[stack_.size() - 2].kind = std::move(*rewritten->kind);
  out_.text(rewritten->text);
}

void Walk::start(const XML_Char* rawName, const XML_Char** atts) {
  // Text before this tag belongs to the enclosing element, so it goes out while that element is
  // still on top of the stack.
  flushText();
  if (stopped_) return;

  // Bindings declared on this element are in scope for its own name and attributes.
  bindingMarks_.push_back(bindings_.size());
  for (size_t i = 0; atts[i] != nullptr; i += 2) {
    RawName n = splitName(atts[i]);
    if (n.prefix == "xmlns") {
      bindings_.push_back({std::string(n.local), atts[i + 1]});
    } else if (n.prefix.empty() && n.local == "xmlns") {
      bindings_.push_back({"", atts[i + 1]});
    }
  }

  RawName element = splitName(rawName);
  // An element without a prefix takes the default namespace, or none if there is no default. An
  // attribute without a prefix never takes the default, which is why the loop below gives it an
  // empty namespace.
  std::string space = element.prefix.empty() ? lookup("").value_or("") : resolve(element.prefix);
  if (!knownXMLNamespace(space)) return refuse("unsupported alert condition XML namespace");

  std::vector<XMLAttr> attrs;
  for (size_t i = 0; atts[i] != nullptr; i += 2) {
    RawName n = splitName(atts[i]);
    std::string_view value = atts[i + 1];
    std::string attrSpace = n.prefix.empty() ? std::string() : resolve(n.prefix);
    if (!knownXMLNamespace(attrSpace) && attrSpace != "xmlns") {
      return refuse("unsupported alert condition attribute namespace");
    }
    // Declarations are checked but not passed on as attributes. The writer is given the namespace
    // itself with each element and attribute instead.
    if (attrSpace == "xmlns" || (n.prefix.empty() && n.local == "xmlns")) {
      if (!knownXMLNamespace(value))
        return refuse("unsupported alert condition namespace declaration");
      continue;
    }
    XMLAttr attr{attrSpace, structuralName(n.local, token_), {}};
    // The one case where an attribute value is kept: nil with exactly "true" or "false". A value
    // such as "1" becomes a token.
    if (attr.local == "nil" && (value == "true" || value == "false")) {
      attr.value = value;
    } else {
      attr.value = token_(value);
    }
    // Two prefixes bound to one namespace would make the output repeat an attribute.
    for (const auto& earlier : attrs) {
      // Compares the names as they will be written, after prefixes are resolved and local names
      // replaced.
      if (earlier.space == attr.space && earlier.local == attr.local) {
        return syntax("duplicate attribute");
      }
    }
    attrs.push_back(std::move(attr));
  }

  out_.start(space, structuralName(element.local, token_), attrs);
  stack_.push_back({std::string(element.local), {}});
}

void Walk::end(const XML_Char* rawName) {
  // Must come before the pop, since the text ends inside the element being closed.
  flushText();
  if (stopped_) return;
  RawName element = splitName(rawName);
  // The written name is worked out again rather than remembered, so the token function must return
  // the same token for the same name or the two tags would differ.
  out_.end(structuralName(element.local, token_));
  stack_.pop_back();
  // Drops the bindings this element declared. With two bindings before it and one of its own, the
  // mark is 2 and the list shrinks from 3 to 2.
  bindings_.resize(bindingMarks_.back());
  bindingMarks_.pop_back();
  if (stack_.empty()) {
    done_ = true;
    // Offset just past the root's end tag: for <a></a> followed by more text, the tag starts at 3
    // and is 4 bytes long, giving 7. Parsing stops here, so what follows is left for the caller to
    // judge by this count.
    consumed_ = static_cast<uint64_t>(XML_GetCurrentByteIndex(parser_)) +
                static_cast<uint64_t>(XML_GetCurrentByteCount(parser_));
    stopped_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }
}

base::Result<XMLRedaction> Walk::run() {
  parser_ = XML_ParserCreate("UTF-8");
  if (parser_ == nullptr) throw std::bad_alloc();
  // Frees the parser on every way out, including the exceptions thrown below.
  struct Free {
    XML_Parser p;
    ~Free() { XML_ParserFree(p); }
  } guard{parser_};

  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, onStart, onEnd);
  XML_SetCharacterDataHandler(parser_, onText);
  XML_SetCdataSectionHandler(parser_, onCdataStart, onCdataEnd);
  XML_SetCommentHandler(parser_, onComment);
  XML_SetProcessingInstructionHandler(parser_, onProcessingInstruction);
  XML_SetXmlDeclHandler(parser_, onXmlDecl);
  XML_SetStartDoctypeDeclHandler(parser_, onDoctype);
  XML_SetEntityDeclHandler(parser_, onEntityDecl);
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);

  std::string_view rest = input_;
  // The body runs at least once, so empty input still gets a final parse call and ends as an error
  // from expat.
  do {
    // XML_Parse takes its length as an int, so larger input is fed in pieces. Only the piece that
    // uses up the rest is marked final.
    size_t chunk = std::min<size_t>(rest.size(), INT_MAX / 2);
    bool final = chunk == rest.size();
    if (XML_Parse(parser_, rest.data(), static_cast<int>(chunk), final ? XML_TRUE : XML_FALSE) !=
        XML_STATUS_OK) {
      break;
    }
    rest.remove_prefix(chunk);
  } while (!rest.empty() && !stopped_);

  // Checked before any refusal, so running out of memory is not reported as a fault in the input.
  if (outOfMemory_ || XML_GetErrorCode(parser_) == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
  if (refusal_.failed()) return refusal_.take();
  if (!done_) {
    XML_Error code = XML_GetErrorCode(parser_);
    // An aborted parse is the walk's own stop, not a syntax error. Other codes are real parser
    // errors and are worded with the line number.
    if (code != XML_ERROR_NONE && code != XML_ERROR_ABORTED) {
      syntax(XML_ErrorString(code));
      return refusal_.take();
    }
    if (!stack_.empty()) return base::fail("incomplete alert condition XML");
    return base::fail("unsupported alert condition XML: no element found");
  }
  return XMLRedaction{std::move(out_.output()), consumed_};
}

}  // namespace

std::string structuralName(std::string_view name, const TokenFn& token) {
  // Matched exactly, including case: "Field" and "field" are listed separately, while "FIELD"
  // becomes a token.
  for (auto s : kStructuralNames) {
    if (name == s) return std::string(name);
  }
  return token(name);
}

bool knownXMLNamespace(std::string_view space) {
  // The empty namespace is accepted, so elements and attributes without any namespace pass. The
  // others must match in full.
  return oneOf(
      space,
      {"", "http://schemas.solarwinds.com/2008/Core", "http://schemas.solarwinds.com/2008/Orion",
       "http://www.w3.org/2001/XMLSchema-instance",
       "http://schemas.microsoft.com/2003/10/Serialization/Arrays",
       "http://schemas.datacontract.org/2004/07/SolarWinds.Orion.Core.Alerting.Models",
       "http://schemas.datacontract.org/2004/07/SolarWinds.Orion.Core.Models.Alerting",
       "http://schemas.datacontract.org/2004/07/"
       "SolarWinds.Orion.Core.Alerting.Plugins.Conditions.Dynamic"});
}

base::Result<XMLRedaction> redactXMLCondition(std::string_view value, const TokenFn& token) {
  Walk walk(value, token);
  return walk.run();
}

}  // namespace condition
