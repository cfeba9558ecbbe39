// IPAM subnets.
#include "estate/extract_steps.hpp"

namespace estate {

// Reads the subnets and stores them only on success; Address is requested because the normaliser
// joins it with CIDR.
base::Status readSubnets(Run& r) {
  auto subnets = r.read<Subnet>("IPAM.Subnet", "SubnetId",
                                "SubnetId, Address, CIDR, FriendlyName, VLAN, Location");
  if (!subnets) return std::unexpected(subnets.error());
  r.e.Subnets = std::move(*subnets);
  return {};
}

}  // namespace estate
