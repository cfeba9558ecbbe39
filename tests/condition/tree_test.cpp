// The tree reading of alert conditions: SQL-like text read into the same nodes
// as markup, and what neither form may hold.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "condition/tree.hpp"

namespace {

// A tree written back compactly: op(args), fields by reference, constants quoted.
std::string shape(const condition::Node& n) {
  // Operator is the one kind that leaves the switch; the other kinds are leaves and return their
  // text at once, so the code below deals only with nodes written as op(args).
  switch (n.kind) {
    case condition::NodeKind::Field:
      return n.value;
    case condition::NodeKind::Constant:
      // A nil constant prints as a bare NULL, which keeps it apart from the text 'NULL'. Quotes
      // inside a value are not escaped, hence the expected 'O'Brien' for an input of 'O''Brien'.
      return n.nil ? "NULL" : "'" + n.value + "'";
    case condition::NodeKind::Event:
      return "event " + n.value;
    case condition::NodeKind::Operator:
      break;
  }
  std::string s = n.value + "(";
  // Children are written depth first in their stored order, so the expected texts fix operand
  // order as well as nesting.
  for (size_t i = 0; i < n.children.size(); ++i) s += (i ? ", " : "") + shape(n.children[i]);
  return s + ")";
}

// Gives nullopt when the text is refused. A text that is read must be flagged as text and yield a
// chain of exactly one item, whose expression holds the whole condition, ANDs and ORs included.
std::optional<std::string> textShape(const std::string& text) {
  auto r = condition::readCondition(text);
  if (!r) return std::nullopt;
  EXPECT_TRUE(r->text);
  EXPECT_EQ(r->chain.items.size(), 1u);
  return shape(*r->chain.items[0].expr);
}

// AND binds tighter than OR: "a = 1 or b = 2 and c = 3" groups the last two. A bare name gets an
// empty entity (|a), while Nodes gains its Orion prefix.
TEST(ConditionTree, TextConditionsReadIntoTheMarkupsNodes) {
  struct Case {
    const char* text;
    const char* want;  // nullptr: not readable
  } cases[] = {
      {"Nodes.Status = 2", "=(Orion.Nodes|Status, '2')"},
      {"  Nodes.Status=2  ", "=(Orion.Nodes|Status, '2')"},
      {"Nodes.Status = 2 AND Nodes.CustomProperties.City = 'Leeds'",
       "AND(=(Orion.Nodes|Status, '2'), =(Orion.NodesCustomProperties|City|CustomProperties, "
       "'Leeds'))"},
      {"Volumes.VolumePercentUsed >= 95 AND Volumes.VolumeType = 'Fixed Disk'",
       "AND(>=(Orion.Volumes|VolumePercentUsed, '95'), =(Orion.Volumes|VolumeType, 'Fixed "
       "Disk'))"},
      {"a = 1 or b = 2 and c = 3", "OR(=(|a, '1'), AND(=(|b, '2'), =(|c, '3')))"},
      {"(a = 1 OR b = 2) AND c <> 'x'", "AND(OR(=(|a, '1'), =(|b, '2')), <>(|c, 'x'))"},
      {"Nodes.Caption LIKE 'sw-%'", "LIKE(Orion.Nodes|Caption, 'sw-%')"},
      {"Nodes.Caption NOT LIKE 'sw-%'", "NOT(LIKE(Orion.Nodes|Caption, 'sw-%'))"},
      {"NOT Nodes.Status = 1", "NOT(=(Orion.Nodes|Status, '1'))"},
      {"Nodes.Vendor IN ('Cisco', \"HP\")", "IN(Orion.Nodes|Vendor, 'Cisco', 'HP')"},
      {"Nodes.Contact IS NULL", "IS NULL(Orion.Nodes|Contact)"},
      {"Nodes.Contact is not null", "ISNOTNULL(Orion.Nodes|Contact)"},
      {"Nodes.Caption = 'O''Brien'", "=(Orion.Nodes|Caption, 'O'Brien')"},
      {"Nodes.ResponseTime > -1.5", ">(Orion.Nodes|ResponseTime, '-1.5')"},
      {"", nullptr},
      {"Nodes.Status =", nullptr},
      {"(Nodes.Status = 2", nullptr},
      {"Nodes.Caption = 'open", nullptr},
      {"Nodes.Status = 2 garbage", nullptr},
      {"AND = 1", nullptr},
  };
  for (const auto& c : cases) {
    auto got = textShape(c.text);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.text << " -> " << got.value_or("");
    } else {
      EXPECT_EQ(got.value_or("(not read)"), c.want) << c.text;
    }
  }
}

TEST(ConditionTree, FieldReferencesTakenApart) {
  struct Case {
    const char* ref;
    const char* entity;
    const char* field;
    const char* via;
  } cases[] = {
      {"Orion.Nodes|Caption", "Nodes", "Caption", ""},
      {"Orion.NodesCustomProperties|City|CustomProperties", "NodesCustomProperties", "City",
       "CustomProperties"},
      {"Orion.Nodes|Status|Application.Node", "Nodes", "Status", "Application.Node"},
      {"Orion.NPM.Interfaces|Status", "Interfaces", "Status", ""},
      {"|Status", "", "Status", ""},
  };
  for (const auto& c : cases) {
    // The entity loses its whole namespace, so Orion.NPM.Interfaces gives Interfaces, whereas the
    // part after the second bar keeps its dots, as in Application.Node.
    auto p = condition::fieldParts(c.ref);
    EXPECT_EQ(p.entity, c.entity) << c.ref;
    EXPECT_EQ(p.field, c.field) << c.ref;
    EXPECT_EQ(p.via, c.via) << c.ref;
  }
}

}  // namespace
