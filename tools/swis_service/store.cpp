/*
 * Answers SWQL statements from a JSON fixture held in memory. Loading turns each entity into
 * columns of raw JSON text; a query is parsed, its entity looked up, the rows that pass WHERE are
 * put in ORDER BY order, and a window of them is copied into the answer. Values are decoded only
 * to filter and sort, so the answer carries them as the fixture wrote them. Loading must be over
 * before the first query: lookups take no lock, and only the cache of selections is guarded by
 * mu_.
 */
#include "store.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "base/text.hpp"
#include "json/writer.hpp"

namespace swis_service {
namespace {

// Folds ASCII letters only; other bytes, UTF-8 sequences included, pass unchanged. Index keys and
// lookups both go through here, which is what makes names match in any letter case.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

// A raw scalar token can carry the whitespace that follows it. Left on, "null " would not be
// recognised by typed, and a string's last character would not be its closing quote.
std::string_view trimRight(std::string_view s) {
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// With fewer than four characters left the result is U+FFFD, which is no surrogate and so never
// starts or completes a pair.
uint32_t hex4(std::string_view s, size_t i) {
  uint32_t v = 0;
  if (i + 4 > s.size()) return 0xFFFD;
  std::from_chars(s.data() + i, s.data() + i + 4, v, 16);
  return v;
}

// A raw JSON value read for comparison.
struct Val {
  // The order of the kinds is also their sort order, since compare ranks unlike kinds by enum
  // value: nulls first, then booleans, numbers, strings, and objects or arrays last.
  enum Kind { Null, Bool, Num, Str, Other } kind = Null;
  bool b = false;
  // Set when the whole number fits int64_t; i is then exact and d is its nearest double. Otherwise
  // only d counts.
  bool isInt = false;
  int64_t i = 0;
  double d = 0;
  // The decoded text of a Str, but the raw JSON of an Other.
  std::string s;
};

// An empty cell, from a row that lacks the column, reads as Null just like a written null.
Val typed(std::string_view raw) {
  Val v;
  if (raw.empty() || raw == "null") return v;
  char c = raw[0];
  if (raw == "true" || raw == "false") {
    v.kind = Val::Bool;
    v.b = raw == "true";
  } else if (c == '"') {
    v.kind = Val::Str;
    std::string_view body = raw.substr(1, raw.size() - 2);
    for (size_t k = 0; k < body.size(); ++k) {
      if (body[k] != '\\') {
        v.s.push_back(body[k]);
        continue;
      }
      char e = body[++k];
      switch (e) {
        case 'n':
          v.s.push_back('\n');
          break;
        case 't':
          v.s.push_back('\t');
          break;
        case 'r':
          v.s.push_back('\r');
          break;
        case 'b':
          v.s.push_back('\b');
          break;
        case 'f':
          v.s.push_back('\f');
          break;
        case 'u': {
          // k stands on the 'u', so the digits are at k + 1 to k + 4. Adding 4 leaves k on the
          // last digit and the loop steps past it.
          uint32_t cp = hex4(body, k + 1);
          k += 4;
          if (cp >= 0xD800 && cp < 0xDC00 && k + 2 < body.size() && body[k + 1] == '\\' &&
              body[k + 2] == 'u') {
            uint32_t lo = hex4(body, k + 3);
            if (lo >= 0xDC00 && lo < 0xE000) {
              // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
              // 0x1F600. The extra 6 skips the second escape whole.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
              k += 6;
            }
          }
          base::appendUTF8(v.s, cp);
          break;
        }
        default:
          v.s.push_back(e);
      }
    }
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    v.kind = Val::Num;
    // Parsing "1.5" or "5e3" as an integer stops early, and a value beyond 64 bits reports an
    // error; all of these fall back to a double. strtod needs a terminated string, hence the copy.
    auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v.i);
    v.isInt = r.ec == std::errc() && r.ptr == raw.data() + raw.size();
    v.d = v.isInt ? double(v.i) : std::strtod(std::string(raw).c_str(), nullptr);
  } else {
    v.kind = Val::Other;
    v.s = raw;
  }
  return v;
}

int compare(const Val& a, const Val& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  switch (a.kind) {
    case Val::Null:
      return 0;
    case Val::Bool:
      return int(a.b) - int(b.b);
    case Val::Num:
      // Integers are compared as such because doubles merge neighbours above 2^53:
      // 9007199254740993 and 9007199254740992 would come out equal.
      if (a.isInt && b.isInt) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
      return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
    default:
      return a.s.compare(b.s) < 0 ? -1 : (a.s == b.s ? 0 : 1);
  }
}

// SQL semantics: a null or missing value matches neither = nor !=.
bool matches(const Val& v, const Condition& c) {
  if (v.kind == Val::Null) return false;
  bool equal = false;
  const Literal& l = c.value;
  switch (l.kind) {
    case Literal::Text:
      equal = v.kind == Val::Str && v.s == l.text;
      break;
    case Literal::Number:
      if (v.kind == Val::Num) {
        equal = (v.isInt && l.isInteger) ? v.i == l.integer : v.d == l.number;
      } else if (v.kind == Val::Bool) {
        // Booleans and the integers 1 and 0 are interchangeable in a condition, here and in the
        // Bool case below.
        equal = l.isInteger && l.integer == (v.b ? 1 : 0);
      }
      break;
    case Literal::Bool:
      if (v.kind == Val::Bool) {
        equal = v.b == l.boolean;
      } else if (v.kind == Val::Num) {
        equal = v.isInt && v.i == (l.boolean ? 1 : 0);
      }
      break;
  }
  // Kinds that cannot be compared leave equal false, so a string cell fails "= 5" but passes "!=
  // 5".
  return c.notEqual ? !equal : equal;
}

// Stands for a column that no row of the entity has. Its cells read as empty: null in an answer,
// and no match in any condition.
constexpr size_t kNoColumn = size_t(-1);

size_t columnOf(const Entity& e, std::string_view name) {
  auto it = e.columnIndex.find(lower(name));
  return it == e.columnIndex.end() ? kNoColumn : it->second;
}

std::string_view cell(const Entity& e, size_t col, size_t row) {
  return col == kNoColumn ? std::string_view() : e.cells[col][row];
}

Answer reject(int status, std::string message, std::string entity = "") {
  Answer a;
  a.status = status;
  a.entity = std::move(entity);
  a.body = "{\"Message\":";
  json::appendString(a.body, message);
  a.body += "}";
  return a;
}

}  // namespace

bool Store::load(const std::string& path, std::string& error) {
  auto loaded = simdjson::padded_string::load(path);
  if (loaded.error() != simdjson::SUCCESS) {
    error = "read fixture " + path + ": " + simdjson::error_message(loaded.error());
    return false;
  }
  text_ = std::move(loaded).value_unsafe();
  // The limit also keeps row numbers within the uint32_t used by selection, as every row takes at
  // least two bytes of text.
  if (text_.size() >= (size_t(1) << 32)) {
    error = "fixture too large";
    return false;
  }
  simdjson::ondemand::parser parser;
  simdjson::ondemand::document doc;
  auto fail = [&](simdjson::error_code code) {
    error = "parse fixture " + path + ": " + simdjson::error_message(code);
    return false;
  };
  if (auto code = parser.iterate(text_).get(doc); code) return fail(code);
  simdjson::ondemand::object root;
  if (auto code = doc.get_object().get(root); code) return fail(code);
  for (auto member : root) {
    std::string_view key;
    if (auto code = member.unescaped_key().get(key); code) return fail(code);
    Entity e;
    e.name = key;
    simdjson::ondemand::array rows;
    if (auto code = member.value().get_array().get(rows); code) return fail(code);
    // Column index by key position, as last seen. After a row with keys A, B it is [0, 1]; a row
    // with B, A then misses twice, goes through columnIndex and leaves [1, 0].
    std::vector<size_t> lastOrder;
    for (auto rowValue : rows) {
      simdjson::ondemand::object row;
      if (auto code = rowValue.get_object().get(row); code) return fail(code);
      size_t r = e.rows++;
      size_t position = 0;
      for (auto field : row) {
        std::string_view col;
        if (auto code = field.unescaped_key().get(col); code) return fail(code);
        // Rows usually repeat the previous row's key order: try that first.
        size_t index;
        if (position < lastOrder.size() && e.columns[lastOrder[position]] == col) {
          index = lastOrder[position];
        } else {
          // emplace leaves a known name alone, so spellings that differ in case share one column
          // under the first spelling. A fresh index equals the old column count, so columns and
          // cells must grow together.
          auto [it, fresh] = e.columnIndex.emplace(lower(col), e.columns.size());
          if (fresh) {
            e.columns.emplace_back(col);
            e.cells.emplace_back();
          }
          index = it->second;
          if (position < lastOrder.size()) {
            lastOrder[position] = index;
          } else {
            lastOrder.push_back(index);
          }
        }
        ++position;
        auto& column = e.cells[index];
        // Doubling avoids a resize per row. A column first seen in the third row gets three cells,
        // the first two empty; the fourth row grows it to six.
        if (column.size() < e.rows) column.resize(std::max(e.rows, column.size() * 2));
        simdjson::ondemand::value v;
        if (auto code = field.value().get(v); code) return fail(code);
        simdjson::ondemand::json_type type;
        if (auto code = v.type().get(type); code) return fail(code);
        std::string_view raw;
        simdjson::error_code code = simdjson::SUCCESS;
        // The token of an object or array is only its opening bracket, so the full text has to
        // come from raw_json.
        if (type == simdjson::ondemand::json_type::object) {
          simdjson::ondemand::object o;
          code = v.get_object().get(o);
          if (!code) code = o.raw_json().get(raw);
        } else if (type == simdjson::ondemand::json_type::array) {
          simdjson::ondemand::array arr;
          code = v.get_array().get(arr);
          if (!code) code = arr.raw_json().get(raw);
        } else {
          raw = trimRight(v.raw_json_token());
          // Check the scalar's form only: a fixture may hold any valid JSON, such
          // as numbers beyond 64 bits or a lone surrogate escape, served as written.
          switch (type) {
            case simdjson::ondemand::json_type::string:
              code = v.get_raw_json_string().error();
              break;
            case simdjson::ondemand::json_type::number:
              break;
            case simdjson::ondemand::json_type::boolean:
              code = v.get_bool().error();
              break;
            default:
              code = v.is_null() ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
          }
        }
        if (code) return fail(code);
        // A key repeated within a row overwrites the earlier value.
        column[r] = raw;
      }
    }
    // Cuts the slack left by doubling and fills columns absent from the last rows, so cell can
    // index every column by any row number.
    for (auto& column : e.cells) column.resize(e.rows);
    // Takes the index before the push. If two names differ only in case, lookups find the later
    // entity.
    byName_[lower(e.name)] = entities_.size();
    entities_.push_back(std::move(e));
  }
  return true;
}

const Entity* Store::find(std::string_view name) const {
  auto it = byName_.find(lower(name));
  return it == byName_.end() ? nullptr : &entities_[it->second];
}

// Lists the row numbers that pass WHERE, in ORDER BY order, with TOP and ROWS left to run, so the
// pages of one statement can share a cached list. The key must therefore tell apart entity,
// conditions and order.
std::shared_ptr<const std::vector<uint32_t>> Store::selection(const Entity& e,
                                                              const Statement& st) {
  std::string key = st.selectionKey();
  {
    // The lock is not held while filtering and sorting. Two requests may build the same list at
    // once; the later one replaces the cache entry, and the shared pointer keeps the other alive
    // for its user.
    std::lock_guard lock(mu_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  }
  auto rows = std::make_shared<std::vector<uint32_t>>();
  std::vector<size_t> whereCols;
  for (const auto& c : st.where) whereCols.push_back(columnOf(e, c.column));
  rows->reserve(e.rows);
  for (size_t r = 0; r < e.rows; ++r) {
    bool keep = true;
    for (size_t k = 0; k < st.where.size() && keep; ++k)
      keep = matches(typed(cell(e, whereCols[k], r)), st.where[k]);
    if (keep) rows->push_back(uint32_t(r));
  }
  if (!st.order.empty()) {
    // Sort keys are decoded once per row, then the row numbers are sorted stably.
    std::vector<std::vector<Val>> keys(st.order.size());
    for (size_t k = 0; k < st.order.size(); ++k) {
      size_t col = columnOf(e, st.order[k].column);
      // Keys are indexed by row number, not by position in the list, so there is room for all rows
      // although only the kept ones are decoded.
      keys[k].resize(e.rows);
      for (uint32_t r : *rows) keys[k][r] = typed(cell(e, col, r));
    }
    // Stability keeps ties in fixture order, so equal keys do not move between pages.
    std::stable_sort(rows->begin(), rows->end(), [&](uint32_t a, uint32_t b) {
      for (size_t k = 0; k < st.order.size(); ++k) {
        int c = compare(keys[k][a], keys[k][b]);
        if (c != 0) return st.order[k].descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  std::lock_guard lock(mu_);
  cache_[key] = rows;
  return rows;
}

Answer Store::run(std::string_view query, Window window) {
  auto parsed = parseSWQL(query);
  if (!parsed.statement) return reject(400, "SWQL syntax error: " + parsed.error);
  const Statement& st = *parsed.statement;
  const Entity* e = find(st.entity);
  if (e == nullptr)
    return reject(400, "Source entity [" + st.entity + "] not found in catalog", st.entity);
  auto rows = selection(*e, st);
  size_t begin = 0, end = rows->size();
  size_t padding = 0;
  std::optional<size_t> endless;  // the window's start, for Window::Endless
  if (st.rowsFrom) {
    // ROWS bounds count from 1 and include both ends: 501 TO 1000 gives size 500, from 500 and
    // page 1, counted from 0.
    const auto size = size_t(*st.rowsTo - *st.rowsFrom + 1);
    const auto from = size_t(*st.rowsFrom - 1);
    const size_t page = size > 0 ? from / size : 0;
    size_t first = from, count = size;
    switch (window) {
      case Window::Honour:
        break;
      case Window::Padded:
        // The padding differs by page, so pages that repeat the same first rows still differ in
        // their bytes.
        padding = page + 1;
        [[fallthrough]];
      case Window::First:
        first = 0;
        break;
      case Window::Alternate:
        // With a size of 500, even pages start at row 0 and odd ones at row 500, so from the third
        // page on rows repeat.
        first = (page % 2) * size;
        break;
      case Window::Double:
        count = 2 * size;
        break;
      case Window::Endless:
        endless = from;
        break;
      case Window::UnfitLast:
        break;
    }
    // Endless rows are made by repeating the selected ones. With none selected the normal window
    // applies, which also keeps the modulo below from dividing by zero.
    if (endless && !rows->empty()) {
      begin = 0;
      end = count;
    } else {
      endless.reset();
      // begin is clamped against the full row count before end shrinks. A window past the last row
      // gives begin == end and an empty result list.
      begin = std::min(end, first);
      end = std::min(end, first + count);
    }
  }
  // TOP counts from the window's start and can only shorten it.
  if (st.top) end = std::min(end, begin + size_t(*st.top));

  std::vector<size_t> cols;
  std::vector<std::string> names;
  for (const auto& c : st.columns) {
    cols.push_back(columnOf(*e, c));
    std::string n;
    json::appendString(n, c);
    names.push_back(std::move(n));
  }
  Answer a;
  a.entity = e->name;
  a.body.reserve(64 + (end - begin) * 256);
  a.body = "{\"results\":";
  a.body.append(padding, ' ');
  a.body.push_back('[');
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) a.body.push_back(',');
    a.body.append(padding, '\n');
    a.body.push_back('{');
    // Wraps around the selection: with 3 rows, i = 4 takes the second one.
    uint32_t r = (*rows)[endless ? i % rows->size() : i];
    for (size_t k = 0; k < cols.size(); ++k) {
      if (k > 0) a.body.push_back(',');
      a.body += names[k];
      a.body.push_back(':');
      if (endless && k == 0) {
        // Numbers continue across pages: a window from 500 starts at 501, and the next one of 500
        // rows at 1001.
        a.body += std::to_string(*endless + i + 1);
        continue;
      }
      // end already reflects ROWS and TOP, so this is the last row actually sent, also for a
      // statement without ROWS.
      if (window == Window::UnfitLast && k == 0 && i + 1 == end) {
        a.body += "\"unfit\"";
        continue;
      }
      std::string_view v = cell(*e, cols[k], r);
      a.body.append(v.empty() ? std::string_view("null") : v);
    }
    a.body.push_back('}');
  }
  a.body += "]}";
  return a;
}

}  // namespace swis_service
