// The trust settings of a run: a CA file read and checked once, and pins
// checked for the one form libcurl compares.
#include "swis/trust.hpp"

#include <memory>

#include "base/files.hpp"
#include "swis/internal.hpp"
#include "swis/x509.hpp"

namespace swis {
namespace {

bool isBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// The value of one Base64 digit.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;
}

// "sha256//" and the padded Base64 form of 32 bytes, exactly as libcurl writes
// the key's digest before comparing texts: 43 digits, the last with its two low
// bits clear, and one "=".
bool isPin(std::string_view pin) {
  constexpr std::string_view prefix = "sha256//";
  if (!pin.starts_with(prefix)) return false;
  std::string_view b64 = pin.substr(prefix.size());
  if (b64.size() != 44 || b64[43] != '=') return false;
  for (size_t i = 0; i < 43; ++i) {
    if (!isBase64Char(b64[i])) return false;
  }
  return (base64Value(b64[42]) & 3) == 0;
}

}  // namespace

std::string certificateBlocks(std::string_view pem) {
  constexpr std::string_view begin = "-----BEGIN ", dashes = "-----";
  std::string out;
  size_t at = 0;
  while ((at = pem.find(begin, at)) != std::string_view::npos) {
    size_t labelStart = at + begin.size();
    size_t labelEnd = pem.find(dashes, labelStart);
    if (labelEnd == std::string_view::npos) break;
    std::string_view label = pem.substr(labelStart, labelEnd - labelStart);
    std::string end = "-----END " + std::string(label) + "-----";
    size_t endAt = pem.find(end, labelEnd + dashes.size());
    if (endAt == std::string_view::npos) break;
    size_t next = endAt + end.size();
    if (label == "CERTIFICATE" || label == "X509 CERTIFICATE" || label == "TRUSTED CERTIFICATE")
      out.append(pem.substr(at, next - at)).push_back('\n');
    at = next;
  }
  return out;
}

base::Result<Trust> loadTrust(const Config& cfg) {
  Trust t;
  if (!cfg.CAFile.empty()) {
    auto text = base::readRegularFile(cfg.CAFile, kCAFileLimit);
    if (!text) {
      return std::unexpected(base::wrap("read CA file", text.error(), base::Error::kTrustSetting));
    }
    if (countCertificates(*text) == 0) {
      return std::unexpected(
          base::Error::trustSetting("read CA file: " + cfg.CAFile + " holds no PEM certificate"));
    }
    // Only the certificates go to the TLS library, which takes at most
    // kTrustedPEMLimit bytes: a bundle's comments and text dumps stay behind.
    t.caPEM = certificateBlocks(*text);
    if (t.caPEM.size() > kTrustedPEMLimit) {
      return std::unexpected(base::Error::trustSetting(
          "read CA file: the certificates of " + cfg.CAFile + " take more than " +
          std::to_string(kTrustedPEMLimit) + " bytes"));
    }
  }
  if (cfg.CAFile.empty() && cfg.Pins.empty() && !cfg.Insecure) {
    // Where the TLS library is handed the system's roots, they take the CA
    // file's way through the same check.
    auto roots = systemRootsPEM();
    if (!roots) return std::unexpected(base::Error::trustSetting(roots.error().text));
    if (roots->size() > kTrustedPEMLimit) {
      return std::unexpected(base::Error::trustSetting(
          "the system's root certificates take more than " + std::to_string(kTrustedPEMLimit) +
          " bytes: use --ca-file or --pin"));
    }
    t.caPEM = std::move(*roots);
  }
  if (!cfg.Pins.empty()) {
    std::string_view rest = cfg.Pins;
    for (;;) {
      size_t semi = rest.find(';');
      std::string_view pin = rest.substr(0, semi);
      if (!isPin(pin)) {
        return std::unexpected(base::Error::trustSetting(
            "invalid pin \"" + std::string(pin) +
            "\": use sha256// and the Base64 SHA-256 of the server's public key"));
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
    t.pins = cfg.Pins;
  }
  return t;
}

}  // namespace swis
