/*
 * Keeps the journal that lets an interrupted run go on: open() checks the header against the
 * present run, replay() hands back recorded bodies while the statements come in the recorded
 * order, and record() appends new ones. A checkpoint without a recorded origin needs begin()
 * before record() stores anything. Reading uses two positions that advance together, pos_ in the
 * read-ahead buffer and good_ in the file. The first append cuts the file at good_ and passes
 * writing to a RecordWriter; from then on nothing is read back.
 */
#include "extract/checkpoint.hpp"

#include <algorithm>
#include <charconv>

#include "json/mapping.hpp"
#include "json/writer.hpp"

namespace extract {
namespace {

// The line feed is part of the comparison, so a longer number after the 1 does not match.
constexpr std::string_view kMagic = "tarnwick checkpoint 1\n";
// Reads ask for at least 1 MiB, so small records share one read; a larger record raises the
// request.
constexpr size_t kReadChunk = size_t(1) << 20;

// The JSON of the H record. begin() fills it by position, so changing the order of the fields here
// means changing it there too: two swapped strings would still compile.
struct Header {
  std::string host;
  int64_t port = 0;
  std::string user;
  std::string programVersion;
  std::string orionVersion;
  std::optional<std::vector<std::string>> modules;
  std::string extractedAt;
  bool redact = false;
};

}  // namespace
}  // namespace extract

// A specialization must stand in a namespace enclosing its template, hence the break in namespace
// extract, and it must come before begin() and open() use it. The strings are the keys on disk,
// shared by writing and reading.
template <>
struct json::Fields<extract::Header> {
  static std::span<const Field<extract::Header>> get() {
    static constexpr Field<extract::Header> table[] = {
        field<&extract::Header::host>("host"),
        field<&extract::Header::port>("port"),
        field<&extract::Header::user>("user"),
        field<&extract::Header::programVersion>("program_version"),
        field<&extract::Header::orionVersion>("orion_version"),
        field<&extract::Header::modules>("modules"),
        field<&extract::Header::extractedAt>("extracted_at"),
        field<&extract::Header::redact>("redact"),
    };
    return table;
  }
};

