/*
 * Turns query text into a Statement in two passes: the lexer splits the whole text into tokens,
 * then a recursive-descent parser walks them once, looking at one token at a time. The first
 * failure in either pass ends the work with an error text and no statement. A parsed statement can
 * then build a key from its entity, conditions and order, so that statements differing only in
 * columns, TOP or row window share one cached row order.
 */
#include "swql.hpp"

#include <charconv>
#include <cstdlib>

namespace swis_service {
namespace {

struct Token {
  enum Kind { Ident, Number, Text, Symbol, End } kind = End;
  std::string text;
};

bool identStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// A dot continues a name, so A.B is a single identifier token, though a name cannot start with a
// dot.
bool identChar(char c) {
  return identStart(c) || (c >= '0' && c <= '9') || c == '.';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

// On failure `out` keeps the tokens read so far but has no End token, so it must not be handed to
// the parser.
bool lex(std::string_view s, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (identStart(c)) {
      size_t j = i;
      while (j < s.size() && identChar(s[j])) ++j;
      out.push_back({Token::Ident, std::string(s.substr(i, j - i))});
      // A minus sign counts only directly before a digit. The scan takes any run of digits and
      // dots, so 1.2.3 becomes one token here and is refused when the parser converts it.
      i = j;
    } else if (digit(c) || (c == '-' && i + 1 < s.size() && digit(s[i + 1]))) {
      size_t j = i + 1;
      while (j < s.size() && (digit(s[j]) || s[j] == '.')) ++j;
      out.push_back({Token::Number, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '\'') {
      std::string text;
      size_t j = i + 1;
      for (;;) {
        if (j >= s.size()) {
          error = "unterminated text literal";
          return false;
        }
        if (s[j] == '\'') {
          // A doubled quote stands for one quote and the literal goes on: 'it''s' gives it's.
          if (j + 1 < s.size() && s[j + 1] == '\'') {
            text.push_back('\'');
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        text.push_back(s[j++]);
      }
      out.push_back({Token::Text, std::move(text)});
      i = j;
    } else if (c == '!' && i + 1 < s.size() && s[i + 1] == '=') {
      out.push_back({Token::Symbol, "!="});
      i += 2;
    } else if (c == ',' || c == '=') {
      out.push_back({Token::Symbol, std::string(1, c)});
      ++i;
    } else {
      error = "unexpected character '" + std::string(1, c) + "'";
      return false;
    }
  }
  // The parser indexes its tokens without a bounds check and relies on this end mark: nothing
  // there consumes an End token, so the position cannot pass it.
  out.push_back({Token::End, ""});
  return true;
}

// Only the token is folded to upper case, so `kw` must be given in upper case.
bool keywordIs(const Token& t, std::string_view kw) {
  if (t.kind != Token::Ident || t.text.size() != kw.size()) return false;
  for (size_t i = 0; i < kw.size(); ++i) {
    char c = t.text[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != kw[i]) return false;
  }
  return true;
}

// Keeps a clause word from being read as a name: in "SELECT a, FROM b" the missing column is
// reported at FROM. TRUE and FALSE are not listed and so can be names.
bool reserved(const Token& t) {
  for (auto kw : {"SELECT", "TOP", "FROM", "WHERE", "AND", "ORDER", "BY", "WITH", "ROWS", "TO",
                  "ASC", "DESC"}) {
    if (keywordIs(t, kw)) return true;
  }
  return false;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> t) : toks_(std::move(t)) {}

  std::optional<Statement> run(std::string& error) {
    Statement st;
    if (!keyword("SELECT")) return fail(error, "expected SELECT");
    if (accept("TOP")) {
      int64_t n;
      if (!integer(n) || n < 0) return fail(error, "expected a row count after TOP");
      st.top = n;
    }
    do {
      std::string col;
      if (!name(col)) return fail(error, "expected a column name");
      st.columns.push_back(std::move(col));
    } while (symbol(","));
    if (!keyword("FROM")) return fail(error, "expected FROM");
    if (!name(st.entity)) return fail(error, "expected an entity name");
    if (accept("WHERE")) {
      do {
        Condition c;
        if (!name(c.column)) return fail(error, "expected a column name in WHERE");
        if (symbol("!=")) {
          c.notEqual = true;
        } else if (!symbol("=")) {
          return fail(error, "expected = or != in WHERE");
        }
        if (!literal(c.value)) return fail(error, "expected a literal in WHERE");
        st.where.push_back(std::move(c));
      } while (accept("AND"));
    }
    if (accept("ORDER")) {
      if (!keyword("BY")) return fail(error, "expected BY");
      do {
        OrderKey k;
        if (!name(k.column)) return fail(error, "expected a column name in ORDER BY");
        if (accept("DESC")) {
          k.descending = true;
        } else {
          // The result is dropped because ascending is the default, with or without the word.
          accept("ASC");
        }
        st.order.push_back(std::move(k));
      } while (symbol(","));
    }
    if (accept("WITH")) {
      int64_t a, b;
      // The tests run left to right and consume tokens as they go, so a and b are compared only
      // once both are read. Windows count from 1 and include both ends: 11 TO 20 is ten rows.
      if (!keyword("ROWS") || !integer(a) || !keyword("TO") || !integer(b) || a < 1 || b < a) {
        return fail(error, "expected WITH ROWS a TO b");
      }
      st.rowsFrom = a;
      st.rowsTo = b;
    }
    // Clauses are tried in one fixed order, so one out of place, such as WHERE after ORDER BY, is
    // left over and refused here.
    if (toks_[pos_].kind != Token::End) return fail(error, "unexpected '" + toks_[pos_].text + "'");
    return st;
  }

 private:
  std::optional<Statement> fail(std::string& error, std::string text) {
    error = std::move(text);
    return std::nullopt;
  }
  bool keyword(std::string_view kw) { return accept(kw); }
  // Moves on only when the word matches, so after a false result the caller can try another
  // alternative on the same token.
  bool accept(std::string_view kw) {
    if (!keywordIs(toks_[pos_], kw)) return false;
    ++pos_;
    return true;
  }
  bool symbol(std::string_view s) {
    if (toks_[pos_].kind != Token::Symbol || toks_[pos_].text != s) return false;
    ++pos_;
    return true;
  }
  bool name(std::string& out) {
    const Token& t = toks_[pos_];
    if (t.kind != Token::Ident || reserved(t)) return false;
    out = t.text;
    ++pos_;
    return true;
  }
  // The whole token must convert: 1.5 stops at the dot and fails, as does a value beyond 64 bits.
  bool integer(int64_t& out) {
    const Token& t = toks_[pos_];
    if (t.kind != Token::Number) return false;
    auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), out);
    if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size()) return false;
    ++pos_;
    return true;
  }
  bool literal(Literal& out) {
    const Token& t = toks_[pos_];
    if (t.kind == Token::Text) {
      out.kind = Literal::Text;
      out.text = t.text;
    } else if (t.kind == Token::Number) {
      out.kind = Literal::Number;
      out.text = t.text;
      char* end = nullptr;
      out.number = std::strtod(t.text.c_str(), &end);
      if (end != t.text.c_str() + t.text.size()) return false;
      auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), out.integer);
      // An integer is also kept exactly, since a double loses precision above 2^53. For 1.5 or a
      // value out of range isInteger is false, and `integer` must then be ignored.
      out.isInteger = r.ec == std::errc() && r.ptr == t.text.data() + t.text.size();
    } else if (keywordIs(t, "TRUE") || keywordIs(t, "FALSE")) {
      out.kind = Literal::Bool;
      out.boolean = keywordIs(t, "TRUE");
      // One spelling for each value, so TRUE and true give the same selection key.
      out.text = out.boolean ? "true" : "false";
    } else {
      return false;
    }
    ++pos_;
    return true;
  }

  std::vector<Token> toks_;
  size_t pos_ = 0;
};

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// Names are lower-cased but literals keep their case. The digit before a literal is its kind,
// which keeps the text '5' apart from the number 5: X = 5 adds "x=15", X = '5' adds "x=05".
// Conditions stay in written order, so swapping two of them gives another key.
std::string Statement::selectionKey() const {
  std::string k = lower(entity);
  k += '\x01';
  for (const auto& c : where) {
    k += lower(c.column) + (c.notEqual ? "!=" : "=") + char('0' + int(c.value.kind)) +
         c.value.text + '\x02';
  }
  k += '\x01';
  for (const auto& o : order) k += lower(o.column) + (o.descending ? "-" : "+") + '\x02';
  return k;
}

ParseResult parseSWQL(std::string_view text) {
  ParseResult r;
  std::vector<Token> toks;
  if (!lex(text, toks, r.error)) return r;
  r.statement = Parser(std::move(toks)).run(r.error);
  return r;
}

}  // namespace swis_service
