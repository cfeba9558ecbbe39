// Alert conditions as readable expressions, as the HTML assessment page shows them:
// "Nodes.Status = 2 AND Nodes.Caption starts with "sw-"" in place of kilobytes
// of serialised condition objects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace condition {

// The readable form of one trigger or reset condition text (not escaped).
// A text condition is its own readable form, with its blanks trimmed. Markup
// (after leading blanks and an optional "Core.Dynamic ") is read as a chain of
// condition items whose expression trees are written infix: fields as
// Entity.Field, constants quoted unless numeric, LIKE patterns as starts
// with / ends with / contains where they are that simple. nullopt when the
// markup holds anything this does not know (the caller shows the raw text).
std::optional<std::string> renderCondition(std::string_view text);

struct Node;

// The readable form of one expression node of a condition's tree, as
// renderCondition writes it inside a condition.
std::string renderNode(const Node& n);

// An ISO 8601 duration as the readable form writes it: "PT2M" as "2 min",
// "PT1H30M" as "1 h 30 min"; other forms as written.
std::string durationText(std::string_view iso);

}  // namespace condition
