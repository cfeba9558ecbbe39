// The token function the fuzz targets hand to the redactors: one key per process.
#pragma once

#include <cstdlib>

#include "redact/token.hpp"

namespace fuzzing {

inline const redact::TokenFn& tokens() {
  static redact::Key key;
  static const redact::TokenFn fn = [] {
    if (!redact::drawKey(key)) std::abort();
    return redact::TokenFn([](std::string_view v) { return redact::token(key, v); });
  }();
  return fn;
}

}  // namespace fuzzing
