// Keyed tokens: the replacement for every identifying text of a redacted document.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "estate/redacted_token.hpp"

namespace redact {

// The secret of one redaction pass. It stays in this object, is wiped when the
// object goes away and can be neither copied nor moved.
class Key {
 public:
  Key() = default;
  ~Key();
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

 private:
  friend base::Status drawKey(Key& key);
  friend std::string token(const Key& key, std::string_view value);
  std::array<unsigned char, 32> bytes_{};
  bool drawn_ = false;
};

// Fills `key` with 32 bytes from the system's secure random source. The error
// carries the source's own wording.
base::Status drawKey(Key& key);

// "redacted-" and the first 8 bytes of HMAC-SHA256 over the exact bytes of
// `value`, in lower-case hexadecimal; the empty text stays empty.
// Throws std::bad_alloc when the cryptography library cannot compute the MAC,
// as when a string cannot grow.
std::string token(const Key& key, std::string_view value);

}  // namespace redact
