// encode_document: the writing half of the extraction, without the disk. Reads
// an estate document, then encodes it ROUNDS times into a sink that drops the
// text, and prints the best time and throughput.
//
//   encode_document ESTATE_FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/files.hpp"
#include "estate/document_json.hpp"
#include "estate/document_write.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: encode_document ESTATE_FILE [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  auto text = base::readFile(argv[1]);
  if (!text) return 1;
  auto doc = estate::decodeEstate(std::move(*text));
  if (!doc) {
    std::fprintf(stderr, "%s\n", doc.error().text.c_str());
    return 1;
  }
  double best = 1e9;
  size_t bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    bytes = 0;
    auto t0 = std::chrono::steady_clock::now();
    estate::encodeEstateTo(*doc, [&](std::string_view piece) { bytes += piece.size(); });
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("encode %.1f MiB: %.1f ms, %.0f MiB/s\n", bytes / 1048576.0, best * 1e3,
              bytes / 1048576.0 / best);
  return 0;
}
