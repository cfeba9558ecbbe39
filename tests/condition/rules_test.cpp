/*
 * Runs small XML alert conditions through `condition::redactXMLCondition` and checks what happens
 * to the text of each element: kept as it is, replaced by a token, or refused with an error. The
 * tables hold one condition per row, and `check` compares the result with the row's pattern after
 * `expand::tokens` has filled in the tokens. Redaction and expansion share one token function, so
 * no row has to spell out a token. The last test leaves XML aside and puts strings straight to the
 * field reference predicate.
 */
#include <gtest/gtest.h>

#include "condition/xml.hpp"
#include "condition/xml_rules.hpp"
#include "expand.hpp"
#include "redact/keyed.hpp"

namespace {

// A row may stop after two strings, because `fails` defaults to false and the row then expects
// success.
struct Case {
  std::string input;
  std::string expected;  // "{x}" is the token of x; or the error message when `fails`
  bool fails = false;
};

// The node type comes before the value because a value is judged by the kind read so far. Both
// strings go in unescaped, so a row must write markup characters as references: the operator <> is
// passed as "&lt;&gt;".
std::string expr(std::string_view kind, std::string_view value) {
  return "<Expr><NodeType>" + std::string(kind) + "</NodeType><Value>" + std::string(value) +
         "</Value></Expr>";
}

class TextRules : public ::testing::Test {
 protected:
  // Must serve both the redaction and the expansion of the expected pattern, or the tokens on the
  // two sides could differ. GoogleTest builds a new fixture for each test, so tests do not share
  // it.
  keyed::Tokens t;
  // The ASSERT macros return from the enclosing function, which must therefore return void. Here
  // that ends only the current row, and the caller's loop goes on to the next one.
  void check(const Case& c) {
    auto got = condition::redactXMLCondition(c.input, t.fn);
    if (c.fails) {
      // Has to stop the row before the next line asks a successful result for its error.
      ASSERT_FALSE(got.has_value()) << c.input;
      EXPECT_EQ(got.error().text, c.expected) << c.input;
    } else {
      // The streamed text is evaluated only when the assertion fails, so `error()` is not touched
      // on a successful result.
      ASSERT_TRUE(got.has_value()) << c.input << ": " << got.error().text;
      // Everything outside braces must match byte for byte, while a braced part is swapped for its
      // token first. For the constant core-sw-01 the tags are compared as written and only the
      // value is looked up as a token.
      EXPECT_EQ(got->text, expand::tokens(c.expected, t.fn)) << c.input;
    }
  }
};

// The same text fares differently by node type. A bad field reference or an unknown operator is an
// error, a constant becomes a token, and an event falls back to a token instead of failing.
// "[createEvent].Orion.Nodes|Caption" is kept because a field reference follows the prefix;
// "[createEvent].Caption" has no bar after it, so the whole value is one token.
TEST_F(TextRules, ExpressionValues) {
  // The three messages are compared in full, so rewording one in the rules means changing it here
  // too.
  const char* field = "unsupported alert field reference";
  const char* op = "unsupported alert expression operator";
  const char* type = "unsupported alert expression node type";
  // Operators match in any letter case and come back in their original spelling; the dotless i in
  // "\xc4\xb1n" upper-cases to I, which makes it IN. Blanks are not forgiven: "IS  NULL" with two
  // of them and " =" both fail. Node types are stricter still, as "field" and "Field " are refused
  // for case and for a trailing blank.
  const Case cases[] = {
      {expr("Field", "Orion.Nodes|Caption"), expr("Field", "Orion.Nodes|Caption")},
      {expr("Field", "Orion.NodesCustomProperties|City|CustomProperties"),
       expr("Field", "Orion.NodesCustomProperties|City|CustomProperties")},
      {expr("Field", "Orion.Nodes|Status|Application.Node"),
       expr("Field", "Orion.Nodes|Status|Application.Node")},
      {expr("Field", "a|b_c.9"), expr("Field", "a|b_c.9")},
      {expr("Field", "Caption"), field, true},
      {expr("Field", "a|b|c|d"), field, true},
      {expr("Field", "Orion.Nodes|Caption\n"), field, true},
      {expr("Field", " Orion.Nodes|Caption"), field, true},
      {expr("Field", "1a|b"), field, true},
      {expr("Field", "a||b"), field, true},
      {expr("Field", "a|"), field, true},
      {expr("Field", "_a|b"), field, true},
      {expr("Field", "a|b-c"), field, true},
      {expr("Field", "a|\xc3\xa9"), field, true},
      {expr("Constant", "core-sw-01"), expr("Constant", "{core-sw-01}")},
      {expr("Constant", "Orion.Nodes|Caption"), expr("Constant", "{Orion.Nodes|Caption}")},
      {expr("Operator", "like"), expr("Operator", "like")},
      {expr("Operator", "IS NULL"), expr("Operator", "IS NULL")},
      {expr("Operator", "&lt;&gt;"), expr("Operator", "&lt;&gt;")},
      {expr("Operator", "&gt;="), expr("Operator", "&gt;=")},
      {expr("Operator", "!="), expr("Operator", "!=")},
      {expr("Operator", "ISNOTNULL"), expr("Operator", "ISNOTNULL")},
      {expr("Operator", "isNull"), expr("Operator", "isNull")},
      {expr("Operator", "\xc4\xb1n"), expr("Operator", "\xc4\xb1n")},
      {expr("Operator", "IS  NULL"), op, true},
      {expr("Operator", " ="), op, true},
      {expr("Operator", "=&gt;"), op, true},
      {expr("Operator", "BETWEEN"), op, true},
      {expr("Operator", "core-sw-01"), op, true},
      {expr("Event", "[createEvent].Orion.Nodes|Caption"),
       expr("Event", "[createEvent].Orion.Nodes|Caption")},
      {expr("Event", "[updateEvent].Orion.NPM.Interfaces|Status"),
       expr("Event", "[updateEvent].Orion.NPM.Interfaces|Status")},
      {expr("Event", "[createEvent].Caption"), expr("Event", "{[createEvent].Caption}")},
      {expr("Event", "[deleteEvent].Orion.Nodes|Caption"),
       expr("Event", "{[deleteEvent].Orion.Nodes|Caption}")},
      {expr("Event", "core-sw-01"), expr("Event", "{core-sw-01}")},
      {expr("Function", "x"), type, true},
      {expr("Field ", "x"), type, true},
      {expr("field", "x"), type, true},
      {"<ExprTree><NodeType>\nField</NodeType></ExprTree>", type, true},
      // A value before its node type is read with no kind recorded.
      {"<Expr><Value>Orion.Nodes|Caption</Value><NodeType>Field</NodeType></Expr>",
       "<Expr><Value>{Orion.Nodes|Caption}</Value><NodeType>Field</NodeType></Expr>"},
      // A later node type replaces the kind.
      {"<Expr><NodeType>Field</NodeType><NodeType>Constant</NodeType><Value>x</Value></Expr>",
       "<Expr><NodeType>Field</NodeType><NodeType>Constant</NodeType><Value>{x}</Value></Expr>"},
      // Kinds belong to their own expression element.
      {"<ExprTree><Child><Expr><NodeType>Constant</NodeType><Value>2</Value></Expr></Child>"
       "<NodeType>Operator</NodeType><Value>=</Value></ExprTree>",
       "<ExprTree><Child><Expr><NodeType>Constant</NodeType><Value>{2}</Value></Expr></Child>"
       "<NodeType>Operator</NodeType><Value>=</Value></ExprTree>"},
      // Outside an expression element these names carry no structure.
      {"<Child><NodeType>Function</NodeType><Value>=</Value></Child>",
       "<Child><NodeType>{Function}</NodeType><Value>{=}</Value></Child>"},
      {"<NodeType>Field</NodeType>", "<NodeType>{Field}</NodeType>"},
  };
  for (const auto& c : cases) check(c);
}

// Here an unlisted value becomes a token and not an error. The match is exact in case, so
// "Trigger" stays and "trigger" does not. It is also tied to the element: "Trigger" is kept in
// ChainType but replaced in TimeWindow, and "Core.Dynamic" is kept in ConditionTypeID but replaced
// in Scope.
TEST_F(TextRules, ChainConditionAndConjunction) {
  const Case cases[] = {
      {"<ChainType>Trigger</ChainType>", "<ChainType>Trigger</ChainType>"},
      {"<ChainType>ResetWhenTriggered</ChainType>", "<ChainType>ResetWhenTriggered</ChainType>"},
      {"<ChainType>ResetInverseToTrigger</ChainType>",
       "<ChainType>ResetInverseToTrigger</ChainType>"},
      {"<ChainType>ResetAfterTimeout</ChainType>", "<ChainType>ResetAfterTimeout</ChainType>"},
      {"<ChainType>NoReset</ChainType>", "<ChainType>NoReset</ChainType>"},
      {"<ChainType>Custom</ChainType>", "<ChainType>{Custom}</ChainType>"},
      {"<ChainType>trigger</ChainType>", "<ChainType>{trigger}</ChainType>"},
      {"<ConditionTypeID>Core.Dynamic</ConditionTypeID>",
       "<ConditionTypeID>Core.Dynamic</ConditionTypeID>"},
      {"<ConditionTypeID>core.dynamic</ConditionTypeID>",
       "<ConditionTypeID>{core.dynamic}</ConditionTypeID>"},
      {"<ConjunctionOperator>And</ConjunctionOperator>",
       "<ConjunctionOperator>And</ConjunctionOperator>"},
      {"<ConjunctionOperator>None</ConjunctionOperator>",
       "<ConjunctionOperator>None</ConjunctionOperator>"},
      {"<ConjunctionOperator>AND</ConjunctionOperator>",
       "<ConjunctionOperator>{AND}</ConjunctionOperator>"},
      {"<SustainTime>PT1M</SustainTime>", "<SustainTime>{PT1M}</SustainTime>"},
      {"<TimeWindow>Trigger</TimeWindow>", "<TimeWindow>{Trigger}</TimeWindow>"},
      {"<Scope>Core.Dynamic</Scope>", "<Scope>{Core.Dynamic}</Scope>"},
      {"<ObjectType>Node</ObjectType>", "<ObjectType>{Node}</ObjectType>"},
  };
  for (const auto& c : cases) check(c);
}

// A reference has two or three parts joined by bars, each starting with a letter. Dots, digits and
// underscores may follow that letter, so "A.b_c|D9" passes while "9|b" and "a|.b" do not.
TEST(FieldReference, Pattern) {
  for (std::string_view ok :
       {"a|b", "Orion.Nodes|Caption", "A.b_c|D9", "a|b|c", "x.y|z.w|Application.Node"}) {
    EXPECT_TRUE(condition::fieldReference(ok)) << ok;
  }
  // The whole string has to match: "a|b\n" fails on its last character alone, and "a|b|" on an
  // empty third part. The empty string is simply false.
  for (std::string_view bad :
       {"", "|", "a", "a|", "|b", "a|b|", "a|b|c|d", "a b|c", "a|b\n", "9|b", "a|.b"}) {
    EXPECT_FALSE(condition::fieldReference(bad)) << bad;
  }
}

}  // namespace
