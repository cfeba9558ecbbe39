// The readable form of alert conditions: operators, field kinds, nesting,
// redacted conditions and the real conditions of the corpus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "condition/condition.hpp"
#include "condition/readable.hpp"
#include "support/run.hpp"

namespace {

// An expression node of a dynamic condition.
std::string expr(const std::string& type, const std::string& value,
                 const std::vector<std::string>& children = {}) {
  // The Child tag stays open here because the branch below decides whether it closes itself or
  // takes content. The prefixes a and i are bound only in shelve(), so this fragment does not
  // parse alone.
  std::string s = "<a:Expr><a:Child";
  if (children.empty()) {
    // A node without children carries an empty Child marked nil, not a missing one. Fields,
    // constants and null tests without operands all take this path.
    s += " i:nil=\"true\"/>";
  } else {
    s += ">";
    // Children are finished markup and go in as they are. Their order counts: for a comparison the
    // field comes first and the constant second.
    for (const auto& c : children) s += c;
    s += "</a:Child>";
  }
  // The value is pasted in without escaping, so callers must pass markup characters already
  // escaped, such as "&lt;&gt;" for the operator <>.
  return s + "<a:NodeType>" + type + "</a:NodeType><a:Value>" + value + "</a:Value></a:Expr>";
}
// The reference has its parts split by bars: entity, property and, where given, a navigation path.
// "Orion.Nodes|Status" is expected to read Nodes.Status, while
// "Orion.Nodes|Status|Application.Node" reads Application.Node.Status, the path replacing the
// entity.
std::string field(const std::string& ref) {
  return expr("Field", ref);
}
// The node records no data type, so a number and a text differ only by their characters. The cases
// below expect 2 and -1.5 bare, but "Leeds" and "True" in quotes.
std::string constant(const std::string& v) {
  return expr("Constant", v);
}
// The operator's name becomes the node's value and its operands the children, so nested calls
// build the tree from the leaves up.
std::string op(const std::string& o, const std::vector<std::string>& children) {
  return expr("Operator", o, children);
}

// A condition as Orion stores it: a shelve of one item whose configuration is
// the escaped dynamic condition around `tree` (the ExprTree's children and type).
std::string shelve(const std::string& tree, const std::string& extra = "") {
  // This inner document declares its own namespaces, since it is parsed apart from the outer one:
  // a for the expression nodes and i for the nil attribute.
  std::string dynamic =
      "<AlertConditionDynamic xmlns=\"http://schemas.datacontract.org/2004/07/"
      "SolarWinds.Orion.Core.Alerting.Plugins.Conditions.Dynamic\" "
      "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><ExprTree "
      "xmlns:a=\"http://schemas.datacontract.org/2004/07/SolarWinds.Orion.Core.Models.Alerting\">" +
      tree + "</ExprTree></AlertConditionDynamic>";
  // One level of escaping turns the inner document into plain text of the outer one. Quotes can
  // stay, because the text lands in an element and not in an attribute.
  std::string escaped;
  for (char c : dynamic) {
    if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else if (c == '&') {
      // An ampersand must be escaped too, or operators would lose a level. "&lt;" in the tree
      // becomes "&amp;lt;" here, returns to "&lt;" after the outer parse and to < after the inner
      // one.
      escaped += "&amp;";
    } else {
      escaped += c;
    }
  }
  // The extra markup is not escaped: it belongs to the outer document, as a sibling of
  // Configuration inside the same item. The tests use it for SustainTime.
  return "<ArrayOfAlertConditionShelve xmlns=\"http://schemas.datacontract.org/2004/07/"
         "SolarWinds.Orion.Core.Models.Alerting\" "
         "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><AlertConditionShelve>"
         "<ChainType>Trigger</ChainType><Configuration>" +
         escaped + "</Configuration><ConjunctionOperator>None</ConjunctionOperator>" + extra +
         "</AlertConditionShelve></ArrayOfAlertConditionShelve>";
}

// The root of an expression tree: its children, then its type and value.
std::string root(const std::string& o, const std::vector<std::string>& children) {
  // ExprTree is itself the top node, so there is no Expr element around these parts. With no
  // children Child is empty but not nil, which is the input of the "empty tree" case.
  std::string s = "<a:Child>";
  for (const auto& c : children) s += c;
  return s + "</a:Child><a:NodeType>Operator</a:NodeType><a:Value>" + o + "</a:Value>";
}

// Each row renders one condition and compares the whole text. A root with a single child shows no
// AND, and an OR below an AND gets parentheses. LIKE patterns become words only when % is the sole
// wildcard, at an end: "sw-%" reads starts with "sw-", "%core%" reads contains "core", but "sw_%"
// stays LIKE because _ is a wildcard too.
TEST(ConditionRenderer, OperatorsAndFieldKinds) {
  const std::string status = field("Orion.Nodes|Status");
  const std::string caption = field("Orion.Nodes|Caption");
  struct Case {
    std::string name;
    std::string condition;
    // No value means that the renderer gives up and the caller keeps the raw text. That differs
    // from an empty string, which is the proper result for an empty condition.
    std::optional<std::string> readable;
  } cases[] = {
      // Text conditions are their own readable form.
      {"text", "  Nodes.Status = 2 AND Nodes.Caption LIKE 'sw-%'\n",
       "Nodes.Status = 2 AND Nodes.Caption LIKE 'sw-%'"},
      {"empty text", "", ""},
      {"equals", shelve(root("AND", {op("=", {status, constant("2")})})), "Nodes.Status = 2"},
      {"the issue's example",
       shelve(root("AND",
                   {op("=", {status, constant("2")}), op("LIKE", {caption, constant("sw-%")})})),
       "Nodes.Status = 2 AND Nodes.Caption starts with \"sw-\""},
      {"comparisons",
       shelve(
           root("OR", {op("&lt;&gt;", {status, constant("1")}), op("!=", {status, constant("3")}),
                       op("&lt;", {status, constant("4")}), op("&gt;=", {status, constant("5")}),
                       op("&lt;=", {status, constant("6")}), op("&gt;", {status, constant("7")})})),
       "Nodes.Status <> 1 OR Nodes.Status != 3 OR Nodes.Status < 4 OR Nodes.Status >= 5 OR "
       "Nodes.Status <= 6 OR Nodes.Status > 7"},
      {"like forms",
       shelve(root("AND", {op("like", {caption, constant("%-lab")}),
                           op("LIKE", {caption, constant("%core%")}),
                           op("LIKE", {caption, constant("sw_%")})})),
       "Nodes.Caption ends with \"-lab\" AND Nodes.Caption contains \"core\" AND Nodes.Caption "
       "LIKE \"sw_%\""},
      {"in", shelve(root("AND", {op("IN", {status, constant("2"), constant("3")})})),
       "Nodes.Status IN (2, 3)"},
      {"null tests",
       shelve(root(
           "AND", {op("IS NULL", {caption}), op("ISNULL", {caption}), op("ISNOTNULL", {caption})})),
       "Nodes.Caption IS NULL AND Nodes.Caption IS NULL AND Nodes.Caption IS NOT NULL"},
      {"not and nesting",
       shelve(root("AND", {op("NOT", {op("=", {status, constant("9")})}),
                           op("OR", {op("=", {status, constant("2")}),
                                     op("=", {status, constant("3")})})})),
       "NOT (Nodes.Status = 9) AND (Nodes.Status = 2 OR Nodes.Status = 3)"},
      {"quoted constants",
       shelve(root("AND", {op("=", {caption, constant("say \"hi\" \\ 1.5x")}),
                           op("=", {status, constant("-1.5")})})),
       "Nodes.Caption = \"say \\\"hi\\\" \\\\ 1.5x\" AND Nodes.Status = -1.5"},
      {"navigation path",
       shelve(root("AND", {op("=", {field("Orion.Nodes|Status|Application.Node"), constant("2")}),
                           op("=", {field("Orion.NodesCustomProperties|City|CustomProperties"),
                                    constant("Leeds")})})),
       "Application.Node.Status = 2 AND CustomProperties.City = \"Leeds\""},
      {"event",
       shelve(root("AND", {expr("Event", "[createEvent].Orion.DiscoveryLogs|event",
                                {constant("True"),
                                 op("=", {field("Orion.DiscoveryLogs|Result"), constant("1")})})})),
       "event created DiscoveryLogs.event (\"True\", DiscoveryLogs.Result = 1)"},
      {"sustained",
       shelve(root("AND", {op("=", {status, constant("2")})}),
              "<SustainTime>PT1H30M</SustainTime>"),
       "Nodes.Status = 2 for at least 1 h 30 min"},
      {"empty tree", shelve(root("AND", {})), "(no condition)"},
      {"dynamic prefix", "Core.Dynamic " + shelve(root("AND", {op("=", {status, constant("2")})})),
       "Nodes.Status = 2"},
      // What the renderer does not know falls back to the raw text.
      {"unknown node type", shelve(root("AND", {expr("Function", "x")})), std::nullopt},
      {"unknown operator", shelve(root("AND", {op("BETWEEN", {status, constant("1")})})),
       std::nullopt},
      {"comparison with one side", shelve(root("AND", {op("=", {status})})), std::nullopt},
      {"field without a bar", shelve(root("AND", {op("=", {field("Caption"), constant("1")})})),
       std::nullopt},
      {"unknown root", "<Foo><Bar>1</Bar></Foo>", std::nullopt},
      {"not well-formed", "<ArrayOfAlertConditionShelve><AlertConditionShelve>", std::nullopt},
      {"markup then text", shelve(root("AND", {})) + " AND Status = 1", std::nullopt},
      {"document type", "<!DOCTYPE x [<!ENTITY a \"b\">]><ArrayOfAlertConditionShelve/>",
       std::nullopt},
      {"configuration that is not markup",
       "<ArrayOfAlertConditionShelve><AlertConditionShelve><ChainType>Trigger</ChainType>"
       "<Configuration>text</Configuration></AlertConditionShelve></ArrayOfAlertConditionShelve>",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the optionals themselves keeps a refusal apart from an empty text, and a failed
    // row does not stop the ones after it.
    EXPECT_EQ(condition::renderCondition(c.condition), c.readable);
  }
}

// NOT over a comparison renders well in the cases above, so only the depth can cause the refusal
// here. The whole condition must fall back, not come out cut short.
TEST(ConditionRenderer, DeepNestingFallsBack) {
  std::string tree = op("=", {field("Orion.Nodes|Status"), constant("2")});
  // Every round wraps the tree in one more Expr and Child pair, so 400 rounds add 800 levels of
  // elements around the comparison.
  for (int i = 0; i < 400; ++i) tree = op("NOT", {tree});
  EXPECT_EQ(condition::renderCondition(shelve(root("AND", {tree}))), std::nullopt);
}

// A redacted condition (rewritten by the redactor itself) keeps its structure:
// it renders with its tokens where the values were.
TEST(ConditionRenderer, RedactedConditionsShowTheirTokens) {
  // Two values are open to redaction here, the LIKE pattern in the embedded document and the
  // SustainTime in the outer one, so both levels are covered.
  const std::string original =
      shelve(root("AND", {op("LIKE", {field("Orion.Nodes|Caption"), constant("sw-%")})}),
             "<SustainTime>PT2M</SustainTime>");
  auto token = [](std::string_view s) { return "redacted-" + std::to_string(s.size()); };
  auto redacted = condition::redactCondition(original, token);
  // This must be an ASSERT, because the next line dereferences the result.
  ASSERT_TRUE(redacted) << redacted.error().text;
  // The token has no % left, so the pattern is shown as a plain LIKE and not as starts with. The
  // token is no ISO duration either, so it stands unchanged after "for at least".
  EXPECT_EQ(condition::renderCondition(*redacted),
            "Nodes.Caption LIKE \"redacted-4\" for at least redacted-4");
}

// The real conditions of the corpus: condition texts whole, and the trigger and
// reset chains cut out of whole alert exports.
TEST(ConditionRenderer, CorpusConditions) {
  const std::string dir = support::corpusDir();
  // An empty directory name skips the test instead of failing it, so the suite also runs where the
  // corpus is not present.
  if (dir.empty()) GTEST_SKIP() << "the shared corpus is absent";
  auto text = [&](const std::string& name) {
    return support::readFile(dir + "/alert-conditions/" + name);
  };
  // Cuts out one element by plain text search, without parsing, and returns it with its own tags.
  // It takes the first opening and the first closing tag, so it suits only names that do not nest
  // within themselves.
  auto element = [](const std::string& doc, const std::string& name) {
    // The closing bracket is part of the search text, so "<Reset>" matches neither a longer name
    // nor a tag with attributes.
    size_t start = doc.find("<" + name + ">");
    size_t end = doc.find("</" + name + ">");
    if (start == std::string::npos || end == std::string::npos) return std::string();
    // The closing tag is the name plus three characters, "</" and ">". For Reset that is 5 + 3 =
    // 8, so the cut ends just after "</Reset>".
    return doc.substr(start, end + name.size() + 3 - start);
  };
  struct Case {
    std::string file;
    std::string part;  // empty for the whole file, else "Trigger" or "Reset"
    // A plain string, not an optional as in the first test: every corpus condition listed here has
    // to render.
    std::string readable;
  } cases[] = {
      {"01.xml", "", "IPRequests.State = 2"},
      {"02.xml", "", "(ResetCustom) IPRequests.State = 3"},
      {"03.xml", "",
       "event created DiscoveryLogs.event (\"True\", 0, 0, DiscoveryLogs.Result = 1 OR "
       "DiscoveryLogs.Result = 3 OR DiscoveryLogs.Result = 4)"},
      {"04.xml", "", "(ResetWhenTriggered)"},
      {"05.xml", "", "Nodes.Status = 3 OR Nodes.Status = 14"},
      {"06.xml", "", "(ResetInverseToTrigger)"},
      {"07.xml", "",
       "Nodes.Status = 2 AND CustomProperties.PrimaryContacts IS NOT NULL (scope: Nodes.Caption = "
       "\"L1S-ASA-TRAINING\")"},
      {"08.xml", "", "Transactions.Status = 3 OR Transactions.Status = 14"},
      {"09.xml", "",
       "(ResetCustom) Nodes.Status = 1 (scope: Nodes.Caption = \"L1S-ASA-TRAINING\")"},
      {"10.xml", "",
       "Nodes.Status = 2 (scope: CustomProperties.Infrastructure = \"Server\") for at least 1 min"},
      {"11.xml", "Trigger", "Nodes.AvgResponseTime > 200"},
      {"11.xml", "Reset", "(ResetCustom) Nodes.AvgResponseTime < 100"},
      {"12.xml", "Trigger",
       "Application.Node.Status != 2 AND ComponentAlert.ComponentAvailability = \"Down\""},
      {"12.xml", "Reset", "(ResetInverseToTrigger)"},
      {"13.xml", "Trigger",
       "Application.Node.Status != 2 AND (ComponentAlert.ComponentAvailability = \"Critical\" OR "
       "ComponentAlert.ComponentAvailability = \"Warning\")"},
      {"13.xml", "Reset", "(ResetInverseToTrigger)"},
      {"14.xml", "Trigger", "event updated Nodes.LastBoot (\"True\", 0, 0)"},
      {"14.xml", "Reset", "(ResetAfterTimeout)"},
      {"15.xml", "Trigger", "Nodes.Status = 2"},
      {"15.xml", "Reset", "(ResetCustom) Nodes.Status = 1"},
      {"16.xml", "Trigger",
       "event updated Interfaces.Status (\"True\", 0, 0) AND Interfaces.Status = 2"},
      {"16.xml", "Reset",
       "(ResetCustom) event updated Interfaces.Status (\"True\", 0, 0) AND Interfaces.Status = 1"},
      {"17.xml", "Trigger", "Volumes.VolumePercentAvailable < 5 AND Volumes.Type = \"Fixed Disk\""},
      {"17.xml", "Reset", "(ResetInverseToTrigger)"},
      {"18.xml", "Trigger", "Nodes.PercentLoss > 40"},
      {"18.xml", "Reset", "(ResetCustom) Nodes.PercentLoss < 5"},
      {"19.xml", "Trigger", "Nodes.Status = 2 (scope: Nodes.Caption = \"L1S-ASA-TRAINING\")"},
      {"19.xml", "Reset",
       "(ResetCustom) Nodes.Status = 1 (scope: Nodes.Caption = \"L1S-ASA-TRAINING\")"},
      {"20.xml", "", "Component.Status IS NOT NULL"},
      {"21.xml", "", "(NoReset)"},
  };
  for (const auto& c : cases) {
    // Files 11 to 19 appear twice, once for each chain, so the trace needs the part as well as the
    // file name.
    SCOPED_TRACE(c.file + " " + c.part);
    std::string cond = c.part.empty() ? text(c.file) : element(text(c.file), c.part);
    // An empty condition would render as an empty text, so a missing element is caught here under
    // its real cause. A failure ends the whole test, and later rows do not run.
    ASSERT_FALSE(cond.empty());
    // The expected text is wrapped in an optional to match the renderer's result, so a fallback to
    // the raw text fails the row.
    EXPECT_EQ(condition::renderCondition(cond), std::optional<std::string>(c.readable));
  }
}

}  // namespace
