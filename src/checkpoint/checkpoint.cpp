#include "checkpoint/checkpoint.hpp"

#include <algorithm>

#include "base/digest.hpp"
#include "base/files.hpp"
#include "base/limits.hpp"

namespace checkpoint {
namespace {

base::Error refused(const std::string& path, const std::string& why, const std::string& todo) {
  return base::Error::failed("checkpoint " + path + " " + why + ": " + todo);
}

std::string endpoint(const std::string& host, int64_t port) {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return h + ":" + std::to_string(port);
}

}  // namespace

std::string checkpointPath(const std::string& out) {
  // 255 bytes: the longest file name of the usual POSIX file systems, and no
  // more than 255 UTF-16 units on Windows.
  constexpr size_t kNameMax = 255;
  constexpr std::string_view kSuffix = ".checkpoint";
  const size_t slash = out.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(out).substr(start);
  if (name.size() + kSuffix.size() <= kNameMax) return out + std::string(kSuffix);
  // The output's name cut, a dot and 16 hex digits of its digest.
  size_t keep = kNameMax - kSuffix.size() - 17;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::string path = out.substr(0, start);
  path.append(name.substr(0, keep)).push_back('.');
  base::appendHex64(path, base::digest64(name, ""));
  return path.append(kSuffix);
}

bool temporaryName(std::string_view name) {
  if (name.size() != 14 || !name.starts_with(".tw-") || !name.ends_with(".tmp")) return false;
  return std::all_of(name.begin() + 4, name.begin() + 10,
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void Checkpoint::skipTemporaries() {
  CheckpointRecord r;
  while (reader_.peek(r) && r.kind == CheckpointKind::Temporary) {
    if (temporaryName(r.second) && r.second != temporary_ &&
        std::find(temporaries_.begin(), temporaries_.end(), r.second) == temporaries_.end())
      temporaries_.emplace_back(r.second);
    reader_.take(r);
  }
}

bool Checkpoint::nextRecord(CheckpointKind& kind, std::string& first, std::string& second) {
  skipTemporaries();
  return reader_.next(kind, first, second);
}

bool Checkpoint::holds(std::string_view statement) {
  if (phase_ != Phase::Replaying) return false;
  skipTemporaries();
  CheckpointRecord r;
  return reader_.peek(r) && r.kind == CheckpointKind::Page && r.first == statement;
}

void Checkpoint::removeLeftTemporaries() const {
  // The checkpoint lies in the output's folder, beside those files.
  for (const auto& name : temporaries_) base::removeOwnFile(file_.path(), name);
}

base::Error Checkpoint::changed(std::string_view entity) const {
  return base::Error::failed(std::string(entity) + " changed since the checkpoint of " +
                             startedAt_ + " (" + file_.path() + "): run without --resume");
}

base::Error Checkpoint::fromRecord(base::Error e) const {
  std::string why = "cannot be resumed (" + e.text + ")";
  base::Error refusal = refused(file_.path(), why, "remove it to start again");
  refusal.cause = std::make_shared<const base::Error>(std::move(e));
  return refusal;
}

base::Result<std::unique_ptr<Checkpoint>> Checkpoint::open(const std::string& path,
                                                           const RunIdentity& id, base::Time now) {
  std::string unfit;
  auto f = base::openJournal(path, unfit);
  if (!f) return std::unexpected(base::wrap("open checkpoint", f.error()));
  if (!unfit.empty()) {
    return std::unexpected(refused(path, unfit, "remove it, or choose another --out"));
  }
  auto size = f->size();
  if (!size) return std::unexpected(base::wrap("open checkpoint", size.error()));
  std::unique_ptr<Checkpoint> cp(new Checkpoint(std::move(*f), id, *size));

  // Nothing yet, or not even a whole header (the first write was cut): a new
  // checkpoint.
  if (!cp->reader_.fill(kCheckpointMagic.size())) return cp;
  if (!cp->reader_.buffered().starts_with(kCheckpointMagic)) {
    return std::unexpected(
        refused(path, "is not a tarnwick checkpoint", "remove it, or choose another --out"));
  }
  cp->reader_.skip(kCheckpointMagic.size());
  CheckpointKind kind{};
  std::string text, none;
  if (!cp->nextRecord(kind, none, text)) {
    cp->reader_.restart();
    return cp;
  }
  auto decoded = kind == CheckpointKind::Header
                     ? decodeCheckpointHeader(text)
                     : base::Result<CheckpointHeader>(base::fail("not a header"));
  if (!decoded) {
    return std::unexpected(
        refused(path, "has no header that this program can read", "remove it to start again"));
  }
  CheckpointHeader h = std::move(*decoded);
  auto at = base::parseRFC3339(h.extractedAt);
  if (h.programVersion != id.programVersion) {
    return std::unexpected(
        refused(path, "was made by tarnwick " + h.programVersion + ", not " + id.programVersion,
                "remove it to start again with this version"));
  }
  if (h.host != id.host || h.port != id.port) {
    return std::unexpected(refused(
        path, "was made for " + endpoint(h.host, h.port) + ", not " + endpoint(id.host, id.port),
        "run with the host and port it was made for, or remove it to start again"));
  }
  if (h.user != id.user) {
    return std::unexpected(refused(path, "was made for the user " + h.user + ", not " + id.user,
                                   "run as " + h.user + ", or remove it to start again"));
  }
  if (!at) {
    return std::unexpected(
        refused(path, "has no start time that this program can read", "remove it to start again"));
  }
  int64_t age = base::subNanos(now, *at);
  if (age > std::chrono::duration_cast<std::chrono::nanoseconds>(kCheckpointLifetime).count()) {
    return std::unexpected(refused(path, "is older than 24 hours (started " + h.extractedAt + ")",
                                   "remove it to start again"));
  }
  if (age < -std::chrono::duration_cast<std::chrono::nanoseconds>(kCheckpointSkew).count()) {
    return std::unexpected(
        refused(path, "starts in the future (" + h.extractedAt + ")", "remove it to start again"));
  }
  cp->startedAt_ = h.extractedAt;
  Origin o;
  o.version = std::move(h.orionVersion);
  o.modules = h.modules ? std::move(*h.modules) : std::vector<std::string>{};
  std::sort(o.modules.begin(), o.modules.end());
  o.extractedAt = *at;
  cp->recorded_ = std::move(o);
  cp->phase_ = Phase::Replaying;
  return cp;
}

base::Status Checkpoint::startAppending() {
  if (phase_ == Phase::Appending) return {};
  phase_ = Phase::Appending;
  reader_.release();
  // Whatever follows the last whole record read (a torn record, or records
  // after a statement that differs) is dropped.
  if (auto st = file_.truncate(reader_.good()); !st) return st;
  // Under an address space limit the records are written by the caller: a
  // run then needs the same memory whatever the limit, so that one that fits
  // under a limit fits under every larger one.
  writer_ = std::make_unique<CheckpointWriter>(
      file_, base::addressSpaceLimited() ? Writing::Caller : Writing::OwnThread);
  return {};
}

base::Status Checkpoint::begin(const Origin& origin, bool redact) {
  std::string header =
      encodeCheckpointHeader({id_.host, id_.port, id_.user, id_.programVersion, origin.version,
                              origin.modules, base::formatRFC3339(origin.extractedAt), redact});
  reader_.restart();
  if (auto st = startAppending(); !st) return st;
  if (auto st = file_.append(kCheckpointMagic); !st) return st;
  if (auto st = writer_->push(CheckpointKind::Header, "", header); !st) return st;
  if (auto st = markTemporary(); !st) return st;
  startedAt_ = base::formatRFC3339(origin.extractedAt);
  return writer_->syncSoon();
}

bool Checkpoint::replay(std::string_view statement, std::string& body) {
  replayedLast_ = false;
  if (phase_ != Phase::Replaying || live_) return false;
  skipTemporaries();
  CheckpointRecord r;
  if (reader_.peek(r) && r.kind == CheckpointKind::Page && r.first == statement) {
    reader_.take(r, body);
    ++replayed_;
    replayedLast_ = true;
    return true;
  }
  // Not the statement recorded next: from here on the server answers, and the
  // journal goes on after the last record used.
  phase_ = Phase::Replayed;
  return false;
}

base::Status Checkpoint::askLive(base::FunctionRef<base::Status()> query) {
  // Put back by the destructor, so that no way out of `query` leaves it on.
  struct Restore {
    bool& live;
    const bool was;
    ~Restore() { live = was; }
  } restore{live_, live_};
  live_ = true;
  return query();
}

base::Status Checkpoint::record(std::string_view statement, std::string& body) {
  // The probe, before the header; a page asked again.
  if (phase_ == Phase::Empty || live_) return {};
  if (auto st = startAppending(); !st) return st;
  if (auto st = markTemporary(); !st) return st;
  // The run went on past the response held (a single statement's, whose
  // caller took it): it is appended before this one is held.
  if (auto st = keep(); !st) return st;
  heldStatement_.assign(statement);
  // The buffer held before (given back by the writer) goes back to the client.
  heldBody_.swap(body);
  body.clear();
  held_ = true;
  return {};
}

base::Status Checkpoint::keep() {
  if (!held_) return {};
  held_ = false;
  return writer_->push(CheckpointKind::Page, heldStatement_, heldBody_);
}

base::Status Checkpoint::markTemporary() {
  if (markedTemporary_ || temporary_.empty()) return {};
  markedTemporary_ = true;
  std::string name = temporary_;
  return writer_->push(CheckpointKind::Temporary, "", name);
}

base::Status Checkpoint::syncSoon() {
  if (!writer_) return {};
  if (auto st = keep(); !st) return st;
  return writer_->syncSoon();
}

base::Status Checkpoint::sync() {
  if (!writer_) return {};
  if (auto st = keep(); !st) return st;
  return writer_->flush();
}

base::Status Checkpoint::remove() {
  std::string path = file_.path();
  held_ = false;
  writer_.reset();
  file_ = base::JournalFile();
  return base::removeFile(path);
}

}  // namespace checkpoint
