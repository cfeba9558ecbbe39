// Expected texts for tests: "{value}" stands for the token of value.
#pragma once

#include <string>
#include <string_view>

#include "condition/condition.hpp"

namespace expand {

inline std::string tokens(std::string_view pattern, const condition::TokenFn& token) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      size_t close = pattern.find('}', i);
      out += token(pattern.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

}  // namespace expand
