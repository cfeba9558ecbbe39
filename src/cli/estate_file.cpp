/*
 * Writes the estate document in two parts through one DocumentWriter, whose output goes piece by
 * piece to the output file. Both parts share the first write error, after which no further piece
 * is passed on. writeRest must run after the leading work has ended, as it reads the state that
 * work leaves.
 */
#include "cli/estate_file.hpp"

#include <new>

#include "cli/memory.hpp"

namespace cli {

EstateFile::EstateFile(base::OutputFile& out)
    : out_(out), writer_([this](std::string_view piece) {
        if (!written_.failed()) written_.keep(out_.write(piece));
      }) {}

extract::LeadingWork EstateFile::leadingWork() {
  if (!out_.staged()) return {};
  return [this](estate::Estate lead) {
    try {
      writer_.leading(lead);
      if (!written_.failed()) written_.keep(out_.sync());
      // The records written are let go here, on this thread, as well.
    } catch (const std::bad_alloc&) {
      // Only a flag is set here, which needs no memory; writeRest builds the message.
      leadingOutOfMemory_ = true;
    }
  };
}

base::Status EstateFile::writeRest(const estate::Estate& rest) {
  if (leadingOutOfMemory_) return std::unexpected(outOfMemory("writing the estate file"));
  return guardMemory("writing the estate file", [&]() -> base::Status {
    if (!written_.failed()) writer_.rest(rest);
    return written_.status();
  });
}

}  // namespace cli
