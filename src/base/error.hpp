// Errors as values: every fallible function returns Result<T>, or Status when
// it has no value to give.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// One error: what kind it is, its one-line text and, when it wraps a lower
// error, that cause. Callers tell kinds apart by code (is), never by text; the
// text is what the user reads. Made by the named constructors below.
struct Error {
  enum Code : uint8_t {
    kFailed,          // anything a caller only reports or wraps
    kCancelled,       // the context was cancelled before the work was done
    kNotSupported,    // a command this version does not offer yet (exit status 2)
    kTrustSetting,    // a CA file or a pin that cannot be used (doctor's "TLS trust" line)
    kAuthentication,  // the server refused the credentials
    kCertificate,     // the server's certificate was refused
    kPinMismatch,     // the server's public key does not match the pin
    kRowCeiling,      // an entity sent more rows than any estate holds
    // Found in the cause of a query the server refused for what it asks (an
    // entity or a column the version lacks, one the account may not read):
    // its text "HTTP N: " and the server's own message.
    kRejected,
  };

  Code code = kFailed;
  std::string text;
  std::shared_ptr<const Error> cause;

  static Error failed(std::string text) { return Error{kFailed, std::move(text), nullptr}; }
  static Error cancelled() { return Error{kCancelled, "context canceled", nullptr}; }
  static Error notSupported(std::string text) {
    return Error{kNotSupported, std::move(text), nullptr};
  }
  static Error trustSetting(std::string text) {
    return Error{kTrustSetting, std::move(text), nullptr};
  }

  bool is(Code c) const { return code == c; }
  // True when this error or one it wraps, however deep, is of kind `c`.
  bool has(Code c) const {
    for (const Error* e = this; e != nullptr; e = e->cause.get()) {
      if (e->code == c) return true;
    }
    return false;
  }
};

template <class T>
using Result = std::expected<T, Error>;

// Success value for Result<void>.
using Status = Result<void>;

// A failed result with a plain error of `text`.
inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected(Error::failed(std::move(text)));
}

// "prefix: cause" with the cause kept. The wrapping error is of kind `code`,
// not of its cause's kind: a caller that wants that says so.
inline Error wrap(std::string_view prefix, Error cause, Error::Code code = Error::kFailed) {
  Error e{code, {}, nullptr};
  e.text.reserve(prefix.size() + 2 + cause.text.size());
  e.text.append(prefix).append(": ").append(cause.text);
  e.cause = std::make_shared<const Error>(std::move(cause));
  return e;
}

inline std::unexpected<Error> failWrap(std::string_view prefix, Error cause) {
  return std::unexpected(wrap(prefix, std::move(cause)));
}

}  // namespace base
