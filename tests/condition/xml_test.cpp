/*
 * Checks how `redactXMLCondition` reads one root element and writes it out again with unknown
 * names, attribute values and text replaced by tokens. The successful rows fix the exact output
 * form and the number of input bytes consumed. The failing rows separate constructs refused by the
 * redactor, which have fixed messages, from malformed XML, where only a common prefix is checked.
 * The last test calls the name and namespace lookups on which the rewriting depends. Long
 * namespace names are written as short marks and expanded by `ns` before an input or pattern is
 * used.
 */
#include <gtest/gtest.h>

#include "condition/xml.hpp"
#include "expand.hpp"
#include "redact/keyed.hpp"

namespace {

// Namespace names are matched exactly, so these constants must stay the same, character for
// character, as the ones the redactor accepts.
constexpr std::string_view kModels =
    "http://schemas.datacontract.org/2004/07/SolarWinds.Orion.Core.Models.Alerting";
constexpr std::string_view kDynamic =
    "http://schemas.datacontract.org/2004/07/"
    "SolarWinds.Orion.Core.Alerting.Plugins.Conditions.Dynamic";
constexpr std::string_view kInstance = "http://www.w3.org/2001/XMLSchema-instance";

// Replaces every "@M", "@D" and "@I" by the namespace names above.
std::string ns(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The bound check lets an @ at the very end be copied without reading past the string. An @
    // before some other letter is copied too.
    if (s[i] == '@' && i + 1 < s.size() &&
        (s[i + 1] == 'M' || s[i + 1] == 'D' || s[i + 1] == 'I')) {
      out += s[i + 1] == 'M' ? kModels : s[i + 1] == 'D' ? kDynamic : kInstance;
      // Steps onto the mark's letter, and the loop's own increment then moves past it. Without
      // this, "@M" would leave a stray M after the namespace name.
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// `name` says what the row is about and is printed when it fails, since the inputs are long and
// hard to tell apart.
struct Case {
  std::string name;
  std::string input;
  std::string expected;  // "{x}" is the token of x
};

class XMLCondition : public ::testing::Test {
 protected:
  keyed::Tokens t;
  // Rows that use `ns` have already been expanded when they get here, so only the braces are left
  // to resolve.
  std::string want(std::string_view pattern) { return expand::tokens(pattern, t.fn); }
};

// The output is written anew and not copied from the input, so equivalent spellings end up in one
// form. Each element in a namespace declares it again, even when its parent has just done so, and
// element prefixes disappear. The prefix for nil and type attributes is an underscore plus the
// last path segment of the namespace name, giving "_XMLSchema-instance". It is declared where
// first needed and reused by elements inside.
TEST_F(XMLCondition, OutputForm) {
  // Some rows turn on small points. For nil, "true" and "false" are kept but "yes" becomes a
  // token. A raw carriage return is normalised to a line feed by XML rules, so the blank run has
  // to use "&#13;" to get one through. Embedded configuration is unescaped, trimmed, redacted as a
  // document of its own and escaped again, with quotes as "&#34;". Configuration text that is not
  // markup keeps its blanks inside the token, as in "{ plain }".
  const Case cases[] = {
      {"structural names without namespace come back byte for byte",
       "<Expr>\n  <NodeType>Field</NodeType>\n  <Value>Orion.Nodes|Caption</Value>\n</Expr>",
       "<Expr>\n  <NodeType>Field</NodeType>\n  <Value>Orion.Nodes|Caption</Value>\n</Expr>"},
      {"a blank run with a tab and carriage return is escaped",
       "<Expr>\n\t&#13;<NodeType>Field</NodeType></Expr>",
       "<Expr>\n&#x9;&#xD;<NodeType>Field</NodeType></Expr>"},
      {"empty elements get both tags", "<Child><Value/><Value></Value></Child>",
       "<Child><Value></Value><Value></Value></Child>"},
      {"other names and every attribute value become tokens", "<Foo id=\"7\" Value=\"x\">bar</Foo>",
       "<{Foo} {id}=\"{7}\" Value=\"{x}\">{bar}</{Foo}>"},
      {"other spellings of structural names are tokens", "<VALUE><nodeType>x</nodeType></VALUE>",
       "<{VALUE}><{nodeType}>{x}</{nodeType}></{VALUE}>"},
      {"data-contract namespace with instance nil marker and type",
       ns("<ArrayOfAlertConditionShelve xmlns=\"@M\" xmlns:i=\"@I\"><AlertConditionShelve>"
          "<AndThenTimeInterval i:nil=\"true\"/><ChainType>Trigger</ChainType>"
          "<SustainTime i:type=\"d:duration\">PT1M</SustainTime><Scope i:nil=\"yes\"/>"
          "</AlertConditionShelve></ArrayOfAlertConditionShelve>"),
       ns("<ArrayOfAlertConditionShelve xmlns=\"@M\"><AlertConditionShelve xmlns=\"@M\">"
          "<AndThenTimeInterval xmlns=\"@M\" xmlns:_XMLSchema-instance=\"@I\" "
          "_XMLSchema-instance:nil=\"true\">"
          "</AndThenTimeInterval><ChainType xmlns=\"@M\">Trigger</ChainType>"
          "<SustainTime xmlns=\"@M\" xmlns:_XMLSchema-instance=\"@I\" "
          "_XMLSchema-instance:type=\"{d:duration}\">"
          "{PT1M}</SustainTime><Scope xmlns=\"@M\" xmlns:_XMLSchema-instance=\"@I\" "
          "_XMLSchema-instance:nil=\"{yes}\"></Scope></AlertConditionShelve></"
          "ArrayOfAlertConditionShelve>")},
      {"an attribute prefix declared on an open element is reused inside it",
       ns("<Condition xmlns:i=\"@I\" i:nil=\"false\"><Child i:nil=\"true\"/></Condition>"),
       ns("<Condition xmlns:_XMLSchema-instance=\"@I\" _XMLSchema-instance:nil=\"false\">"
          "<Child _XMLSchema-instance:nil=\"true\"></Child></Condition>")},
      {"prefixed elements lose their prefix and keep their namespace",
       ns("<Trigger xmlns:a=\"@M\"><a:Expr><a:Value>x</a:Value></a:Expr></Trigger>"),
       ns("<Trigger><Expr xmlns=\"@M\"><Value xmlns=\"@M\">{x}</Value></Expr></Trigger>")},
      {"xmlns=\"\" takes an element out of the default namespace",
       ns("<Trigger xmlns=\"@M\"><Reset xmlns=\"\"/></Trigger>"),
       ns("<Trigger xmlns=\"@M\"><Reset></Reset></Trigger>")},
      {"embedded configuration is rewritten, trimmed and escaped again",
       ns("<Configuration>\n  &lt;AlertConditionDynamic xmlns=\"@D\"&gt;&lt;ExprTree&gt;"
          "&lt;NodeType&gt;Constant&lt;/NodeType&gt;&lt;Value&gt;core-sw-01&lt;/Value&gt;"
          "&lt;/ExprTree&gt;&lt;/AlertConditionDynamic&gt;\n\t</Configuration>"),
       ns("<Configuration>&lt;AlertConditionDynamic xmlns=&#34;@D&#34;&gt;&lt;ExprTree "
          "xmlns=&#34;@D&#34;&gt;"
          "&lt;NodeType xmlns=&#34;@D&#34;&gt;Constant&lt;/NodeType&gt;&lt;Value "
          "xmlns=&#34;@D&#34;&gt;"
          "{core-sw-01}&lt;/Value&gt;&lt;/ExprTree&gt;&lt;/AlertConditionDynamic&gt;</"
          "Configuration>")},
      {"embedded configuration in a CDATA section",
       "<Configuration><![CDATA[<Value>x</Value>]]></Configuration>",
       "<Configuration>&lt;Value&gt;{x}&lt;/Value&gt;</Configuration>"},
      {"configuration text that is not markup is a token", "<Configuration> plain </Configuration>",
       "<Configuration>{ plain }</Configuration>"},
      {"each CDATA section is a run of its own", "<Value>a<![CDATA[<b>&]]>c</Value>",
       "<Value>{a}{<b>&}{c}</Value>"},
      {"blank CDATA stays", "<Value><![CDATA[ ]]></Value>", "<Value> </Value>"},
      {"references are resolved before the token is taken",
       "<Value>a&amp;b&lt;&#x9;&quot;&apos;</Value>", "<Value>{a&b<\t\"'}</Value>"},
      {"line ends are normalised", "<Value>a\r\nb\rc</Value>", "<Value>{a\nb\nc}</Value>"},
      {"text directly inside the root", "<Value>x</Value>", "<Value>{x}</Value>"},
  };
  for (const auto& c : cases) {
    auto got = condition::redactXMLCondition(c.input, t.fn);
    // In a test body this returns from the whole test, so rows after the first refused one do not
    // run. A mismatch in the two checks below lets the loop go on.
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().text;
    EXPECT_EQ(got->text, want(c.expected)) << c.name;
    // No row has anything after its root, so the whole input must be consumed. This catches a
    // reader that stops early but still produces the right text.
    EXPECT_EQ(got->consumed, c.input.size()) << c.name;
  }
}

// `consumed` is the byte offset just past the root's end tag, the point from which a caller can
// read the rest. For "<a>x</a>tail" that is 3 + 1 + 4 = 8. For "<a  ></a   >\n" it is 5 + 7 = 12,
// leaving out the line feed. The tail is not parsed, so "&junk;<" does no harm after "<a/>".
TEST_F(XMLCondition, ReadsExactlyOneRootElement) {
  const std::pair<std::string_view, uint64_t> cases[] = {
      {"<a>x</a>tail", 8},    {"<a/> x", 4},      {"<a><b/></a><c>", 11},
      {"<a  ></a   >\n", 12}, {"<a/>&junk;<", 4},
  };
  for (auto [input, consumed] : cases) {
    auto got = condition::redactXMLCondition(input, t.fn);
    ASSERT_TRUE(got.has_value()) << input << ": " << got.error().text;
    EXPECT_EQ(got->consumed, consumed) << input;
  }
}

// Where an input has two faults, the message shows which check runs first. The element's namespace
// is checked before its attributes, and attributes in the order written: "e:x" ahead of its
// declaration is an attribute error, while the declaration ahead of "e:x" is a declaration error.
// Document type declarations are refused outright, so their entities are not expanded. A fault in
// embedded XML carries the inner message behind a prefix of its own.
TEST_F(XMLCondition, Refusals) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"<a><!-- note --></a>", "unsupported alert condition XML construct"},
      {"<!-- note --><a/>", "unsupported alert condition XML construct"},
      {"<a><?pi data?></a>", "unsupported alert condition XML construct"},
      {"<?xml version=\"1.0\"?><a/>", "unsupported alert condition XML construct"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
       "unsupported alert condition XML construct"},
      {"<!DOCTYPE a><a/>", "unsupported alert condition XML construct"},
      {"<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>&x;</a>",
       "unsupported alert condition XML construct"},
      {"<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
       "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
       "<a>&lol2;</a>",
       "unsupported alert condition XML construct"},
      {"<a xml:lang=\"en\"/>", "unsupported alert condition attribute namespace"},
      {"<a p:x=\"1\"/>", "unsupported alert condition attribute namespace"},
      {"<a e:x=\"1\" xmlns:e=\"http://example.com/e\"/>",
       "unsupported alert condition attribute namespace"},
      {"<a xmlns:e=\"http://example.com/e\" e:x=\"1\"/>",
       "unsupported alert condition namespace declaration"},
      {"<a xmlns:s=\"http://schemas.datacontract.org/2004/07/System\"/>",
       "unsupported alert condition namespace declaration"},
      {"<p:a/>", "unsupported alert condition XML namespace"},
      {"<a><xml:b/></a>", "unsupported alert condition XML namespace"},
      {"<a xmlns=\"http://example.com/e\"/>", "unsupported alert condition XML namespace"},
      {"<a xmlns=\"HTTP://schemas.solarwinds.com/2008/Core\"/>",
       "unsupported alert condition XML namespace"},
      {"<a xmlns=\"http://example.com/e\" xml:lang=\"x\"/>",
       "unsupported alert condition XML namespace"},
      {"<Configuration>&lt;a&gt;&lt;!-- c --&gt;&lt;/a&gt;</Configuration>",
       "unsupported embedded alert condition XML: unsupported alert condition XML construct"},
      {"<Configuration>&lt;a/&gt; x</Configuration>",
       "unsupported trailing embedded alert condition XML"},
      {"<Configuration>&lt;a/&gt;&lt;b/&gt;</Configuration>",
       "unsupported trailing embedded alert condition XML"},
      {"<Expr><NodeType>Function</NodeType></Expr>", "unsupported alert expression node type"},
      {"<a>x</a><!-- after the root is not read -->", ""},
  };
  for (const auto& [input, message] : cases) {
    auto got = condition::redactXMLCondition(input, t.fn);
    // An empty message marks a row that must succeed, such as the comment after the root, which
    // lies beyond what is read. The `continue` is needed because the assertion below expects a
    // failure.
    if (message.empty()) {
      EXPECT_TRUE(got.has_value()) << input;
      continue;
    }
    ASSERT_FALSE(got.has_value()) << input;
    EXPECT_EQ(got.error().text, message) << input;
  }
}

