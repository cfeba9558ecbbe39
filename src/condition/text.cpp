/*
 * Copies condition text to the output from left to right, replacing whatever could carry a value.
 * Each pass of the loop takes a quoted literal, one delimiter or a bare word, and a bare word goes
 * through keptWord, which decides whether it stays. A literal left open fails the whole call, so
 * no partial text is returned.
 */
#include "condition/text.hpp"

#include <array>

#include "condition/unicode.hpp"

namespace condition {

namespace {

constexpr std::array<std::string_view, 10> kKeywords = {"AND",  "OR",   "NOT",  "IN",    "IS",
                                                        "LIKE", "NULL", "TRUE", "FALSE", "BETWEEN"};
constexpr std::array<std::string_view, 4> kFieldNames = {"Status", "Nodes.DNS", "Nodes.Caption",
                                                         "Nodes.IPAddress"};

bool isDelimiter(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '=':
    case '<':
    case '>':
    case '!':
    case '(':
    case ')':
    case ',':
      return true;
    default:
      return false;
  }
}

bool isWordStopper(char c) {
  return isDelimiter(c) || c == '"' || c == '\'';
}

}  // namespace

// Field names must match exactly, so "Status" is kept and "status" is not. Keywords match in any
// case.
bool keptWord(std::string_view word) {
  for (auto name : kFieldNames) {
    if (word == name) return true;
  }
  auto upper = upperIfASCII(word);
  if (!upper) return false;
  for (auto keyword : kKeywords) {
    if (*upper == keyword) return true;
  }
  return false;
}

base::Result<std::string> redactTextCondition(std::string_view value, const TokenFn& token) {
  std::string out;
  out.reserve(value.size() + value.size() / 2);
  size_t i = 0;
  while (i < value.size()) {
    char c = value[i];
    if (c == '"' || c == '\'') {
      std::string literal;
      size_t j = i + 1;
      for (;;) {
        if (j >= value.size()) return base::fail("unterminated alert condition literal");
        if (value[j] == c) {
          // A doubled quote stands for one quote inside the literal: 'O''Brien' passes O'Brien to
          // the token function.
          if (j + 1 < value.size() && value[j + 1] == c) {
            literal.push_back(c);
            j += 2;
            continue;
          }
          break;
        }
        literal.push_back(value[j]);
        ++j;
      }
      out.push_back(c);
      out.append(token(literal));
      out.push_back(c);
      i = j + 1;
    } else if (isDelimiter(c)) {
      out.push_back(c);
      ++i;
    } else {
      // The first character is neither a delimiter nor a quote, so the word is never empty and the
      // scan moves on. In Status=5, Status and = stay and 5 becomes a token.
      size_t j = i;
      while (j < value.size() && !isWordStopper(value[j])) ++j;
      std::string_view word = value.substr(i, j - i);
      if (keptWord(word)) {
        out.append(word);
      } else {
        out.append(token(word));
      }
      i = j;
    }
  }
  return out;
}

}  // namespace condition
