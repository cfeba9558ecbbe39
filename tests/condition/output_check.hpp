// An independent reader of redacted conditions: says whether every name, value
// and text of a redacted XML condition is either structural vocabulary or a
// token, so that no literal of the input can have passed in clear.
#pragma once

#include <expat.h>

#include <string>
#include <string_view>
#include <vector>

#include "condition/text.hpp"
#include "condition/unicode.hpp"
#include "condition/xml.hpp"
#include "condition/xml_rules.hpp"
#include "estate/redacted_token.hpp"
#include "redact/token.hpp"

namespace checks {

inline bool structural(std::string_view name) {
  static const std::string probe = "\x01";
  // structuralName returns the name itself only for the structural vocabulary.
  return condition::structuralName(name, [](std::string_view) { return probe; }) != probe;
}

inline bool keptValue(std::string_view text) {
  auto upper = condition::upperIfASCII(text);
  if (upper && condition::oneOf(*upper, {"AND", "OR", "NOT", "=", "<>", "<", ">", "<=", ">=",
                                         "LIKE", "IN", "IS NULL", "!=", "ISNULL", "ISNOTNULL"})) {
    return true;
  }
  if (condition::fieldReference(text)) return true;
  for (std::string_view prefix :
       {std::string_view("[createEvent]."), std::string_view("[updateEvent].")}) {
    if (text.starts_with(prefix) && condition::fieldReference(text.substr(prefix.size())))
      return true;
  }
  return condition::oneOf(
      text, {"Field", "Constant", "Operator", "Event", "Trigger", "Reset", "ResetCustom",
             "ResetWhenTriggered", "ResetInverseToTrigger", "ResetAfterTimeout", "NoReset",
             "Core.Dynamic", "None", "And", "Or"});
}

// Returns an empty text when `markup` is clean, else a description of the first leak.
// With `strictText` off, texts are not judged: the output joins adjacent runs (such
// as those a CDATA section splits off), so one text may hold several values.
inline std::string xmlLeak(std::string_view markup, bool strictText = true) {
  struct State {
    XML_Parser p;
    std::vector<std::string> names;
    std::string text;
    std::string leak;
    bool strictText;
    void flush() {
      std::string run;
      run.swap(text);
      if (!leak.empty() || condition::isBlank(run)) return;
      std::string_view trimmed = condition::trimSpace(run);
      if (!names.empty() && names.back() == "Configuration" && trimmed.starts_with('<')) {
        std::string inner = xmlLeak(trimmed, strictText);
        if (!inner.empty()) leak = "embedded: " + inner;
        return;
      }
      if (strictText && !estate::isRedactedToken(run) && !keptValue(run))
        leak = "text in clear: " + run;
    }
  } st{XML_ParserCreate("UTF-8"), {}, {}, {}, strictText};
  XML_SetUserData(st.p, &st);
  XML_SetElementHandler(
      st.p,
      [](void* u, const XML_Char* name, const XML_Char** atts) {
        auto* s = static_cast<State*>(u);
        s->flush();
        std::string_view n(name);
        if (n.find(':') != std::string_view::npos) s->leak = "prefixed element " + std::string(n);
        if (!structural(n) && !estate::isRedactedToken(n))
          s->leak = "element name in clear: " + std::string(n);
        for (size_t i = 0; atts[i] != nullptr && s->leak.empty(); i += 2) {
          std::string_view a(atts[i]), v(atts[i + 1]);
          if (a == "xmlns" || a.starts_with("xmlns:")) {
            if (!condition::knownXMLNamespace(v)) s->leak = "namespace " + std::string(v);
            continue;
          }
          std::string_view local =
              a.substr(a.find(':') == std::string_view::npos ? 0 : a.find(':') + 1);
          if (!structural(local) && !estate::isRedactedToken(local))
            s->leak = "attribute name in clear: " + std::string(a);
          bool nil = local == "nil" && (v == "true" || v == "false");
          if (!nil && !estate::isRedactedToken(v) && !v.empty())
            s->leak = "attribute value in clear: " + std::string(v);
        }
        s->names.emplace_back(n);
      },
      [](void* u, const XML_Char*) {
        auto* s = static_cast<State*>(u);
        s->flush();
        s->names.pop_back();
      });
  XML_SetCharacterDataHandler(st.p, [](void* u, const XML_Char* d, int len) {
    static_cast<State*>(u)->text.append(d, static_cast<size_t>(len));
  });
  XML_SetCdataSectionHandler(
      st.p, [](void* u) { static_cast<State*>(u)->flush(); },
      [](void* u) { static_cast<State*>(u)->flush(); });
  bool ok =
      XML_Parse(st.p, markup.data(), static_cast<int>(markup.size()), XML_TRUE) == XML_STATUS_OK;
  std::string err =
      ok ? ""
         : std::string("output is not well-formed: ") + XML_ErrorString(XML_GetErrorCode(st.p));
  XML_ParserFree(st.p);
  if (!err.empty()) return err;
  return st.leak;
}

// The same for text conditions: every word and literal is kept or a token.
inline std::string textLeak(std::string_view out) {
  auto seen = condition::redactTextCondition(out, [](std::string_view v) {
    return std::string("\x02") + std::string(v) + "\x02";  // marks what the scanner would replace
  });
  if (!seen) return "output does not scan: " + seen.error().text;
  const std::string& s = *seen;
  for (size_t i = s.find('\x02'); i != std::string::npos; i = s.find('\x02', i + 1)) {
    size_t j = s.find('\x02', i + 1);
    std::string_view piece(s.data() + i + 1, j - i - 1);
    if (!piece.empty() && !estate::isRedactedToken(piece)) return "in clear: " + std::string(piece);
    i = j;
  }
  return "";
}

}  // namespace checks
