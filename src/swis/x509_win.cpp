// The Windows side of reading certificates, with the CryptoAPI: what a server
// certificate shows a user, in the forms the OpenSSL side gives (names in RFC
// 2253 form as OpenSSL writes it, UTC times, upper-case fingerprints, the pin as
// libcurl compares it), and counting the certificates of a PEM text.
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "swis/trust.hpp"
#include "swis/x509.hpp"

namespace swis {
namespace {

struct CertFree {
  void operator()(const CERT_CONTEXT* c) const { CertFreeCertificateContext(c); }
};
using CertPtr = std::unique_ptr<const CERT_CONTEXT, CertFree>;

struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};

// One PEM block: its label and the bytes its Base64 body decodes to.
struct PemBlock {
  std::string label;
  std::vector<BYTE> der;
  bool readable = false;
};

// The PEM blocks of `pem` in order: "-----BEGIN <label>-----" ... "-----END <label>-----".
std::vector<PemBlock> pemBlocks(std::string_view pem) {
  constexpr std::string_view begin = "-----BEGIN ", dashes = "-----";
  std::vector<PemBlock> out;
  size_t at = 0;
  while ((at = pem.find(begin, at)) != std::string_view::npos) {
    size_t labelStart = at + begin.size();
    size_t labelEnd = pem.find(dashes, labelStart);
    if (labelEnd == std::string_view::npos) break;
    PemBlock b;
    b.label = std::string(pem.substr(labelStart, labelEnd - labelStart));
    size_t bodyStart = labelEnd + dashes.size();
    std::string end = "-----END " + b.label + "-----";
    size_t bodyEnd = pem.find(end, bodyStart);
    if (bodyEnd == std::string_view::npos) {
      out.push_back(std::move(b));  // unterminated: unreadable
      break;
    }
    std::string_view body = pem.substr(bodyStart, bodyEnd - bodyStart);
    DWORD n = 0;
    if (CryptStringToBinaryA(body.data(), DWORD(body.size()), CRYPT_STRING_BASE64, nullptr, &n,
                             nullptr, nullptr) &&
        n > 0) {
      b.der.resize(n);
      b.readable = CryptStringToBinaryA(body.data(), DWORD(body.size()), CRYPT_STRING_BASE64,
                                        b.der.data(), &n, nullptr, nullptr) != 0;
      b.der.resize(n);
    }
    out.push_back(std::move(b));
    at = bodyEnd + end.size();
  }
  return out;
}

bool isCertificateLabel(const std::string& label) {
  return label == "CERTIFICATE" || label == "X509 CERTIFICATE" || label == "TRUSTED CERTIFICATE";
}

CertPtr certificateOf(const PemBlock& b) {
  if (!b.readable || b.der.empty()) return nullptr;
  return CertPtr(
      CertCreateCertificateContext(X509_ASN_ENCODING, b.der.data(), DWORD(b.der.size())));
}

std::string utf8(const wchar_t* w, size_t n) {
  if (n == 0) return {};
  int m = WideCharToMultiByte(CP_UTF8, 0, w, int(n), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(m > 0 ? m : 0), '\0');
  if (m > 0) WideCharToMultiByte(CP_UTF8, 0, w, int(n), out.data(), m, nullptr, nullptr);
  return out;
}

// OpenSSL's short names of the attribute types found in certificate names.
const char* shortName(std::string_view oid) {
  static constexpr std::pair<std::string_view, const char*> names[] = {
      {"2.5.4.3", "CN"},
      {"2.5.4.4", "SN"},
      {"2.5.4.5", "serialNumber"},
      {"2.5.4.6", "C"},
      {"2.5.4.7", "L"},
      {"2.5.4.8", "ST"},
      {"2.5.4.9", "street"},
      {"2.5.4.10", "O"},
      {"2.5.4.11", "OU"},
      {"2.5.4.12", "title"},
      {"2.5.4.15", "businessCategory"},
      {"2.5.4.17", "postalCode"},
      {"2.5.4.42", "GN"},
      {"2.5.4.43", "initials"},
      {"2.5.4.44", "generationQualifier"},
      {"2.5.4.46", "dnQualifier"},
      {"2.5.4.65", "pseudonym"},
      {"0.9.2342.19200300.100.1.1", "UID"},
      {"0.9.2342.19200300.100.1.25", "DC"},
      {"1.2.840.113549.1.9.1", "emailAddress"},
      {"1.3.6.1.4.1.311.60.2.1.1", "jurisdictionL"},
      {"1.3.6.1.4.1.311.60.2.1.2", "jurisdictionST"},
      {"1.3.6.1.4.1.311.60.2.1.3", "jurisdictionC"},
  };
  for (const auto& [o, name] : names) {
    if (o == oid) return name;
  }
  return nullptr;
}

// A value escaped as OpenSSL escapes it for RFC 2253: the characters
// , + " \ < > ; after a backslash, so too a leading # or space and a trailing
// space; control characters and every byte of a non-ASCII character as \XX.
std::string escapeValue(const std::string& v) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    auto c = static_cast<unsigned char>(v[i]);
    if (c >= 0x80 || c < 0x20 || c == 0x7f) {
      out += '\\';
      out += digits[c >> 4];
      out += digits[c & 15];
    } else if (std::string_view(",+\"\\<>;").find(char(c)) != std::string_view::npos ||
               (i == 0 && (c == '#' || c == ' ')) || (i + 1 == v.size() && c == ' ')) {
      out += '\\';
      out += char(c);
    } else {
      out += char(c);
    }
  }
  return out;
}

