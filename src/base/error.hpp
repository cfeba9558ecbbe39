// Errors as values: every fallible function returns Result<T>.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace base {

// One error: its one-line text and, when it wraps a lower error, that cause.
// `id` gives an error an identity that survives copies; wrapping drops it, so a
// wrapped error never compares equal to the sentinel it wraps.
struct Error {
  std::string text;
  std::shared_ptr<const Error> cause;
  const void* id = nullptr;
};

template <class T>
using Result = std::expected<T, Error>;

// Success value for Result<void>.
using Status = Result<void>;

inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected(Error{std::move(text), nullptr, nullptr});
}

// "prefix: cause" with the cause kept.
inline Error wrap(std::string_view prefix, Error cause) {
  Error e;
  e.text.reserve(prefix.size() + 2 + cause.text.size());
  e.text.append(prefix).append(": ").append(cause.text);
  e.cause = std::make_shared<const Error>(std::move(cause));
  return e;
}

inline std::unexpected<Error> failWrap(std::string_view prefix, Error cause) {
  return std::unexpected(wrap(prefix, std::move(cause)));
}

// True when `e` or any error it wraps has the identity `id`.
inline bool wraps(const Error& e, const void* id) {
  for (const Error* p = &e; p != nullptr; p = p->cause.get()) {
    if (p->id == id) return true;
  }
  return false;
}

}  // namespace base
