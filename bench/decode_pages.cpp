// decode_pages: the decoding half of the extraction, without the wire. Fetches
// the pages of the interfaces, nodes, volumes and alert history once from a
// SWIS service, then decodes them into their records ROUNDS times and prints
// the time and throughput of the decoding alone.
//
//   decode_pages URL USER PASSWORD STATEMENTS_FILE [ROUNDS]
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "estate/fields.hpp"
#include "extract/bindings.hpp"
#include "extract/pages.hpp"
#include "extract/rows.hpp"
#include "post.hpp"
#include "swis/internal.hpp"

namespace {

// libcurl may call this several times for one response, so it appends. Returning less than size *
// n would make libcurl abort the transfer.
size_t keep(char* p, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(p, size * n);
  return size * n;
}

// Each round decodes every body into a fresh list through one reused parser. The fastest round's
// seconds are returned, and `rows` receives the record count of the last round. With `rounds`
// below 1 nothing is decoded: the result is 1e9 and `rows` keeps its value.
template <class T>
double decodeAll(const extract::Binding& b, std::vector<std::string>& bodies, int rounds,
                 size_t& rows) {
  json::Parser parser;
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    base::BlockList<T> out;
    extract::detail::Page<T> page(b);
    page.out = &out;
    std::string hot;  // as a response just received: in the cache
    for (auto& body : bodies) {
      // The copy leaves `bodies` intact for the next round, and its cost is part of the measured
      // time.
      hot.assign(body);
      if (auto st = swis::decodeEnvelope(hot, parser, &page.results); !st) {
        std::fprintf(stderr, "decode failed: %s\n", st.error().text.c_str());
        std::exit(1);
      }
      // Moves the mark past the records decoded so far, before the next body adds its own to the
      // same list.
      page.mark = out.size();
    }
    rows = out.size();
    // The clock is read while `out` is still alive, so freeing the records is not timed.
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: decode_pages URL USER PASSWORD STATEMENTS_FILE [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 5 ? std::atoi(argv[5]) : 5;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* h = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  struct Set {
    const extract::Binding* b;
    std::vector<std::string> bodies;
    size_t bytes = 0;
  };
  std::vector<Set> sets{{&extract::bindings::kInterfaces, {}},
                        {&extract::bindings::kNodes, {}},
                        {&extract::bindings::kVolumes, {}},
                        {&extract::bindings::kAlertHistory, {}}};
  std::ifstream in(argv[4]);
  std::string line;
  while (std::getline(in, line)) {
    Set* set = nullptr;
    // The spaces around the entity demand a whole name, so a longer name that merely starts with
    // it does not match. Statements for other entities are skipped.
    for (auto& s : sets)
      if (line.find(" FROM " + std::string(s.b->entity) + " ") != std::string::npos) set = &s;
    if (set == nullptr) continue;
    std::string b, body;
    bench::preparePost(h, headers, argv[1], argv[2], argv[3], line, b, keep, &body);
    if (curl_easy_perform(h) != CURLE_OK) return 1;
    // The size must be read before the move, which leaves `body` with unspecified contents.
    set->bytes += body.size();
    set->bodies.push_back(std::move(body));
  }
  double total = 0;
  size_t bytes = 0;
  for (auto& s : sets) {
    size_t rows = 0;
    double t = 0;
    // The record type is fixed at compile time, so the binding's address picks the instantiation;
    // the two must belong together.
    if (s.b == &extract::bindings::kInterfaces)
      t = decodeAll<estate::Interface>(*s.b, s.bodies, rounds, rows);
    if (s.b == &extract::bindings::kNodes)
      t = decodeAll<estate::Node>(*s.b, s.bodies, rounds, rows);
    if (s.b == &extract::bindings::kVolumes)
      t = decodeAll<estate::Volume>(*s.b, s.bodies, rounds, rows);
    if (s.b == &extract::bindings::kAlertHistory)
      t = decodeAll<extract::AlertHistoryRow>(*s.b, s.bodies, rounds, rows);
    // `t` is in seconds: 50 MiB and 200000 rows in 0.1 s print as 100.0 ms, 500 MiB/s and 500
    // ns/row.
    std::printf("%-22s %4zu pages %8zu rows %7.1f MiB %7.1f ms %6.0f MiB/s %5.0f ns/row\n",
                std::string(s.b->entity).c_str(), s.bodies.size(), rows, s.bytes / 1048576.0,
                t * 1e3, s.bytes / 1048576.0 / t, t * 1e9 / double(rows));
    // Adds up the best times, which may come from different rounds for each set.
    total += t;
    bytes += s.bytes;
  }
  std::printf("total %.1f ms, %.0f MiB/s\n", total * 1e3, bytes / 1048576.0 / total);
  return 0;
}
