// Puts a CA certificate into the machine's root store, or takes it out again,
// for the tests of the default trust under Wine:
//
//   trust_root.exe add|remove CERT.pem
//
// Exit status 0 on success; 1 with a line on standard error otherwise.
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Decodes a PEM certificate to DER, then adds it to the local machine's ROOT store or deletes it
// from there. Decoding comes before the store is opened, so text that does not decode leaves the
// store untouched. Failures go through fail, which reads GetLastError and therefore has to run
// before another Windows call can change it.
int fail(const char* what) {
  std::fprintf(stderr, "trust_root: %s (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: trust_root add|remove CERT.pem\n", stderr);
    return 2;
  }
  const std::wstring action = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string pem = text.str();
  DWORD n = 0;
  // With no buffer this call only reports the size needed; the second one fills der and sets n to
  // the length used below.
  if (!CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &n,
                            nullptr, nullptr))
    return fail("not a PEM certificate");
  std::vector<BYTE> der(n);
  if (!CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                            &n, nullptr, nullptr))
    return fail("not a PEM certificate");
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  if (store == nullptr) return fail("cannot open the machine's root store");
  int status = 0;
  if (action == L"add") {
    // Replacing an existing entry lets the same certificate be added twice without an error.
    if (!CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), n,
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
      status = fail("cannot add the certificate");
  } else {
    const CERT_CONTEXT* c = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), n);
    // A certificate that is not in the store gives null, which counts as already removed.
    const CERT_CONTEXT* found = c == nullptr
                                    ? nullptr
                                    : CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                                 CERT_FIND_EXISTING, c, nullptr);
    if (c != nullptr) CertFreeCertificateContext(c);
    // The delete call frees found even when it fails, so it must not be freed again.
    if (found != nullptr && !CertDeleteCertificateFromStore(found))
      status = fail("cannot remove the certificate");
  }
  CertCloseStore(store, 0);
  return status;
}
