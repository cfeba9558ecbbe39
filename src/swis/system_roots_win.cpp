// The Windows root stores as PEM text: the certificates of the "ROOT" and
// "AuthRoot" stores of the current user and of the machine, each once, less
// those the "Disallowed" stores hold.
#include <windows.h>

#include <wincrypt.h>

#include <set>
#include <string>
#include <string_view>

#include "swis/x509.hpp"

namespace swis {
namespace {

struct Store {
  DWORD location;
  const wchar_t* name;
};

using Certificates = std::set<std::string>;  // DER encodings

// Adds the certificates of one system store; a store that does not exist or
// cannot be opened adds none.
void collect(const Store& s, Certificates& out) {
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                    s.location | CERT_STORE_READONLY_FLAG | CERT_STORE_OPEN_EXISTING_FLAG, s.name);
  if (store == nullptr) return;
  const CERT_CONTEXT* c = nullptr;
  while ((c = CertEnumCertificatesInStore(store, c)) != nullptr) {
    if (c->dwCertEncodingType != X509_ASN_ENCODING) continue;
    out.emplace(reinterpret_cast<const char*>(c->pbCertEncoded), c->cbCertEncoded);
  }
  CertCloseStore(store, 0);
}

// PEM form of one DER certificate, lines of 64 Base64 digits.
bool appendPEM(std::string& out, const std::string& der) {
  DWORD n = 0;
  const auto* bytes = reinterpret_cast<const BYTE*>(der.data());
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  if (!CryptBinaryToStringA(bytes, DWORD(der.size()), flags, nullptr, &n)) return false;
  std::string b64(n, '\0');
  if (!CryptBinaryToStringA(bytes, DWORD(der.size()), flags, b64.data(), &n)) return false;
  b64.resize(n);
  while (!b64.empty() && b64.back() == '\0') b64.pop_back();
  out.append("-----BEGIN CERTIFICATE-----\n");
  for (size_t i = 0; i < b64.size(); i += 64) out.append(b64, i, 64).push_back('\n');
  out.append("-----END CERTIFICATE-----\n");
  return true;
}

}  // namespace

base::Result<std::string> systemRootsPEM() {
  Certificates trusted, refused;
  for (const Store& s : {Store{CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT"},
                         Store{CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT"},
                         Store{CERT_SYSTEM_STORE_LOCAL_MACHINE_ENTERPRISE, L"ROOT"},
                         Store{CERT_SYSTEM_STORE_LOCAL_MACHINE_GROUP_POLICY, L"ROOT"},
                         Store{CERT_SYSTEM_STORE_CURRENT_USER, L"AuthRoot"},
                         Store{CERT_SYSTEM_STORE_LOCAL_MACHINE, L"AuthRoot"}})
    collect(s, trusted);
  for (const Store& s : {Store{CERT_SYSTEM_STORE_CURRENT_USER, L"Disallowed"},
                         Store{CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Disallowed"}})
    collect(s, refused);
  std::string pem;
  for (const auto& der : trusted) {
    if (refused.count(der) != 0) continue;
    if (!appendPEM(pem, der))
      return base::fail("read the Windows root certificate store: encoding failed");
  }
  if (pem.empty()) {
    return base::fail(
        "the Windows root certificate store holds no certificate to trust: use --ca-file or --pin");
  }
  return pem;
}

}  // namespace swis
