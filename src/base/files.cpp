// The parts of the output files that need no platform call.
#include "base/files.hpp"

#include <cstring>
#include <utility>

#include "base/files_errors.hpp"
#include "base/first_error.hpp"
#include "base/temporary_name.hpp"

namespace base {

// Builds the error texts that both platform sides use, hands output files from one owner to the
// next, and drives a whole write. writeFileAtomic passes its data as a single piece to
// writeFileAtomicWith, which opens the target with createOutput and leaves the rest to writeAllTo.
// Every early return skips commit(), so the OutputFile's destructor discards what was staged.
Error sysError(std::string_view op, std::string_view path, int err) {
  std::string reason = std::strerror(err);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
    reason[0] = char(reason[0] - 'A' + 'a');
  std::string text;
  text.append(op).append(" ").append(path).append(": ").append(reason);
  return Error::failed(std::move(text));
}

bool isTemporaryName(std::string_view name) {
  // Prefix 4, random part 6 and suffix 4 make 14: ".tw-a1b2c3.tmp" passes, ".tw-A1b2c3.tmp" does
  // not.
  if (name.size() != 14 || !name.starts_with(".tw-") || !name.ends_with(".tmp")) return false;
  for (char c : name.substr(4, 6))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

Error createError(std::string_view path, int err) {
  return sysError("open", path, err);
}

Error notRegular(std::string_view path) {
  return Error::failed(std::string(path) + " is not a regular file");
}

Error tooLarge(std::string_view path, size_t limit) {
  constexpr size_t MiB = size_t(1) << 20;
  // 2097152 gives "2 MiB"; 1500 is no whole number of MiB and gives "1500 bytes".
  std::string size =
      limit % MiB == 0 ? std::to_string(limit / MiB) + " MiB" : std::to_string(limit) + " bytes";
  return Error::failed(std::string(path) + " is larger than " + size);
}

// The source's temp_ and descriptors are reset, so that its destructor neither unlinks the
// temporary file nor closes descriptors now owned here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      temp_(std::exchange(other.temp_, std::string())),
      fd_(std::exchange(other.fd_, -1)),
      dirfd_(std::exchange(other.dirfd_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    // Must come first: discard() needs the old descriptors and temporary name, which the next
    // lines overwrite.
    discard();
    path_ = std::move(other.path_);
    name_ = std::move(other.name_);
    temp_ = std::exchange(other.temp_, std::string());
    fd_ = std::exchange(other.fd_, -1);
    dirfd_ = std::exchange(other.dirfd_, -1);
  }
  return *this;
}

OutputFile::~OutputFile() {
  discard();
}

Status writeAllTo(OutputFile& out, const std::function<void(const Sink&)>& produce) {
  FirstError writeError;  // later pieces are not written once one fails
  // `produce` is not told of a failure and runs to its end.
  produce([&](std::string_view piece) {
    if (!writeError.failed()) writeError.keep(out.write(piece));
  });
  if (writeError.failed()) return writeError.take();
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
