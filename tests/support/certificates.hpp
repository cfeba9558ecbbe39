// Certificates made at test time with OpenSSL: a test CA, and server
// certificates it signs or that sign themselves, valid or broken in the ways a
// client must refuse (expired, for another host, with a bad signature).
#pragma once

#include <string>

namespace support {

// A key and its certificate, as PEM files in a folder the caller owns.
struct CertFiles {
  std::string cert;  // PEM certificate
  std::string key;   // PEM private key
};

struct CertOptions {
  std::string commonName = "localhost";
  std::string subjectAltName;  // openssl form ("DNS:localhost,IP:127.0.0.1"); empty: none
  int validFromDays = -1;      // relative to now
  int validToDays = 2;
  bool badSignature = false;  // one bit of the signature flipped
};

// A self-signed CA certificate ("CN=<name>") in `dir`, as `<stem>.pem` and
// `<stem>.key`.
CertFiles makeCA(const std::string& dir, const std::string& stem, const std::string& name);

// A server certificate in `dir` (`<stem>.pem`, `<stem>.key`), signed by `ca`,
// or by itself when `ca` is null.
CertFiles makeServerCert(const std::string& dir, const std::string& stem, const CertOptions& o,
                         const CertFiles* ca);

}  // namespace support
