// Fault injection: what the service does instead of answering normally.
//
// Control document (POST /control, or --faults on the command line), all members
// optional:
//   {"reset": true,                      drop queued actions, rules and delay
//    "next": [503, "close", 200, ...],   actions for the next query requests
//    "rules": [{"entity": "Orion.Nodes", "action": 500, "from_page": 2, "to_page": 3}],
//    "delay_ms": 50,                     pause before every query answer
//    "clear_log": true,                  empty the request log
//    "outage": {"action": 503, "retry_after": "2", "after": 3, "requests": 5, "ms": 2000}}
// An outage answers every query request with its action (a status, "close" or
// "delay:MS"; a status may carry a Retry-After header of the text given),
// starting once "after" more requests have been answered normally, for
// "requests" requests or "ms" milliseconds from its first one, whichever ends
// first (either may be left out; without both it lasts until reset). Queued
// "next" actions come before it.
// An action is a status number (200: answer normally) or one of "ok", "close"
// (close the connection without an answer), "html" (status 200 with an HTML
// page), "empty" (status 200, empty body), "no_results" (status 200, an object
// without "results"), "huge" (status 200, a valid envelope over 64 MiB) or
// "delay:MS" (wait MS milliseconds, then answer normally); "endless_rows" answers
// every page full with new rows (the first column numbered from the window's
// start), as a server that never runs out would; "unfit_row" answers as asked
// but with the first column of the last row the text "unfit", a row that fits
// no record whose first column is a number. Three answer as SWIS does when a
// statement asks for what the server cannot give: "unknown_entity" (HTTP 400,
// the entity is not in the catalog: a version that lacks it), "unknown_column"
// (HTTP 400, a column the entity lacks: the rule's "column", or the first one
// selected) and "access_denied" (HTTP 403, the account may not read the
// entity). A rule with a "column" applies only to statements that select that
// column (letter case ignored). A rule applies to
// every statement naming its entity (letter case ignored) whose page, counted
// from WITH ROWS in pages of 500 (1 without it), is at least from_page and, when
// to_page is given, at most to_page; its "delay_ms" pauses before its action. Requests are served
// at once, each on a worker of its own; "next" and "outage" count them in the order they arrive.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swis_service {

struct Action {
  enum Kind {
    Ok,
    Status,
    Close,
    Html,
    Empty,
    NoResults,
    Huge,
    HugeHeader,
    IgnoreRows,
    PaddedRows,
    AlternateRows,
    DoubleRows,
    EndlessRows,
    UnfitRow,
    UnknownEntity,
    UnknownColumn,
    AccessDenied,
    Delay
  } kind = Ok;
  int status = 200;
  int delayMs = 0;         // the pause of "delay:MS", or of a rule before its action
  std::string retryAfter;  // a Retry-After header for a status, when not empty
  std::string column;      // the column an UnknownColumn answer names
};

struct Outage {
  Action action;
  int64_t after = 0;      // requests still to answer normally before it starts
  int64_t requests = -1;  // requests it lasts; -1: not counted
  int64_t ms = -1;        // milliseconds it lasts from its first request; -1: not timed
  int64_t served = 0;
  bool started = false;
  std::chrono::steady_clock::time_point start;
};

struct Rule {
  std::string entity;
  std::string column;  // empty: any statement naming the entity
  Action action;
  int64_t fromPage = 1;
  int64_t toPage = -1;  // -1: every page from fromPage on
};

class Faults {
 public:
  // Applies a control document; returns an error text, empty on success.
  std::string apply(std::string_view json, bool& clearLog);

  // The action for the next query request naming `entity` (may be empty) on
  // `page`, selecting `columns`.
  Action next(std::string_view entity, int64_t page, const std::vector<std::string>& columns = {});
  int delayMs();

 private:
  std::mutex mu_;
  std::deque<Action> queue_;
  std::vector<Rule> rules_;
  int delayMs_ = 0;
  std::optional<Outage> outage_;
};

}  // namespace swis_service
