// The token function the fuzz targets hand to the redactors: one key per process.
#pragma once

#include <cstdlib>

#include "condition/token.hpp"

namespace fuzzing {

inline const condition::TokenFn& tokens() {
  static condition::Key key;
  static const condition::TokenFn fn = [] {
    if (!condition::drawKey(key)) std::abort();
    return condition::TokenFn([](std::string_view v) { return condition::token(key, v); });
  }();
  return fn;
}

}  // namespace fuzzing