// Only the start of the message is compared, so the detail after it may change freely. The colon
// in the prefix matters: it keeps the fixed "XML construct" and "XML namespace" refusals from
// passing as tokenizer errors.
TEST_F(XMLCondition, TokenizerErrorsCarryTheirPrefix) {
  // These inputs are broken as XML or cannot be decoded: unclosed tags, an undefined entity, a
  // repeated attribute, an invalid UTF-8 byte, a reference to character zero, no root at all. A
  // declaration naming ISO-8859-1 fails here, although one naming utf-8 is refused as a construct,
  // so the encoding is looked at first.
  const std::string cases[] = {
      "<a><b></a>",
      "<a>",
      "<a>&undefined;</a>",
      "<a x=\"1\" x=\"2\"/>",
      "<a>\xff</a>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
      "",
      "<![CDATA[x]]><a/>",
      "<a>&#0;</a>",
      // Two prefixes for one namespace would repeat the attribute in the output.
      ns("<a xmlns:i=\"@I\" xmlns:j=\"@I\" i:nil=\"true\" j:nil=\"true\"/>"),
  };
  for (const auto& input : cases) {
    auto got = condition::redactXMLCondition(input, t.fn);
    ASSERT_FALSE(got.has_value()) << input;
    EXPECT_TRUE(got.error().text.starts_with("unsupported alert condition XML: "))
        << input << ": " << got.error().text;
  }
}

