// An alert condition read into a tree: the one reading of a condition that its
// readable form (readable.hpp) and its translation into Zabbix both start from.
//
// Markup (after leading blanks and an optional "Core.Dynamic ") is a chain of
// condition items, each an expression tree of fields, constants, operators and
// events, optionally narrowed by a scope and held for a sustain time. SQL-like
// text is read into the same expression nodes (one item), its fields written as
// the markup writes them ("Nodes.CustomProperties.City" as
// "Orion.NodesCustomProperties|City|CustomProperties").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace condition {

enum class NodeKind { Field, Constant, Operator, Event };

// One expression node. An operator's value is upper case (AND, OR, NOT, =, <>,
// !=, <, >, <=, >=, LIKE, IN, IS NULL, ISNULL, ISNOTNULL) and its operands are
// its children; a field's value is its reference ("Orion.Nodes|Caption"); an
// event's value is as written ("[updateEvent].Orion.Nodes|LastBoot").
struct Node {
  NodeKind kind = NodeKind::Constant;
  std::string value;
  bool nil = false;  // a constant marked nil (NULL)
  std::vector<Node> children;
};

struct Item;

// A chain of items and the conjunction before each one after the first
// ("And", "Or" or as written).
struct Chain {
  std::vector<Item> items;
};

// One condition item.
struct Item {
  std::string chainType;      // "Trigger", "ResetCustom", "NoReset", ... ("" when absent)
  std::string conjunction;    // the ConjunctionOperator before it
  std::string objectType;     // "Node", "Interface", ... as the item names it ("" when absent)
  std::optional<Node> expr;   // the expression, when the item has one
  std::optional<Node> scope;  // the objects it is tested on, when narrowed
  std::vector<Chain> nested;  // an item whose configuration is a chain of its own
  std::string sustain;        // ISO 8601 duration ("PT5M"), "" when none
};

struct Reading {
  bool text = false;  // SQL-like text (one item holding its expression)
  Chain chain;
};

// The tree of one trigger or reset condition text; nullopt when the markup or
// text holds anything this does not know.
std::optional<Reading> readCondition(std::string_view text);

// A field reference taken apart: "Orion.NodesCustomProperties|City|CustomProperties"
// as entity "NodesCustomProperties", field "City", via "CustomProperties";
// "Orion.Nodes|Status|Application.Node" as "Nodes", "Status", "Application.Node".
// The entity loses its "Orion." and "NPM." prefixes.
struct FieldParts {
  std::string entity, field, via;
};
FieldParts fieldParts(std::string_view reference);

}  // namespace condition
