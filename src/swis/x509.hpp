// Reading certificates in PEM form. One implementation per platform:
// x509_posix.cpp (OpenSSL) and x509_win.cpp (Windows CryptoAPI). The
// description of a certificate, describeCertificate, is declared in trust.hpp.
#pragma once

#include <string>

#include "base/error.hpp"

namespace swis {

// The number of certificates among the PEM blocks of `pem`; other blocks (keys,
// parameters) do not count. A block that cannot be read makes the whole text
// count as none.
int countCertificates(const std::string& pem);

// The root certificates the system trusts, in PEM form, when the TLS library
// must be handed them to check a server against them; empty when it reads the
// system's store itself. (Windows: its own TLS layer is not relied on to check
// the chain, so the root stores are read and given to the same check that a
// CA file goes through. Elsewhere: empty.) The error says why the store could
// not be read, or that it holds nothing to trust.
base::Result<std::string> systemRootsPEM();

}  // namespace swis