// A structural name comes back unchanged and any other name comes back as its token. Case counts,
// so "nil" is kept and "Nil" is not. "Caption" is replaced because being part of a field reference
// does not make it an element name.
TEST_F(XMLCondition, StructuralNamesAndNamespaces) {
  EXPECT_EQ(condition::structuralName("ExprTree", t.fn), "ExprTree");
  EXPECT_EQ(condition::structuralName("nil", t.fn), "nil");
  EXPECT_EQ(condition::structuralName("Nil", t.fn), t("Nil"));
  EXPECT_EQ(condition::structuralName("Caption", t.fn), t("Caption"));
  // The list type is spelled out because the braces mix string literals with `string_view`
  // constants, from which no common type can be deduced. The empty name is accepted, as elements
  // without a namespace have to pass.
  for (std::string_view space : std::initializer_list<std::string_view>{
           "", "http://schemas.solarwinds.com/2008/Core",
           "http://schemas.solarwinds.com/2008/Orion", kInstance,
           "http://schemas.microsoft.com/2003/10/Serialization/Arrays",
           "http://schemas.datacontract.org/2004/07/SolarWinds.Orion.Core.Alerting.Models", kModels,
           kDynamic}) {
    EXPECT_TRUE(condition::knownXMLNamespace(space)) << space;
  }
  // Matching is exact, so one trailing slash is enough to make a known name unknown. The reserved
  // "xml" and "xmlns" are not accepted either.
  for (std::string_view space :
       {"http://schemas.solarwinds.com/2008/Core/", "xmlns", "xml",
        "http://www.w3.org/XML/1998/namespace", "http://schemas.datacontract.org/2004/07/System"}) {
    EXPECT_FALSE(condition::knownXMLNamespace(space)) << space;
  }
}

}  // namespace
