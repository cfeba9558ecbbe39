#include "base/function_ref.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

int twice(int x) {
  return 2 * x;
}

struct Counter {
  int total = 0;
  int add(int x) { return total += x; }
};

int addTo(Counter& c, int x) {
  return c.add(x);
}

// Each kind of target is called where it lives, not on a copy: a lambda's
// captured state and a bound object see the calls; a plain function needs
// nothing to outlive the reference.
TEST(FunctionRef, CallsEachKindOfTargetInPlace) {
  Counter counter;
  int calls = 0;
  auto lambda = [&calls](int x) {
    ++calls;
    return x + 1;
  };
  struct Case {
    const char* name;
    base::FunctionRef<int(int)> f;
    int want;
  } cases[] = {
      {"lambda", lambda, 6},
      {"plain function", twice, 10},
      {"member function", base::bound<&Counter::add>(counter), 5},
      {"function taking the object", base::bound<addTo>(counter), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(bool(c.f));
    EXPECT_EQ(c.f(5), c.want);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(counter.total, 10);
  EXPECT_FALSE(bool(base::FunctionRef<int(int)>()));
  EXPECT_FALSE(bool(base::FunctionRef<int(int)>(static_cast<int (*)(int)>(nullptr))));
}

// Arguments pass through as declared: a reference reaches the caller's object.
TEST(FunctionRef, PassesReferencesThrough) {
  auto append = [](std::string& s, std::string_view tail) { s.append(tail); };
  base::FunctionRef<void(std::string&, std::string_view)> f = append;
  std::string text = "a";
  f(text, "bc");
  EXPECT_EQ(text, "abc");
}

}  // namespace
