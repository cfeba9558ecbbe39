// One SWQL query: its attempts (swis/retry.hpp), the status classes and their
// messages, and the response envelope.
#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "swis/internal.hpp"
#include "swis/retry.hpp"

namespace swis {
namespace {

struct Fault {
  std::string Message;
};

}  // namespace
}  // namespace swis

JSON_LOCAL_FIELD_TABLE(swis::Fault, field<&swis::Fault::Message>("Message"))

namespace swis {
namespace {

// What the server said of the statement it refused, "HTTP N: " and its
// "Message" on one line (at most 300 bytes of it), as a kRejected error.
std::shared_ptr<const base::Error> refusal(long status, const std::string& body) {
  std::string message;
  if (body.size() <= (size_t(1) << 20)) {
    json::Parser parser;
    std::string padded = body;
    padded.reserve(padded.size() + json::kPadding);
    auto fault = json::decodeText<Fault>(parser, padded, json::Strictness::Response);
    if (fault) message = std::move(fault->Message);
  }
  for (char& ch : message) {
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  if (message.size() > 300) {
    size_t cut = 300;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
    message.resize(cut);
    message += "...";
  }
  std::string text = "HTTP " + std::to_string(status);
  if (!message.empty()) text += ": " + message;
  return std::make_shared<const base::Error>(
      base::Error{base::Error::kRejected, std::move(text), nullptr});
}

// A status of 400 to 499 refuses the statement itself, except 429 (too many
// requests), which says nothing of it.
base::Error rejected(long status, const std::string& body = {}) {
  base::Error e = base::Error::failed("SWIS query rejected (HTTP " + std::to_string(status) +
                                      "): check SWIS permissions and schema");
  if (status >= 400 && status <= 499 && status != 429) e.cause = refusal(status, body);
  return e;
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

void AttemptDelete::operator()(Attempt* a) const {
  delete a;
}

AttemptPtr newAttempt() {
  return AttemptPtr(new Attempt);
}

std::optional<std::string_view> answerOf(Attempt& a) {
  if (a.thrown || !a.sent || !*a.sent || (**a.sent).status >= 300) return std::nullopt;
  std::string& body = (**a.sent).body;
  if (body.capacity() < body.size() + json::kPadding) body.reserve(body.size() + json::kPadding);
  return std::string_view(body);
}

void Client::SendAhead(const base::Context& ctx, std::string_view query, Attempt& ahead,
                       size_t connection) const {
  ahead.sent.reset();
  ahead.thrown = nullptr;
  ahead.via =
      connection == 0 || connection > more_.size() ? http_.get() : more_[connection - 1].get();
  try {
    ahead.query.assign(query);
    auto body = encodeBody(query, nullptr);
    const auto began = std::chrono::steady_clock::now();
    if (!body) {
      ahead.sent = std::unexpected(SendError{std::move(body.error()), false, ""});
    } else {
      ahead.sent = send(*ahead.via, ctx, *body, ahead.buffer);
    }
    ahead.took = std::chrono::steady_clock::now() - began;
  } catch (...) {
    ahead.thrown = std::current_exception();
  }
}

base::Status Client::QueryResults(const base::Context& ctx, std::string_view query,
                                  const Params* params, const Results* results,
                                  Attempt* ahead) const {
  if (ahead != nullptr && ahead->thrown) std::rethrow_exception(std::exchange(ahead->thrown, {}));
  if (ahead != nullptr && (ahead->query != query || params != nullptr || !ahead->sent))
    ahead = nullptr;  // not an attempt at this statement: sent as any other
  auto encoded = encodeBody(query, params);
  if (!encoded) return std::unexpected(encoded.error());
  const std::string body = std::move(*encoded);
  if (ahead == nullptr && replay_ && replay_(query, http_->buffer)) {
    // A response recorded by an earlier run, decoded as it was then.
    return decodeEnvelope(http_->buffer, *parser_, results);
  }
  Retries retries(retry_, backoff_, random_);
  // An attempt made ahead is tried again on its own connection.
  Transport& via = ahead != nullptr && ahead->via != nullptr ? *ahead->via : *http_;
  for (;;) {
    auto began = std::chrono::steady_clock::now();
    std::expected<Response, SendError> sent;
    if (ahead != nullptr && ahead->sent) {
      // The attempt made ahead of its turn counts as this statement's first.
      began -= ahead->took;
      sent = std::move(*ahead->sent);
      ahead->sent.reset();
    } else {
      sent = send(via, ctx, body, via.buffer);
    }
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
        // A 403 names the statement: the account may not read what it asks.
        return std::unexpected(base::Error{
            base::Error::kAuthentication,
            "SWIS authentication failed: check ORION_USER, ORION_PASSWORD and read permissions",
            status == 403 ? refusal(status, sent->body) : nullptr});
      }
      if (rejectedAtOnce(status, retry_)) {
        return std::unexpected(rejected(status, sent->body));
      }
      if (status < 300) {
        auto st = decodeEnvelope(sent->body, *parser_, results);
        if (st && record_) st = record_(query, sent->body);
        // Kept for the next response.
        (ahead != nullptr ? ahead->buffer : http_->buffer) = std::move(sent->body);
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
