/*
 * Decides how the test service answers each query: normally, or with a fault that a test has asked
 * for. A JSON control document is parsed into local values and then merged into the shared queue,
 * outage, rules and delay in one step, so a refused document leaves those as they were. For each
 * request the queue is asked first, then the outage, then the rules, and the first to apply gives
 * the action. The mutex guards this shared state, as control documents and queries may arrive on
 * different threads.
 */
#include "faults.hpp"

#include <simdjson.h>

#include <charconv>

#include "json/mapping.hpp"

namespace swis_service {
namespace {

// A value that isn't a boolean counts as false and is not reported as an error.
bool isTrue(simdjson::dom::element v) {
  bool b = false;
  return v.get_bool().get(b) == simdjson::SUCCESS && b;
}

// Reads an action given as a number or a word. 200 and "ok" both yield a default Action, any other
// integer becomes a status to answer with, and nullopt tells the caller to refuse the document.
std::optional<Action> parseAction(simdjson::dom::element v) {
  Action a;
  int64_t status;
  std::string_view s;
  if (v.get_int64().get(status) == simdjson::SUCCESS) {
    if (status == 200) return a;
    a.kind = Action::Status;
    a.status = int(status);
    return a;
  }
  if (v.get_string().get(s) != simdjson::SUCCESS) return std::nullopt;
  if (s == "ok") return a;
  if (s == "close")
    a.kind = Action::Close;
  else if (s == "html")
    a.kind = Action::Html;
  else if (s == "empty")
    a.kind = Action::Empty;
  else if (s == "no_results")
    a.kind = Action::NoResults;
  else if (s == "huge")
    a.kind = Action::Huge;
  else if (s == "huge_header")
    a.kind = Action::HugeHeader;
  else if (s == "ignore_rows")
    a.kind = Action::IgnoreRows;
  else if (s == "padded_rows")
    a.kind = Action::PaddedRows;
  else if (s == "alternate_rows")
    a.kind = Action::AlternateRows;
  else if (s == "double_rows")
    a.kind = Action::DoubleRows;
  else if (s == "endless_rows")
    a.kind = Action::EndlessRows;
  else if (s == "unfit_row")
    a.kind = Action::UnfitRow;
  else if (s == "unknown_entity")
    a.kind = Action::UnknownEntity;
  else if (s == "unknown_column")
    a.kind = Action::UnknownColumn;
  else if (s == "access_denied")
    a.kind = Action::AccessDenied;
  else if (s.starts_with("delay:")) {
    a.kind = Action::Delay;
    auto r = std::from_chars(s.data() + 6, s.data() + s.size(), a.delayMs);
    // The number must reach the end of the text: "delay:250" is accepted, "delay:250ms" and a bare
    // "delay:" are not.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return a;
}

}  // namespace

// Returns an empty string on success and otherwise the message for the sender.
std::string Faults::apply(std::string_view json, bool& clearLog) {
  simdjson::dom::parser parser;
  simdjson::dom::element doc;
  if (auto code = parser.parse(json.data(), json.size()).get(doc); code)
    return simdjson::error_message(code);
  simdjson::dom::object obj;
  if (doc.get_object().get(obj)) return "control: expected an object";
  std::deque<Action> queue;
  std::vector<Rule> rules;
  bool reset = false;
  std::optional<int> delay;
  std::optional<Outage> outage;
  for (auto m : obj) {
    if (m.key == "reset") {
      reset = isTrue(m.value);
    } else if (m.key == "clear_log") {
      // This is the caller's flag, set as soon as the member is read, even if a later member gets
      // the document refused.
      clearLog = isTrue(m.value);
    } else if (m.key == "delay_ms") {
      int64_t d;
      if (m.value.get_int64().get(d)) return "control: delay_ms must be an integer";
      delay = int(d);
    } else if (m.key == "next") {
      simdjson::dom::array arr;
      if (m.value.get_array().get(arr)) return "control: next must be a list";
      for (auto el : arr) {
        auto a = parseAction(el);
        if (!a) return "control: unknown action " + simdjson::to_string(el);
        queue.push_back(*a);
      }
    } else if (m.key == "outage") {
      simdjson::dom::object o;
      if (m.value.get_object().get(o)) return "control: outage must be an object";
      Outage out;
      simdjson::dom::element av;
      if (o["action"].get(av)) return "control: an outage needs an action";
      auto a = parseAction(av);
      if (!a) return "control: unknown outage action " + simdjson::to_string(av);
      out.action = *a;
      std::string_view ra;
      // The optional fields are read leniently: one that is missing or of the wrong type keeps its
      // default.
      if (o["retry_after"].get_string().get(ra) == simdjson::SUCCESS) out.action.retryAfter = ra;
      int64_t v;
      if (o["after"].get_int64().get(v) == simdjson::SUCCESS) out.after = v;
      if (o["requests"].get_int64().get(v) == simdjson::SUCCESS) out.requests = v;
      if (o["ms"].get_int64().get(v) == simdjson::SUCCESS) out.ms = v;
      outage = out;
    } else if (m.key == "rules") {
      simdjson::dom::array arr;
      if (m.value.get_array().get(arr)) return "control: rules must be a list";
      for (auto el : arr) {
        Rule r;
        std::string_view entity;
        if (el["entity"].get_string().get(entity)) return "control: a rule needs an entity";
        r.entity = entity;
        std::string_view column;
        if (el["column"].get_string().get(column) == simdjson::SUCCESS) r.column = column;
        simdjson::dom::element av;
        if (el["action"].get(av)) return "control: a rule needs an action";
        auto a = parseAction(av);
        if (!a) return "control: unknown rule action " + simdjson::to_string(av);
        r.action = *a;
        // The action carries the column too, because next() hands out only the action and not the
        // rule.
        r.action.column = r.column;
        int64_t page;
        if (el["from_page"].get_int64().get(page) == simdjson::SUCCESS) r.fromPage = page;
        if (el["to_page"].get_int64().get(page) == simdjson::SUCCESS) r.toPage = page;
        int64_t pause;
        // Adds to a delay the action already has: "delay:100" with a delay_ms of 50 waits 150.
        if (el["delay_ms"].get_int64().get(pause) == simdjson::SUCCESS)
          r.action.delayMs += int(pause);
        rules.push_back(std::move(r));
      }
    } else {
      return "control: unknown member " + std::string(m.key);
    }
  }
  std::lock_guard lock(mu_);
  // Runs before the merge wherever "reset" stands in the document, so one document can clear the
  // old state and set up the new.
  if (reset) {
    queue_.clear();
    rules_.clear();
    delayMs_ = 0;
    outage_.reset();
  }
  // An outage or delay replaces the current one, while queued actions and rules are added behind
  // those already there.
  if (outage) outage_ = outage;
  for (auto& a : queue) queue_.push_back(a);
  for (auto& r : rules) rules_.push_back(std::move(r));
  if (delay) delayMs_ = *delay;
  return "";
}

Action Faults::next(std::string_view entity, int64_t page,
                    const std::vector<std::string>& columns) {
  std::lock_guard lock(mu_);
  // A queued action serves one request and leaves the outage's counters untouched.
  if (!queue_.empty()) {
    Action a = queue_.front();
    queue_.pop_front();
    return a;
  }
  if (outage_) {
    auto& o = *outage_;
    // Requests let through before the outage still go on to the rules. With `after` at 2, the
    // third request is the first to be hit.
    if (o.after > 0) {
      --o.after;
    } else {
      auto now = std::chrono::steady_clock::now();
      // The time limit runs from the first request hit, not from the arrival of the control
      // document.
      if (!o.started) {
        o.started = true;
        o.start = now;
      }
      // Whichever limit is reached first ends the outage, and a negative one doesn't apply. With
      // `requests` at 3, three requests get the action; the fourth removes the outage and is
      // matched against the rules.
      bool over = (o.requests >= 0 && o.served >= o.requests) ||
                  (o.ms >= 0 && now - o.start >= std::chrono::milliseconds(o.ms));
      if (!over) {
        ++o.served;
        return o.action;
      }
      outage_.reset();
    }
  }
  auto selects = [&columns](const std::string& column) {
    for (const auto& c : columns) {
      if (json::asciiEqualFold(c, column)) return true;
    }
    return false;
  };
  for (const auto& r : rules_) {
    // The first matching rule wins, so order matters. A request without an entity matches none,
    // and a negative toPage leaves the range open.
    if (!entity.empty() && json::asciiEqualFold(r.entity, entity) && page >= r.fromPage &&
        (r.toPage < 0 || page <= r.toPage) && (r.column.empty() || selects(r.column))) {
      Action a = r.action;
      // A rule that names no column blames the first one the query selects.
      if (a.kind == Action::UnknownColumn && a.column.empty() && !columns.empty())
        a.column = columns.front();
      return a;
    }
  }
  return Action{};
}

int Faults::delayMs() {
  std::lock_guard lock(mu_);
  return delayMs_;
}

}  // namespace swis_service
