/*
 * Checks through the program that both version flags print the same line and succeed.
 */
#include <gtest/gtest.h>

#include "support/run.hpp"

using support::tarnwick;

TEST(Commands, VersionFlag) {
  for (const char* flag : {"-v", "--version"}) {
    auto r = tarnwick({flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tarnwick version pilot\n");
    EXPECT_EQ(r.err, "");
  }
}
