// The first error of work that goes on, or is only skipped, after something
// failed: the pieces written to one sink, the refusals of one walk. The first
// error is the one reported; later ones are dropped.
#pragma once

#include <optional>
#include <utility>

#include "base/error.hpp"

namespace base {

class FirstError {
 public:
  // True once an error is kept.
  bool failed() const { return error_.has_value(); }

  // Keeps `e` unless an earlier error is kept; true when `e` was kept.
  bool keep(Error e) {
    if (error_) return false;
    error_ = std::move(e);
    return true;
  }
  // Keeps the error of `st`, if it has one and no earlier error is kept.
  bool keep(Status st) { return !st && keep(std::move(st.error())); }

  // The kept error (failed() first).
  const Error& error() const { return *error_; }
  // The kept error, or success.
  Status status() const {
    if (error_) return std::unexpected(*error_);
    return {};
  }
  // The kept error as a failed result, leaving none kept (failed() first).
  std::unexpected<Error> take() {
    Error e = std::move(*error_);
    error_.reset();
    return std::unexpected(std::move(e));
  }

 private:
  std::optional<Error> error_;
};

}  // namespace base
