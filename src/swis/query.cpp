// One SWQL query: its attempts (swis/retry.hpp), the status classes and their
// messages, and the response envelope.
#include <algorithm>
#include <new>

#include "swis/internal.hpp"
#include "swis/retry.hpp"

namespace swis {
namespace {

base::Error rejected(long status) {
  return base::Error::failed("SWIS query rejected (HTTP " + std::to_string(status) +
                             "): check SWIS permissions and schema");
}

struct Envelope {
  const Results* results = nullptr;
  bool found = false;
};

// A member of the envelope: "results", matched without regard to letter case
// (a later one wins), goes to the caller; the rest is checked and dropped.
base::Status envelopeMember(Envelope& env, json::Reader& r, std::string_view name, json::Value& v) {
  if (env.results == nullptr || !json::asciiEqualFold(name, "results")) return json::skip(r, v);
  env.found = true;
  if (env.results->reset) env.results->reset();
  return env.results->decode(r, v);
}

}  // namespace

base::Status decodeEnvelope(std::string& body, json::Parser& parser, const Results* results) {
  if (body.capacity() < body.size() + json::kPadding) body.reserve(body.size() + json::kPadding);
  Envelope env{results};
  auto failed = json::readFirstValue(parser, body, json::Strictness::Response,
                                     base::bound<envelopeMember>(env));
  if (failed) {
    if (failed->malformed) return base::failWrap("decode SWIS response", std::move(failed->error));
    return std::unexpected(std::move(failed->error));
  }
  if (results != nullptr && !env.found) return base::fail("unexpected end of JSON input");
  return {};
}

base::Status Client::QueryResults(const base::Context& ctx, std::string_view query,
                                  const Params* params, const Results* results) const {
  auto encoded = encodeBody(query, params);
  if (!encoded) return std::unexpected(encoded.error());
  const std::string body = std::move(*encoded);
  if (replay_ && replay_(query, http_->buffer)) {
    // A response recorded by an earlier run, decoded as it was then.
    return decodeEnvelope(http_->buffer, *parser_, results);
  }
  Retries retries(retry_, backoff_, random_);
  for (;;) {
    const auto began = std::chrono::steady_clock::now();
    auto sent = send(*http_, ctx, body);
    std::optional<base::Error> transport;
    AttemptFailure failure;
    long status = 0;
    if (!sent) {
      if (!sent.error().built) return std::unexpected(sent.error().error);
      // A refused certificate or host name, or a key that does not match the
      // pin, is refused again on every attempt: no budget makes it pass.
      if (sent.error().error.code == base::Error::kPinMismatch ||
          sent.error().error.code == base::Error::kCertificate)
        return base::failWrap("SWIS connection failed", std::move(sent.error().error));
      transport = std::move(sent.error().error);
      failure.transport = true;
      failure.reason = std::move(sent.error().reason);
    } else {
      status = sent->status;
      if (status == 401 || status == 403) {
        return std::unexpected(base::Error{
            base::Error::kAuthentication,
            "SWIS authentication failed: check ORION_USER, ORION_PASSWORD and read permissions",
            nullptr});
      }
      if (rejectedAtOnce(status, retry_)) {
        return std::unexpected(rejected(status));
      }
      if (status < 300) {
        auto st = decodeEnvelope(sent->body, *parser_, results);
        if (st && record_) st = record_(query, sent->body);
        http_->buffer = std::move(sent->body);  // kept for the next response
        return st;
      }
      failure.status = status;
      failure.retryAfter = sent->retryAfter;
    }
    auto pause = retries.after(failure, std::chrono::steady_clock::now() - began);
    if (!pause) {
      if (transport) return base::failWrap("SWIS connection failed", std::move(*transport));
      if (status == 429) {
        return base::fail(
            "SWIS server kept refusing the query for too many requests (HTTP 429) until the "
            "retry budget ran out");
      }
      if (status < 500) return std::unexpected(rejected(status));
      return base::fail("SWIS server unavailable (HTTP " + std::to_string(status) + ")");
    }
    if (!sleep_(ctx, *pause)) return std::unexpected(base::Error::cancelled());
  }
}

}  // namespace swis
