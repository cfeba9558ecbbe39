// The SWQL subset the program sends:
//   SELECT [TOP n] col, ... FROM entity
//     [WHERE col (=|!=) literal [AND ...]]
//     [ORDER BY col [ASC|DESC], ...]
//     [WITH ROWS a TO b]
// Keywords are case-insensitive; literals are 'text' (with '' for a quote),
// numbers, true and false.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swis_service {

struct Literal {
  enum Kind { Text, Number, Bool } kind = Text;
  std::string text;  // Text: the unquoted text; Number: the literal as written
  double number = 0;
  bool isInteger = false;
  int64_t integer = 0;
  bool boolean = false;
};

struct Condition {
  std::string column;
  bool notEqual = false;
  Literal value;
};

struct OrderKey {
  std::string column;
  bool descending = false;
};

struct Statement {
  std::vector<std::string> columns;  // as written
  std::optional<int64_t> top;
  std::string entity;
  std::vector<Condition> where;
  std::vector<OrderKey> order;
  std::optional<int64_t> rowsFrom, rowsTo;
  // A canonical text of entity, WHERE and ORDER BY: the key of a cached row order.
  std::string selectionKey() const;
};

// The statement, or an error text.
struct ParseResult {
  std::optional<Statement> statement;
  std::string error;
};
ParseResult parseSWQL(std::string_view text);

}  // namespace swis_service
