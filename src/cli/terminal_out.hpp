// Lines for the user's terminal that carry texts from outside the program (a
// server's version and module names, error messages that quote an answer).
#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

#include "base/terminal_text.hpp"

namespace cli {

// Writes to a stream like `<<` does, with one difference: a std::string or
// std::string_view may hold text from outside and is written through
// base::terminalSafe, so its control characters appear as escapes. String
// literals are the program's own text (line feeds included) and go out as they
// are; so do numbers.
class TerminalOut {
 public:
  explicit TerminalOut(std::ostream& os) : os_(os) {}

  TerminalOut& operator<<(const char* own) {
    os_ << own;
    return *this;
  }
  TerminalOut& operator<<(std::string_view outside) {
    os_ << base::terminalSafe(outside);
    return *this;
  }
  TerminalOut& operator<<(const std::string& outside) { return *this << std::string_view(outside); }
  template <std::integral N>
  requires(!std::same_as<N, char> && !std::same_as<N, bool>) TerminalOut& operator<<(N n) {
    os_ << n;
    return *this;
  }

  void flush() { os_.flush(); }

 private:
  std::ostream& os_;
};

}  // namespace cli
