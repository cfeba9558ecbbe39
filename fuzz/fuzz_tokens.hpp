// The token function the fuzz targets hand to the redactors: one key per process.
#pragma once

#include <cstdlib>

#include "condition/condition.hpp"
#include "redact/token.hpp"

namespace fuzzing {

inline const condition::TokenFn& tokens() {
  static redact::Key key;
  static const condition::TokenFn fn = [] {
    if (!redact::drawKey(key)) std::abort();
    return condition::TokenFn([](std::string_view v) { return redact::token(key, v); });
  }();
  return fn;
}

}  // namespace fuzzing
