/*
 * Checks the redaction of conditions written as plain text, and the dispatcher that decides which
 * part of an input is XML and which is text. In text, quoted literals and unknown words become
 * tokens, while keywords, listed column names, operators and spacing stay. Purely textual inputs
 * go through both `redactTextCondition` and `redactCondition`, which must agree. The later tests
 * use the dispatcher alone, with text before or after an element and with inputs it has to refuse.
 */
#include <gtest/gtest.h>

#include "condition/text.hpp"
#include "expand.hpp"
#include "redact/keyed.hpp"

namespace {

struct Case {
  std::string input;
  std::string expected;  // "{x}" is the token of x
};

class TextCondition : public ::testing::Test {
 protected:
  keyed::Tokens t;
  // Uses the token function that the redaction gets, so equal source text gives equal tokens on
  // both sides.
  std::string want(std::string_view pattern) { return expand::tokens(pattern, t.fn); }
};

// Keywords match in any case, but column names only in their exact case: "nOt" stays, while
// "status" and "Nodes.caption" become tokens. Words are compared whole, so NOTE is not read as NOT
// plus a letter.
TEST_F(TextCondition, RewritesLiteralsAndWordsKeepsStructure) {
  // A doubled quote inside a literal stands for one quote, and the token is taken after that is
  // undone: 'O''Brien' gives the token of O'Brien. The outer quotes stay, and an empty literal
  // gets no token at all.
  const Case cases[] = {
      {"", ""},
      {" \t\r\n ", " \t\r\n "},
      {"Nodes.Caption LIKE 'core%'", "Nodes.Caption LIKE '{core%}'"},
      {"Nodes.Vendor = 'Cisco'", "{Nodes.Vendor} = '{Cisco}'"},
      {"Status = 1", "Status = {1}"},
      {"status = 1", "{status} = {1}"},
      {"x between 1 and 2", "{x} between {1} and {2}"},
      {"Nodes.DNS Like \"a\" AND nOt Nodes.IPAddress IS NULL",
       "Nodes.DNS Like \"{a}\" AND nOt Nodes.IPAddress IS NULL"},
      {"NOTE ISLAND", "{NOTE} {ISLAND}"},
      {"(Status<>2)", "(Status<>{2})"},
      {"a!=b,c>=d", "{a}!={b},{c}>={d}"},
      {"Nodes.Caption = 'O''Brien'", "Nodes.Caption = '{O'Brien}'"},
      {"Nodes.Caption = \"say \"\"hi\"\"\"", "Nodes.Caption = \"{say \"hi\"}\""},
      {"x = 'it\"s'", "{x} = '{it\"s}'"},
      {"x = ''", "{x} = ''"},
      {"a'b'c", "{a}'{b}'{c}"},
      {"back\\slash", "{back\\slash}"},
      {"caf\xc3\xa9=\xc3\xa9t\xc3\xa9", "{caf\xc3\xa9}={\xc3\xa9t\xc3\xa9}"},
      // Dotless i and long s upper-case to ASCII letters, so these are keywords.
      {"\xc4\xb1s \xc4\xb1n fal\xc5\xbf"
       "e",
       "\xc4\xb1s \xc4\xb1n fal\xc5\xbf"
       "e"},
      {"TRUE true False NULL null Or or in IN", "TRUE true False NULL null Or or in IN"},
      {"Nodes.caption NODES.DNS", "{Nodes.caption} {NODES.DNS}"},
  };
  for (const auto& c : cases) {
    auto got = condition::redactTextCondition(c.input, t.fn);
    ASSERT_TRUE(got.has_value()) << c.input << ": " << got.error().text;
    EXPECT_EQ(*got, want(c.expected)) << c.input;
    // None of these rows holds an XML element, so the dispatcher must treat them wholly as text,
    // even "(Status<>2)" with its angle brackets.
    auto viaDispatch = condition::redactCondition(c.input, t.fn);
    ASSERT_TRUE(viaDispatch.has_value()) << c.input;
    EXPECT_EQ(*viaDispatch, *got) << c.input;
  }
}

// In "'it''" the last two quotes count as one escaped quote, so the literal is still open at the
// end. The final row shows that text after an element obeys the same rule.
TEST_F(TextCondition, UnterminatedLiteralFails) {
  for (std::string_view input : {"x = 'abc", "x'", "\"", "'it''", "a = 'b''c", "<a/> AND x = 'y"}) {
    auto got = condition::redactCondition(input, t.fn);
    ASSERT_FALSE(got.has_value()) << input;
    EXPECT_EQ(got.error().text, "unterminated alert condition literal") << input;
  }
}

// Blanks and one exact "Core.Dynamic " may stand before the element and are kept. What follows the
// element is redacted as text.
TEST_F(TextCondition, DispatchSplitsMarkupFromSurroundingText) {
  // When the start does not qualify, < and > are plain operators and "Value/" is an ordinary word,
  // hence "{core.dynamic} <{Value/}>".
  const Case cases[] = {
      {"<Value>x</Value>", "<Value>{x}</Value>"},
      {" \t\r\n<Value>x</Value>", " \t\r\n<Value>{x}</Value>"},
      {"Core.Dynamic <Value>x</Value>", "Core.Dynamic <Value>{x}</Value>"},
      {"  Core.Dynamic <Value/>", "  Core.Dynamic <Value></Value>"},
      {"<Value>x</Value> AND Status = 1", "<Value>{x}</Value> AND Status = {1}"},
      {"<Value/>  ", "<Value></Value>  "},
      {"<Value/>x", "<Value></Value>{x}"},
      // Not markup: the identifier has the wrong case or two blanks, so everything is text.
      {"core.dynamic <Value/>", "{core.dynamic} <{Value/}>"},
      {"Core.Dynamic  <Value>", "{Core.Dynamic}  <{Value}>"},
      {"Core.Dynamic ", "{Core.Dynamic} "},
      {"Core.Dynamic", "{Core.Dynamic}"},
  };
  for (const auto& c : cases) {
    auto got = condition::redactCondition(c.input, t.fn);
    ASSERT_TRUE(got.has_value()) << c.input << ": " << got.error().text;
    EXPECT_EQ(*got, want(c.expected)) << c.input;
  }
}

// A < after the root element is refused even as a comparison, as in "AND x < 3". Errors from
// inside the element arrive with their wording unchanged.
TEST_F(TextCondition, DispatchRefusesTrailingMarkupAndPassesXMLErrors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<a/><b/>", "unsupported trailing alert condition XML"},
      {"<a></a> AND x < 3", "unsupported trailing alert condition XML"},
      {"<a/><!-- c -->", "unsupported trailing alert condition XML"},
      {"<a><!-- c --></a>", "unsupported alert condition XML construct"},
      {"Core.Dynamic <p:a/>", "unsupported alert condition XML namespace"},
  };
  for (auto [input, message] : cases) {
    auto got = condition::redactCondition(input, t.fn);
    ASSERT_FALSE(got.has_value()) << input;
    EXPECT_EQ(got.error().text, message) << input;
  }
}

}  // namespace
