// The OpenSSL side of reading certificates: what a server certificate shows a
// user, and counting the certificates of a PEM text.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

#include "base/text.hpp"
#include "swis/trust.hpp"
#include "swis/x509.hpp"

namespace swis {
namespace {

// The free function is a template argument, not a stored pointer, so the deleter holds no state.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

std::string bioText(BIO* bio) {
  char* data = nullptr;
  // BIO_get_mem_data only points into the BIO's own buffer, which has no terminating NUL and goes
  // away with the BIO. The text is therefore copied by length.
  long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, size_t(n)) : std::string();
}

// RFC 2253 form; control and non-ASCII characters come escaped, so that a
// hostile name cannot disturb the terminal.
std::string nameText(const X509_NAME* name) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // Only a negative result is a failure with these flags.
  if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253) < 0) return "";
  return bioText(bio.get());
}

std::string timeText(const ASN1_TIME* t) {
  std::tm tm{};
  // ASN1_TIME_to_tm takes a null pointer to mean the current time, so without the null check a
  // missing date would show as now.
  if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return "?";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%SZ", &tm);
  return buf;
}

base::Result<std::string> digest(const X509* x, const EVP_MD* md, bool colons) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // The hash covers the whole DER certificate, unlike pinOf, which hashes the public key alone. n
  // comes back as 32 for SHA-256 and 20 for SHA-1.
  if (X509_digest(x, md, buf, &n) != 1) return base::fail("cannot compute the fingerprint");
  return base::hexUpper(buf, n, colons);
}

// "sha256//" and the Base64 SHA-256 of the DER form of the public key (its
// SubjectPublicKeyInfo), which is what libcurl compares a pin with.
base::Result<std::string> pinOf(X509* x) {
  // A null der makes i2d_X509_PUBKEY allocate the buffer. It is freed before ok is looked at, so a
  // failed hash does not leak it.
  unsigned char* der = nullptr;
  int len = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(x), &der);
  if (len <= 0) return base::fail("cannot read the certificate's public key");
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  int ok = EVP_Digest(der, size_t(len), md, &n, EVP_sha256(), nullptr);
  OPENSSL_free(der);
  if (ok != 1) return base::fail("cannot hash the certificate's public key");
  // Base64 turns each 3 bytes, rounded up, into 4 characters, and EVP_EncodeBlock adds a NUL. The
  // 32 bytes of a SHA-256 give 4 * 11 = 44 characters, and m leaves out the NUL.
  unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  int m = EVP_EncodeBlock(b64, md, int(n));
  return "sha256//" + std::string(reinterpret_cast<char*>(b64), size_t(m));
}

}  // namespace

base::Result<ServerCertificate> describeCertificate(std::string_view pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
  if (!bio) return base::fail("cannot read the certificate");
  X509Ptr x(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  // A failed parse leaves entries in the thread's OpenSSL error queue, where a later call's error
  // check could take them for its own.
  ERR_clear_error();
  if (!x) return base::fail("the server sent no readable certificate");
  ServerCertificate c;
  c.Subject = nameText(X509_get_subject_name(x.get()));
  c.Issuer = nameText(X509_get_issuer_name(x.get()));
  c.NotBefore = timeText(X509_get0_notBefore(x.get()));
  c.NotAfter = timeText(X509_get0_notAfter(x.get()));
  auto sha256 = digest(x.get(), EVP_sha256(), true);
  if (!sha256) return std::unexpected(sha256.error());
  auto sha1 = digest(x.get(), EVP_sha1(), false);
  if (!sha1) return std::unexpected(sha1.error());
  auto pin = pinOf(x.get());
  if (!pin) return std::unexpected(pin.error());
  c.SHA256 = std::move(*sha256);
  c.Thumbprint = std::move(*sha1);
  c.Pin = std::move(*pin);
  return c;
}

int countCertificates(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                BIO_free);
  if (!bio) return 0;
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr);
  ERR_clear_error();
  if (infos == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    // An entry may hold only a key or a CRL, and then its x509 is null.
    if (sk_X509_INFO_value(infos, i)->x509 != nullptr) ++n;
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  return n;
}

}  // namespace swis