namespace extract {
namespace {

base::Error refused(const std::string& path, const std::string& why, const std::string& todo) {
  return base::Error::failed("checkpoint " + path + " " + why + ": " + todo);
}

// A colon in the host means an IPv6 address, bracketed to keep the port apart: "::1" and 443 give
// "[::1]:443".
std::string endpoint(const std::string& host, int64_t port) {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return h + ":" + std::to_string(port);
}

}  // namespace

// The limit applies to the file name, not the whole path. The same output gives the same name in a
// later run, which is how that run finds its checkpoint.
std::string checkpointPath(const std::string& out) {
  // 255 bytes: the longest file name of the usual POSIX file systems, and no
  // more than 255 UTF-16 units on Windows.
  constexpr size_t kNameMax = 255;
  constexpr std::string_view kSuffix = ".checkpoint";
  // Both separators count on every platform; with neither, the whole of `out` is the name.
  const size_t slash = out.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(out).substr(start);
  // The suffix has 11 bytes, so a name of 244 still fits and one of 245 is cut. The cut keeps at
  // most 255 - 11 - 17 = 227 bytes, and moves back over UTF-8 continuation bytes so that no
  // character is split.
  if (name.size() + kSuffix.size() <= kNameMax) return out + std::string(kSuffix);
  // The output's name cut, a dot and 16 hex digits of its digest.
  size_t keep = kNameMax - kSuffix.size() - 17;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  static constexpr char kDigits[] = "0123456789abcdef";
  // Taken over the uncut name, so that long names alike in their first 227 bytes still get
  // different checkpoints.
  const uint64_t digest = recordDigest(name, "");
  std::string path = out.substr(0, start);
  path.append(name.substr(0, keep)).push_back('.');
  for (int shift = 60; shift >= 0; shift -= 4) path.push_back(kDigits[(digest >> shift) & 15]);
  return path.append(kSuffix);
}

// Matches names such as ".tw-a1b2c3.tmp": 4 + 6 + 4 = 14 bytes. The length test comes first, as it
// keeps the iterators below in range.
bool temporaryName(std::string_view name) {
  if (name.size() != 14 || !name.starts_with(".tw-") || !name.ends_with(".tmp")) return false;
  return std::all_of(name.begin() + 4, name.begin() + 10,
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Makes `need` unread bytes available from pos_, or returns false. It may move or reallocate buf_,
// so views into it and offsets taken earlier are void after a call that reads.
bool Checkpoint::fill(size_t need) {
  while (buf_.size() - pos_ < need && !eof_) {
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    size_t have = buf_.size();
    // The unread bytes now start at 0 and are fewer than `need`, so the subtraction cannot wrap.
    size_t want = std::max(kReadChunk, need - have);
    buf_.resize(have + want);
    auto got = file_.read(buf_.data() + have, want);
    // A read error counts as the end of the file: replay stops there and the remaining pages are
    // asked again.
    if (!got || *got == 0) {
      buf_.resize(have);
      eof_ = true;
      break;
    }
    buf_.resize(have + *got);
  }
  return buf_.size() - pos_ >= need;
}

// Checks the next record without moving past it; the caller adds `total` to pos_ and good_. The
// views point into buf_ and last until the next fill(). A clean end and a damaged record both give
// false.
bool Checkpoint::peekRecord(char& kind, std::string_view& first, std::string_view& second,
                            size_t& total) {
  // The record line: at most a kind, two lengths and a digest.
  size_t nl;
  // The search restarts at pos_ because fill() may have moved the data. The longest valid line has
  // 60 bytes (kind, two lengths of 20 digits, 16 hex digits, four spaces less one), so 64 without
  // a line feed is no record.
  for (;;) {
    nl = buf_.find('\n', pos_);
    if (nl != std::string::npos) break;
    if (buf_.size() - pos_ > 64 || !fill(buf_.size() - pos_ + 1)) return false;
  }
  std::string_view line(buf_.data() + pos_, nl - pos_);
  if (line.size() < 2 || line[1] != ' ') return false;
  kind = line[0];
  line.remove_prefix(2);
  uint64_t len1 = 0, len2 = 0, digest = 0;
  // Takes one number and one space after it off the line; a number too large for 64 bits fails.
  auto num = [&line](uint64_t& v, int base) {
    auto r = std::from_chars(line.data(), line.data() + line.size(), v, base);
    if (r.ec != std::errc() || r.ptr == line.data()) return false;
    line.remove_prefix(size_t(r.ptr - line.data()));
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return true;
  };
  if (!num(len1, 10) || !num(len2, 10) || !num(digest, 16) || !line.empty()) return false;
  // The texts and their line feed must fit in what is left of the file: a
  // length that does not is a torn or damaged record, and nothing is read
  // or allocated for it.
  const size_t head = nl + 1 - pos_;
  const uint64_t left = size_ > good_ + head ? size_ - good_ - head : 0;
  // Written with subtraction so that huge lengths cannot overflow a sum. With 10 bytes left and
  // len1 4, len2 may be at most 5, leaving one for the line feed.
  if (len1 >= left || len2 >= left - len1) return false;
  total = head + size_t(len1) + size_t(len2) + 1;
  // This may shift the buffer, so `line` and `nl` are stale from here on and p is computed afresh
  // from pos_.
  if (!fill(total)) return false;
  const char* p = buf_.data() + pos_ + head;
  if (p[len1 + len2] != '\n') return false;
  first = std::string_view(p, size_t(len1));
  second = std::string_view(p + len1, size_t(len2));
  return recordDigest(first, second) == digest;
}

// T records may stand between pages. Their names are gathered once each, leaving out this run's
// own and those of another form, and good_ moves past them so that a later truncation keeps them.
void Checkpoint::skipTemporaries() {
  char kind = 0;
  std::string_view a, b;
  size_t total = 0;
  while (peekRecord(kind, a, b, total) && kind == 'T') {
    if (temporaryName(b) && b != temporary_ &&
        std::find(temporaries_.begin(), temporaries_.end(), b) == temporaries_.end())
      temporaries_.emplace_back(b);
    pos_ += total;
    good_ += total;
  }
}

bool Checkpoint::nextRecord(char& kind, std::string& first, std::string& second) {
  skipTemporaries();
  std::string_view a, b;
  size_t total = 0;
  if (!peekRecord(kind, a, b, total)) return false;
  first.assign(a);
  // The spare capacity is for the JSON parser, which gets this text; assign() keeps it.
  second.reserve(b.size() + json::kPadding);
  second.assign(b);
  pos_ += total;
  good_ += total;
  return true;
}

// Looks ahead without using up the page, so a following replay() of the same statement still finds
// it.
bool Checkpoint::holds(std::string_view statement) {
  if (!replaying_) return false;
  skipTemporaries();
  char kind = 0;
  std::string_view a, b;
  size_t total = 0;
  return peekRecord(kind, a, b, total) && kind == 'P' && a == statement;
}

base::Error Checkpoint::changed(std::string_view entity) const {
  return base::Error::failed(std::string(entity) + " changed since the checkpoint of " +
                             startedAt_ + " (" + file_.path() + "): run without --resume");
}

base::Error Checkpoint::fromRecord(base::Error e) const {
  return base::wrap("checkpoint " + file_.path() + ": recorded page", std::move(e));
}

base::Result<std::unique_ptr<Checkpoint>> Checkpoint::open(const std::string& path,
                                                           const RunIdentity& id, base::Time now) {
  std::string unfit;
  auto f = base::openJournal(path, unfit);
  if (!f) return std::unexpected(base::wrap("open checkpoint", f.error()));
  // A file that opens but cannot serve as a journal is reported through `unfit`, apart from errors
  // in opening.
  if (!unfit.empty()) {
    return std::unexpected(refused(path, unfit, "remove it, or choose another --out"));
  }
  std::unique_ptr<Checkpoint> cp(new Checkpoint());
  cp->file_ = std::move(*f);
  cp->id_ = id;
  auto size = cp->file_.size();
  if (!size) return std::unexpected(base::wrap("open checkpoint", size.error()));
  cp->size_ = *size;

  // Nothing yet, or not even a whole header (the first write was cut): a new
  // checkpoint.
  if (!cp->fill(kMagic.size())) return cp;
  // A file at least as long as the magic line but different is left untouched; a shorter one was
  // taken as a cut first write.
  if (std::string_view(cp->buf_.data(), kMagic.size()) != kMagic) {
    return std::unexpected(
        refused(path, "is not a tarnwick checkpoint", "remove it, or choose another --out"));
  }
  cp->pos_ = kMagic.size();
  cp->good_ = kMagic.size();
  char kind = 0;
  std::string text, none;
  // With no whole header there is no origin to resume from: recorded() stays empty and the caller
  // has to begin().
  if (!cp->nextRecord(kind, none, text)) {
    cp->good_ = 0;
    return cp;
  }
  Header h;
  {
    json::Parser parser;
    // A whole first record of another kind is refused, unlike a torn one, which starts a new
    // checkpoint.
    auto decoded = kind == 'H' ? json::decodeText<Header>(parser, text, json::Strictness::Document)
                               : base::Result<Header>(base::fail("not a header"));
    if (!decoded) {
      return std::unexpected(
          refused(path, "has no header that this program can read", "remove it to start again"));
    }
    h = std::move(*decoded);
  }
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
  // Positive when the start lies in the past. An age of exactly 24 hours still passes, and a start
  // slightly ahead of `now` is tolerated up to kCheckpointSkew.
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
  // The header is already in the file, so record() may append without begin().
  cp->begun_ = true;
  cp->replaying_ = true;
  return cp;
}

// The one-way step from reading to writing; later calls return at once. The truncation must
// precede the writer, or old bytes would remain among the new records.
base::Status Checkpoint::startAppending() {
  if (appending_) return {};
  replaying_ = false;
  appending_ = true;
  buf_.clear();
  buf_.shrink_to_fit();
  pos_ = 0;
  // Whatever follows the last whole record read (a torn record, or records
  // after a statement that differs) is dropped.
  if (auto st = file_.truncate(good_); !st) return st;
  writer_ = std::make_unique<RecordWriter>(file_);
  return {};
}

base::Status Checkpoint::begin(const Origin& origin, bool redact) {
  const Header h{id_.host,
                 id_.port,
                 id_.user,
                 id_.programVersion,
                 origin.version,
                 origin.modules,
                 base::formatRFC3339(origin.extractedAt),
                 redact};
  json::Writer w(false);
  json::encode(w, h);
  std::string header = w.take();
  // Makes startAppending() empty the file, including any half-written header.
  good_ = 0;
  if (auto st = startAppending(); !st) return st;
  // Appended directly, before the writer has been given anything, so it comes ahead of the H
  // record.
  if (auto st = file_.append(kMagic); !st) return st;
  if (auto st = writer_->push('H', "", header); !st) return st;
  if (auto st = markTemporary(); !st) return st;
  begun_ = true;
  startedAt_ = base::formatRFC3339(origin.extractedAt);
  return writer_->syncSoon();
}

bool Checkpoint::replay(std::string_view statement, std::string& body) {
  replayedLast_ = false;
  if (!replaying_ || live_) return false;
  char kind = 0;
  skipTemporaries();
  // nextRecord() moves good_ past a page even when its statement differs. If good_ is 500 and that
  // page takes 300 bytes, it becomes 800 and is set back to 500, so the next append drops the
  // page.
  const uint64_t good = good_;
  if (nextRecord(kind, statement_, body) && kind == 'P' && statement_ == statement) {
    ++replayed_;
    replayedLast_ = true;
    return true;
  }
  // Not the statement recorded next: from here on the server answers, and the
  // journal goes on after the last record used.
  good_ = good;
  replaying_ = false;
  return false;
}

// Appending starts with the first new page, so a run answered wholly from the journal never
// truncates it.
base::Status Checkpoint::record(std::string_view statement, std::string& body) {
  if (!begun_ || live_) return {};  // the probe, before the header; a page asked again
  if (auto st = startAppending(); !st) return st;
  if (auto st = markTemporary(); !st) return st;
  return writer_->push('P', statement, body);
}

base::Status Checkpoint::markTemporary() {
  if (markedTemporary_ || temporary_.empty()) return {};
  markedTemporary_ = true;
  // push() gets a copy, since temporary_ is still needed for comparison.
  std::string name = temporary_;
  return writer_->push('T', "", name);
}

// Without a writer nothing has been handed over, so there is nothing to sync.
base::Status Checkpoint::syncSoon() {
  if (!writer_) return {};
  return writer_->syncSoon();
}

base::Status Checkpoint::sync() {
  if (!writer_) return {};
  return writer_->flush();
}

// The path is copied before file_ is replaced, and the writer ends before the file it appends to.
// The file is let go before removal, as Windows may refuse to delete an open one.
base::Status Checkpoint::remove() {
  std::string path = file_.path();
  writer_.reset();
  file_ = base::JournalFile();
  return base::removeFile(path);
}

}  // namespace extract
