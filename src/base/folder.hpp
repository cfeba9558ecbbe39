// Folders: the names in a folder, what a path names, and the parts for an
// output of several files that is replaced as a set: a temporary folder made
// inside the output's folder, renames on one disk, the folder's names sent to
// the disk, and a claim that tells a folder of a running process from one that
// a killed process left. Files are removed with removeFile (files.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace base {

// The names of the entries in folder `path` (not "." or ".."), in no
// particular order. Errors carry the platform's wording, naming the folder.
Result<std::vector<std::string>> listFolder(const std::string& path);

// What a path names, a link not followed: nothing, a folder, or anything else
// (a file, a link, a device; on Windows a junction is a link).
enum class EntryKind { Missing, Folder, Other };
Result<EntryKind> entryKind(const std::string& path);

// Renames `from` to `to` on the same disk, replacing a file at `to`; a link is
// renamed, not followed. On Windows written through to the disk before it
// returns. Errors name both paths.
Status renameEntry(const std::string& from, const std::string& to);

// Removes the folder `path`, which must be empty.
Status removeFolder(const std::string& path);

// Sends the names in folder `path` (renames, removals) to the disk. Nothing to
// do on Windows, where renameEntry writes through.
Status syncFolder(const std::string& path);

// Creates a new folder in `dir` with a temporary name (temporary_name.hpp),
// mode 0700, and returns its path: `dir`, the system's separator, the name.
Result<std::string> makeTemporaryFolder(const std::string& dir);

// A process's claim on a folder: held while the object lives, and let go when
// the process ends, however it ends (killed too). Two claims on one folder are
// never held at once, also within one process.
class FolderClaim {
 public:
  FolderClaim() = default;
  FolderClaim(FolderClaim&& other) noexcept
      : handle_(std::exchange(other.handle_, -1)), busy_(std::exchange(other.busy_, false)) {}
  FolderClaim& operator=(FolderClaim&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = std::exchange(other.handle_, -1);
      busy_ = std::exchange(other.busy_, false);
    }
    return *this;
  }
  ~FolderClaim() { release(); }
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

  bool held() const { return handle_ != -1; }
  // Not held because another claim holds the folder.
  bool busy() const { return busy_; }
  // Lets the claim go (on Windows before the folder can be removed).
  void release();

 private:
  friend FolderClaim claimFolder(const std::string& path);
  intptr_t handle_ = -1;  // a descriptor, or a Windows handle
  bool busy_ = false;
};

// Claims the folder `path` (a link to a folder claims the folder). Not held
// and busy() when another claim holds it; not held and not busy when the
// system cannot say (a file system without these locks, a folder that cannot
// be opened). On POSIX an advisory lock on the folder; on Windows a hidden file
// ".tw-claim" in it, open without sharing and removed when closed.
FolderClaim claimFolder(const std::string& path);

}  // namespace base
