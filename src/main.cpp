#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.hpp"

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "pilot"
#endif

int main(int argc, char** argv) {
  auto program = cli::New(TARNWICK_VERSION);
  std::vector<std::string> args(argv + 1, argv + argc);
  auto err = cli::Execute(program, args);
  std::fflush(stdout);
  if (!err) return 0;
  std::fprintf(stderr, "%s\n", err->text.c_str());
  return cli::isUnavailable(*err) ? 2 : 1;
}
