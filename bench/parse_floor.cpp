// Reads a file the way analyze does and parses it with the simdjson DOM, nothing
// more: the floor that analyze's time and memory are measured against.
#include <simdjson.h>

#include <cstdio>

#include "base/files.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: parse_floor FILE\n");
    return 2;
  }
  auto text = base::readFile(argv[1]);
  if (!text) {
    std::fprintf(stderr, "%s\n", text.error().text.c_str());
    return 1;
  }
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  auto code = parser.parse(text->data(), text->size(), false).get(root);
  if (code != simdjson::SUCCESS) {
    std::fprintf(stderr, "%s\n", simdjson::error_message(code));
    return 1;
  }
  simdjson::dom::array nodes;
  size_t count = 0;
  if (root["nodes"].get_array().get(nodes) == simdjson::SUCCESS) count = nodes.size();
  std::printf("nodes: %zu\n", count);
  return 0;
}
