// The certificate a server presents, read and described for the user. Reading
// a certificate's fields is the platform's part (x509.hpp).
#include "swis/internal.hpp"
#include "swis/trust.hpp"

namespace swis {

base::Result<ServerCertificate> ReadServerCertificate(const base::Context& ctx,
                                                      std::string_view url,
                                                      std::chrono::nanoseconds timeout) {
  auto pem =
      peerCertificatePEM(ctx, std::string(url), timeout.count() == 0 ? kDefaultTimeout : timeout);
  if (!pem) return std::unexpected(pem.error());
  return describeCertificate(*pem);
}

}  // namespace swis
