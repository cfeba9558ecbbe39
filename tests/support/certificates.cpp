/*
 * Makes RSA keys and X.509 certificates with OpenSSL and writes them as PEM files. Both public
 * functions take the same path: a new key, a certificate with subject and validity, the issuer's
 * name, the extensions, then the signature, and the files last. The signature covers everything
 * set before it, so that order must hold. A server certificate reads its CA back from the files
 * makeCA wrote, so these must still exist. A failed check throws std::runtime_error.
 */
#include "support/certificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace support {
namespace {

// Turns an OpenSSL free function into a deleter type. The function is a template argument, so the
// deleter stores nothing, and the key or certificate is freed also when a later check throws.
template <class T, void (*F)(T*)>
struct Free {
  void operator()(T* p) const { F(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Free<X509, X509_free>>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("making a test certificate: ") + what);
}

KeyPtr newKey() {
  // RSA: Wine's chain check refuses some valid ECDSA signatures.
  KeyPtr k(EVP_RSA_gen(2048));
  check(k != nullptr, "key");
  return k;
}

KeyPtr readKey(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  check(f != nullptr, "open key");
  KeyPtr k(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  // Closed before the result is checked, so that a throw does not leave the file open.
  std::fclose(f);
  check(k != nullptr, "read key");
  return k;
}

CertPtr readCert(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  check(f != nullptr, "open certificate");
  CertPtr c(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  check(c != nullptr, "read certificate");
  return c;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Some values are worked out from this context: "hash" needs the subject's public key,
  // "keyid:always" the issuer's key identifier. Both must be set before the call.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  // Adds a copy at the end (-1), so the extension made here still has to be freed.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

void write(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr && PEM_write_X509(f, cert) == 1, "write certificate");
  std::fclose(f);
}

void write(const std::string& path, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "write key");
  std::fclose(f);
}

CertPtr newCert(EVP_PKEY* key, const std::string& cn, int fromDays, int toDays) {
  CertPtr c(X509_new());
  check(c != nullptr, "certificate");
  static long serial = 1000;
  // The field counts from zero: 2 means version 3, the first version that has extensions.
  X509_set_version(c.get(), 2);
  // The counter keeps serials apart for certificates made within the same second, the time for
  // those of separate runs.
  ASN1_INTEGER_set(X509_get_serialNumber(c.get()), ++serial + long(std::time(nullptr)));
  // An offset from now in seconds: -1 day gives -86400, so the certificate is already valid when
  // it is made.
  X509_gmtime_adj(X509_getm_notBefore(c.get()), long(fromDays) * 86400);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), long(toDays) * 86400);
  X509_set_pubkey(c.get(), key);
  X509_NAME* name = X509_get_subject_name(c.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  return c;
}

}  // namespace

CertFiles makeCA(const std::string& dir, const std::string& stem, const std::string& name) {
  KeyPtr key = newKey();
  CertPtr cert = newCert(key.get(), name, -1, 2);
  // Issuer and subject are the same name, which marks the certificate as self-signed.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Certificates signed by this CA copy this identifier into their authority key identifier;
  // without it that extension could not be made.
  addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  // X509_sign returns the size of the signature, and 0 on failure.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");
  CertFiles out{dir + "/" + stem + ".pem", dir + "/" + stem + ".key"};
  write(out.cert, cert.get());
  write(out.key, key.get());
  return out;
}

CertFiles makeServerCert(const std::string& dir, const std::string& stem, const CertOptions& o,
                         const CertFiles* ca) {
  KeyPtr key = newKey();
  CertPtr cert = newCert(key.get(), o.commonName, o.validFromDays, o.validToDays);
  CertPtr caCert = ca != nullptr ? readCert(ca->cert) : nullptr;
  KeyPtr caKey = ca != nullptr ? readKey(ca->key) : nullptr;
  // Without a CA the certificate is its own issuer, and below its own key signs it.
  X509* issuer = caCert ? caCert.get() : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer));
  addExtension(cert.get(), issuer, NID_basic_constraints, "CA:FALSE");
  addExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
  if (caCert) addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
  if (!o.subjectAltName.empty())
    addExtension(cert.get(), issuer, NID_subject_alt_name, o.subjectAltName);
  check(X509_sign(cert.get(), caKey ? caKey.get() : key.get(), EVP_sha256()) > 0, "sign");
  // Done after signing, so that everything but the signature is still well formed. With a 2048-bit
  // key the signature has 256 bytes and the one at index 128 changes.
  if (o.badSignature) {
    const ASN1_BIT_STRING* sig = nullptr;
    X509_get0_signature(&sig, nullptr, cert.get());
    check(sig != nullptr && sig->length > 0, "signature");
    // The signature's bytes belong to the certificate; flip one of the middle.
    const_cast<ASN1_BIT_STRING*>(sig)->data[sig->length / 2] ^= 0x01;
  }
  CertFiles out{dir + "/" + stem + ".pem", dir + "/" + stem + ".key"};
  write(out.cert, cert.get());
  write(out.key, key.get());
  return out;
}

}  // namespace support
