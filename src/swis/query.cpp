// One SWQL query: up to three attempts, the status classes and their messages,
// and the response envelope.
#include <new>

#include "swis/internal.hpp"

namespace swis {
namespace {

// The end of the first JSON value in `s` when it is an object or array, or npos
// when it is something else or is cut off.
size_t firstValueEnd(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  if (i >= s.size() || (s[i] != '{' && s[i] != '[')) return std::string_view::npos;
  int depth = 0;
  bool inString = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

base::Error plain(std::string text) {
  return base::Error{std::move(text), nullptr, nullptr};
}

}  // namespace

base::Result<std::optional<json::Value>> decodeEnvelope(std::string& body,
                                                        simdjson::dom::parser& parser) {
  size_t end = firstValueEnd(body);
  size_t len = end == std::string_view::npos ? body.size() : end;
  body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
  json::Value root;
  auto code = parser.parse(body.data(), len, false).get(root);
  if (code == simdjson::MEMALLOC) throw std::bad_alloc();  // for the command to report
  if (code != simdjson::SUCCESS)
    return base::failWrap("decode SWIS response", plain(simdjson::error_message(code)));
  simdjson::dom::object obj;
  if (root.get_object().get(obj) != simdjson::SUCCESS) {
    return base::failWrap("decode SWIS response", json::mismatch(root, "object"));
  }
  // The member named "results", matched without regard to letter case; a later
  // duplicate wins.
  std::optional<json::Value> results;
  for (auto member : obj) {
    if (json::asciiEqualFold(member.key, "results")) results = member.value;
  }
  return results;
}

base::Result<std::optional<json::Value>> Client::QueryRaw(const base::Context& ctx,
                                                          std::string_view query,
                                                          const Params* params,
                                                          simdjson::dom::parser& parser) const {
  auto encoded = encodeBody(query, params);
  if (!encoded) return std::unexpected(encoded.error());
  const std::string body = std::move(*encoded);
  for (int attempt = 0;; ++attempt) {
    auto sent = send(*http_, ctx, body);
    std::optional<base::Error> transport;
    long status = 0;
    if (!sent) {
      if (!sent.error().built) return std::unexpected(sent.error().error);
      transport = std::move(sent.error().error);
    } else {
      status = sent->status;
      if (status == 401 || status == 403) {
        return base::fail(
            "SWIS authentication failed: check ORION_USER, ORION_PASSWORD and read permissions");
      }
      if (status >= 300 && status <= 499) {
        return base::fail("SWIS query rejected (HTTP " + std::to_string(status) +
                          "): check SWIS permissions and schema");
      }
      if (status < 300) return decodeEnvelope(sent->body, parser);
    }
    if (attempt == 2) {
      if (transport) return base::failWrap("SWIS connection failed", std::move(*transport));
      return base::fail("SWIS server unavailable (HTTP " + std::to_string(status) + ")");
    }
    if (!base::sleepFor(ctx, backoff_ * (int64_t(1) << attempt)))
      return std::unexpected(base::cancelledError());
  }
}

}  // namespace swis
