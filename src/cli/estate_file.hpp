// The estate file of an extraction, written in two parts: its leading members
// (nodes, interfaces, volumes, groups, pollers) on the extraction's writing
// thread while the rest is read, the remainder once the extraction is over.
// The first write error is kept and reported after the extraction's own
// outcome. A special target (a FIFO, a device) gets nothing before the
// extraction has succeeded: what is written there cannot be taken back.
#pragma once

#include "base/files.hpp"
#include "base/first_error.hpp"
#include "estate/document.hpp"
#include "estate/document_write.hpp"
#include "extract/extract.hpp"

namespace cli {

class EstateFile {
 public:
  // Writes to `out`, which must outlive this.
  explicit EstateFile(base::OutputFile& out);
  EstateFile(const EstateFile&) = delete;
  EstateFile& operator=(const EstateFile&) = delete;

  // The work for the leading members: writes them and sends them to the disk,
  // on the thread it runs on, and lets their records go there. Empty for a
  // target that is not staged in a temporary file.
  extract::LeadingWork leadingWork();

  // Once the extraction has succeeded: the rest of the document after what
  // the leading work wrote (or the whole document), or the first error of
  // writing either part. Nothing is put in place yet.
  base::Status writeRest(const estate::Estate& rest);

 private:
  base::OutputFile& out_;
  base::FirstError written_;
  estate::DocumentWriter writer_;
  bool leadingOutOfMemory_ = false;
};

}  // namespace cli
