// Posting one SWQL statement to the SWIS query endpoint with libcurl, for the
// benchmark programs: basic authentication, the JSON body, the body of the
// answer handed to `write`.
#pragma once

#include <curl/curl.h>

#include <string>

#include "swis/internal.hpp"

namespace bench {

using WriteFn = size_t (*)(char* data, size_t size, size_t n, void* ctx);

// Sets up `h` to post `statement` (the body is kept in `body`, which must
// outlive the transfer); `headers` holds the content type.
inline void preparePost(CURL* h, curl_slist* headers, const char* url, const char* user,
                        const char* password, const std::string& statement, std::string& body,
                        WriteFn write, void* ctx) {
  body = *swis::encodeBody(statement, nullptr);
  curl_easy_setopt(h, CURLOPT_URL, url);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_USERNAME, user);
  curl_easy_setopt(h, CURLOPT_PASSWORD, password);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(body.size()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, ctx);
}

}  // namespace bench
