// A keyed token function for tests: a real key, drawn once per fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "condition/token.hpp"

namespace keyed {

struct Tokens {
  std::unique_ptr<condition::Key> key = std::make_unique<condition::Key>();
  condition::TokenFn fn;
  Tokens() {
    auto drawn = condition::drawKey(*key);
    EXPECT_TRUE(drawn.has_value());
    fn = [k = key.get()](std::string_view v) { return condition::token(*k, v); };
  }
  std::string operator()(std::string_view v) const { return fn(v); }
};

}  // namespace keyed
