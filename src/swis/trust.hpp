// Trusting an Orion server beyond the system store: a CA file, pinned public
// keys, and a look at the certificate a server presents.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/context.hpp"
#include "base/error.hpp"

namespace swis {

// What a user needs to decide whether to trust a certificate.
struct ServerCertificate {
  std::string Subject;     // RFC 2253 form, e.g. "CN=SolarWinds-Orion"
  std::string Issuer;      // the same form
  std::string NotBefore;   // "2006-01-02 15:04:05Z", in UTC
  std::string NotAfter;    // the same form
  std::string SHA256;      // colon-separated upper-case hex, as openssl x509 -fingerprint shows it
  std::string Thumbprint;  // SHA-1 in upper-case hex, as Windows and IIS show it
  std::string Pin;         // "sha256//" and the Base64 SHA-256 of the public key
};

// Describes the first certificate of a PEM text.
base::Result<ServerCertificate> describeCertificate(std::string_view pem);

// The certificate that the server behind `url` presents, read over a connection
// of its own that verifies nothing and sends nothing after the TLS handshake:
// no HTTP request, so no credentials. `timeout` 0 selects 30 seconds.
base::Result<ServerCertificate> ReadServerCertificate(const base::Context& ctx,
                                                      std::string_view url,
                                                      std::chrono::nanoseconds timeout);

}  // namespace swis
