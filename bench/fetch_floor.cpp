// fetch_floor: the fetch-only floor of the extraction benchmark. Posts the
// given SWQL statements, one per line of a file, in order, to the SWIS query
// endpoint with basic authentication, one request at a time over one reused
// connection, and discards the bodies.
//
//   fetch_floor URL USER PASSWORD STATEMENTS_FILE
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "post.hpp"

namespace {

size_t discard(char*, size_t size, size_t n, void* total) {
  *static_cast<size_t*>(total) += size * n;
  return size * n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: fetch_floor URL USER PASSWORD STATEMENTS_FILE\n");
    return 2;
  }
  std::ifstream in(argv[4]);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* h = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  size_t total = 0, requests = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::string b;
    bench::preparePost(h, headers, argv[1], argv[2], argv[3], line, b, discard, &total);
    CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK || status != 200) {
      std::fprintf(stderr, "request %zu failed: %s, HTTP %ld\n", requests + 1,
                   curl_easy_strerror(rc), status);
      return 1;
    }
    ++requests;
  }
  std::fprintf(stderr, "%zu requests, %zu response bytes\n", requests, total);
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
  curl_global_cleanup();
  return 0;
}
