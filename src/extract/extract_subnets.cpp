// IPAM subnets.
#include "extract/extract_steps.hpp"

namespace extract {

base::Status readSubnets(Run& r) {
  auto subnets = r.read<estate::Subnet>(bindings::kSubnets);
  // The error goes up without a prefix, and r.e.Subnets stays as it was.
  if (!subnets) return std::unexpected(subnets.error());
  r.e.Subnets = std::move(*subnets);
  return {};
}

}  // namespace extract