// A name in RFC 2253 form: the last relative name first, joined by commas, the
// values of one relative name joined by plus signs.
std::string nameText(const CERT_NAME_BLOB& blob) {
  CERT_NAME_INFO* info = nullptr;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_UNICODE_NAME, blob.pbData, blob.cbData,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &info, &size))
    return "";
  std::unique_ptr<void, LocalFreer> owned(info);
  std::string out;
  for (DWORD r = info->cRDN; r-- > 0;) {
    if (!out.empty()) out += ',';
    const CERT_RDN& rdn = info->rgRDN[r];
    for (DWORD a = 0; a < rdn.cRDNAttr; ++a) {
      const CERT_RDN_ATTR& attr = rdn.rgRDNAttr[a];
      if (a > 0) out += '+';
      const char* sn = shortName(attr.pszObjId);
      out += sn != nullptr ? sn : attr.pszObjId;
      out += '=';
      if (attr.dwValueType == CERT_RDN_ENCODED_BLOB || attr.dwValueType == CERT_RDN_OCTET_STRING ||
          sn == nullptr) {
        out += '#' + base::hexUpper(attr.Value.pbData, attr.Value.cbData, false);
      } else {
        const auto* w = reinterpret_cast<const wchar_t*>(attr.Value.pbData);
        size_t n = attr.Value.cbData / sizeof(wchar_t);
        while (n > 0 && w[n - 1] == L'\0') --n;  // the terminator, counted by some systems
        out += escapeValue(utf8(w, n));
      }
    }
  }
  return out;
}

std::string timeText(const FILETIME& t) {
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&t, &st)) return "?";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond);
  return buf;
}

base::Result<std::vector<BYTE>> hash(const wchar_t* algorithm, const BYTE* data, DWORD n) {
  std::vector<BYTE> out(64);
  DWORD len = DWORD(out.size());
  if (!CryptHashCertificate2(algorithm, 0, nullptr, data, n, out.data(), &len))
    return base::fail("cannot compute the fingerprint");
  out.resize(len);
  return out;
}

// "sha256//" and the Base64 SHA-256 of the DER form of the public key (its
// SubjectPublicKeyInfo), which is what libcurl compares a pin with.
base::Result<std::string> pinOf(const CERT_CONTEXT* c) {
  BYTE* der = nullptr;
  DWORD len = 0;
  if (!CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                           &c->pCertInfo->SubjectPublicKeyInfo, CRYPT_ENCODE_ALLOC_FLAG, nullptr,
                           &der, &len))
    return base::fail("cannot read the certificate's public key");
  std::unique_ptr<void, LocalFreer> owned(der);
  auto md = hash(L"SHA256", der, len);
  if (!md) return base::fail("cannot hash the certificate's public key");
  DWORD n = 0;
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  if (!CryptBinaryToStringA(md->data(), DWORD(md->size()), flags, nullptr, &n))
    return base::fail("cannot hash the certificate's public key");
  std::string b64(n, '\0');
  if (!CryptBinaryToStringA(md->data(), DWORD(md->size()), flags, b64.data(), &n))
    return base::fail("cannot hash the certificate's public key");
  b64.resize(n);
  while (!b64.empty() && (b64.back() == '\0' || b64.back() == '\r' || b64.back() == '\n'))
    b64.pop_back();
  return "sha256//" + b64;
}

}  // namespace

int countCertificates(const std::string& pem) {
  int n = 0;
  for (const auto& b : pemBlocks(pem)) {
    if (!b.readable) return 0;
    if (!isCertificateLabel(b.label)) continue;
    if (!certificateOf(b)) return 0;
    ++n;
  }
  return n;
}

base::Result<ServerCertificate> describeCertificate(std::string_view pem) {
  CertPtr cert;
  for (const auto& b : pemBlocks(pem)) {
    if (isCertificateLabel(b.label)) {
      cert = certificateOf(b);
      break;
    }
  }
  if (!cert) return base::fail("the server sent no readable certificate");
  const CERT_INFO* info = cert->pCertInfo;
  ServerCertificate c;
  c.Subject = nameText(info->Subject);
  c.Issuer = nameText(info->Issuer);
  c.NotBefore = timeText(info->NotBefore);
  c.NotAfter = timeText(info->NotAfter);
  auto sha256 = hash(L"SHA256", cert->pbCertEncoded, cert->cbCertEncoded);
  if (!sha256) return std::unexpected(sha256.error());
  auto sha1 = hash(L"SHA1", cert->pbCertEncoded, cert->cbCertEncoded);
  if (!sha1) return std::unexpected(sha1.error());
  auto pin = pinOf(cert.get());
  if (!pin) return std::unexpected(pin.error());
  c.SHA256 = base::hexUpper(sha256->data(), sha256->size(), true);
  c.Thumbprint = base::hexUpper(sha1->data(), sha1->size(), false);
  c.Pin = std::move(*pin);
  return c;
}

}  // namespace swis
