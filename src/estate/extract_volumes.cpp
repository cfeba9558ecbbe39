// Volumes of all nodes.
#include "estate/extract_steps.hpp"

namespace estate {

base::Status readVolumes(Run& r) {
  auto volumes = r.read<Volume>("Orion.Volumes", "VolumeID",
                                "VolumeID, NodeID, Caption, Index, Type, Size, VolumeSpaceUsed");
  if (!volumes) return std::unexpected(volumes.error());
  // Reached only after a successful read: on an error the function has already returned, leaving
  // the estate's Volumes untouched.
  r.e.Volumes = std::move(*volumes);
  return {};
}

}  // namespace estate
