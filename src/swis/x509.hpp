// Reading certificates in PEM form. One implementation per platform:
// x509_posix.cpp (OpenSSL) and x509_win.cpp (Windows CryptoAPI). The
// description of a certificate, describeCertificate, is declared in trust.hpp.
#pragma once

#include <string>

namespace swis {

// The number of certificates among the PEM blocks of `pem`; other blocks (keys,
// parameters) do not count. A block that cannot be read makes the whole text
// count as none.
int countCertificates(const std::string& pem);

}  // namespace swis
