// libcurl over OpenSSL reads the system's CA bundle itself.
#include "swis/x509.hpp"

namespace swis {

base::Result<std::string> systemRootsPEM() {
  return std::string();
}

}  // namespace swis
