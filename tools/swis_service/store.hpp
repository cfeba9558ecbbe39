// The fixture: SWIS entity name -> rows, parsed once and indexed per entity and
// column. Values stay as their raw JSON text (views into the fixture), so they
// are served exactly as written. Row orders per distinct WHERE/ORDER BY are
// computed once and cached; pages are slices of them.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "swql.hpp"

namespace swis_service {

struct Entity {
  std::string name;
  size_t rows = 0;
  std::unordered_map<std::string, size_t> columnIndex;  // lower-case name -> column
  std::vector<std::string> columns;                     // as first seen
  std::vector<std::vector<std::string_view>> cells;     // [column][row]; empty view: missing
};

// The answer to one statement: a status and a body.
struct Answer {
  int status = 200;
  std::string body;
  std::string entity;  // the entity named, when the statement parsed
};

// How a statement's row window (WITH ROWS a TO b) is answered: honoured, or
// ignored in one of the ways a faulty server ignores it.
enum class Window {
  Honour,
  First,      // always the rows of the first window
  Padded,     // the first window's rows, with white space that differs per page
  Alternate,  // the first and the second window in turn
  Double,     // twice as many rows as asked, from the window's start
  Endless,    // every window full, the entity's rows over and over, each with the first
              // column numbered from the window's start: new rows for ever
  UnfitLast,  // honoured, but the first column of the last row the text "unfit", as a
              // server whose column changed its type would answer
};

class Store {
 public:
  // Loads a fixture file; the error text is set on failure.
  bool load(const std::string& path, std::string& error);

  // Parses and runs one statement. With `ignoreWindow` a WITH ROWS a TO b
  // clause gives the first b - a + 1 rows, as a server that ignores it would.
  Answer run(std::string_view query, Window window = Window::Honour);

 private:
  const Entity* find(std::string_view name) const;
  std::shared_ptr<const std::vector<uint32_t>> selection(const Entity& e, const Statement& st);

  simdjson::padded_string text_;
  std::vector<Entity> entities_;
  std::unordered_map<std::string, size_t> byName_;  // lower-case entity name -> index
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<const std::vector<uint32_t>>> cache_;
};

}  // namespace swis_service
