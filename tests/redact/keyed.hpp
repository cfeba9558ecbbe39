// A keyed token function for tests: a real key, drawn once per fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "condition/condition.hpp"
#include "redact/token.hpp"

namespace keyed {

struct Tokens {
  std::unique_ptr<redact::Key> key = std::make_unique<redact::Key>();
  condition::TokenFn fn;
  Tokens() {
    auto drawn = redact::drawKey(*key);
    EXPECT_TRUE(drawn.has_value());
    fn = [k = key.get()](std::string_view v) { return redact::token(*k, v); };
  }
  std::string operator()(std::string_view v) const { return fn(v); }
};

}  // namespace keyed
