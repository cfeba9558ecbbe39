// Volumes of all nodes.
#include "extract/extract_steps.hpp"

namespace extract {

base::Status readVolumes(Run& r) {
  auto volumes = r.read<estate::Volume>(bindings::kVolumes);
  if (!volumes) return std::unexpected(volumes.error());
  r.e.Volumes = std::move(*volumes);
  return {};
}

}  // namespace extract
