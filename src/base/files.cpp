// The parts of the output files that need no platform call.
#include "base/files.hpp"

namespace base {

Status writeAllTo(OutputFile& out, const std::function<void(const Sink&)>& produce) {
  Status ok;
  produce([&](std::string_view piece) {
    if (ok) ok = out.write(piece);
  });
  if (!ok) return ok;
  return out.commit();
}

Status writeFileAtomicWith(const std::string& path,
                           const std::function<void(const Sink&)>& produce) {
  auto out = createOutput(path);
  if (!out) return std::unexpected(out.error());
  return writeAllTo(*out, produce);
}

Status writeFileAtomic(const std::string& path, std::string_view data) {
  return writeFileAtomicWith(path, [&](const Sink& sink) { sink(data); });
}

}  // namespace base
