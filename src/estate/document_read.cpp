#include "estate/document_read.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/files.hpp"
#include "base/input_file.hpp"
#include "base/pages.hpp"
#include "estate/document_json.hpp"
#include "estate/fields.hpp"
#include "json/reader.hpp"

namespace estate {
namespace {

using json::PieceScanner;

static_assert(PieceScanner::kRoomAfter >= json::kPadding);

// One piece parsed on its own: the members of an object go to `member`.
// Without `member` the piece is only checked. The piece has kPadding bytes
// readable after it: an element where the scanner read it, or a text made
// here (see padded()).
base::Status decodePiece(json::Parser& p, std::string_view piece, json::MemberFn member) {
  return json::readText(p, piece, json::Strictness::Document, member);
}

// A text made here, with room for the parser's padding.
std::string_view padded(std::string& text) {
  if (text.capacity() < text.size() + json::kPadding) text.reserve(text.size() + json::kPadding);
  return text;
}

// One piece decoded into `out`, its members matched by their raw names first.
template <json::Record T>
base::Status decodePiece(json::Parser& p, std::string_view piece, T& out) {
  auto member = [&out](json::Reader& r, json::RawName name, json::Value& v) {
    return json::decodeRawMember<T>(r, name, v, out);
  };
  return json::readTextByRawNames(p, piece, json::Strictness::Document, json::RawMemberFn(member));
}

// The elements of the list at the scanner, each decoded into a record of its
// own; the list replaces the member's earlier value once all are read.
template <auto M>
base::Status records(Estate& e, PieceScanner& s, json::Parser& p, base::HeapAhead& heap) {
  using List = typename std::remove_reference_t<decltype(e.*M)>::value_type;
  List list;
  std::string_view piece;
  if (auto st = s.beginList(); !st) return st;
  for (;;) {
    auto more = s.nextElement(piece);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    if (auto st = decodePiece(p, piece, list.emplace_back()); !st) return st;
    heap.keepUp();
  }
  e.*M = std::move(list);
  return {};
}

// The elements of a list no field takes: each is checked, and dropped.
base::Status checked(Estate&, PieceScanner& s, json::Parser& p, base::HeapAhead&) {
  std::string_view piece;
  if (auto st = s.beginList(); !st) return st;
  for (;;) {
    auto more = s.nextElement(piece);
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
    if (auto st = decodePiece(p, piece, json::MemberFn()); !st) return st;
  }
}

using Elements = base::Status (*)(Estate&, PieceScanner&, json::Parser&, base::HeapAhead&);

// The members read element by element, by their keys in the field table.
struct ByElement {
  std::string_view key;
  Elements elements;
};
constexpr ByElement kByElement[] = {
    {"nodes", records<&Estate::Nodes>},
    {"interfaces", records<&Estate::Interfaces>},
    {"volumes", records<&Estate::Volumes>},
    {"groups", records<&Estate::Groups>},
    {"custom_pollers", records<&Estate::CustomPollers>},
    {"alert_definitions", records<&Estate::AlertDefinitions>},
    {"subnets", records<&Estate::Subnets>},
    {"device_inventory", records<&Estate::DeviceInventory>},
    {"gaps", records<&Estate::Gaps>},
};

// How a member whose value is a list and whose name is written without escapes
// is read element by element; null when it is read whole.
Elements byElement(std::string_view name) {
  if (name.find('\\') != std::string_view::npos) return nullptr;
  const int i = json::findField<Estate>(name);
  if (i < 0) return checked;
  const std::string_view key = json::Fields<Estate>::get()[size_t(i)].key;
  for (const auto& b : kByElement) {
    if (b.key == key) return b.elements;
  }
  return nullptr;
}

// The rest of `file`, at most `longest` bytes, with room for the parser's
// padding. A byte more ends the reading with one line: what the file gives
// past that is never read.
base::Result<std::string> readWhole(base::InputFile& file, const std::string& path,
                                    size_t longest) {
  std::string text;
  constexpr size_t kStep = size_t(1) << 20;
  for (;;) {
    const size_t at = text.size();
    // One byte past the bound tells that there is more.
    const size_t ask = std::min(kStep, longest - at + 1);
    text.resize(at + ask);
    auto got = file.read(text.data() + at, ask);
    if (!got) return std::unexpected(std::move(got.error()));
    text.resize(at + *got);
    if (*got == 0) break;
    if (text.size() > longest) {
      return base::fail(path + ": more than " + std::to_string(longest) + " bytes" +
                        (file.regular() ? "" : " from a pipe or a device") +
                        ", longer than any estate document read whole may be");
    }
  }
  text.reserve(text.size() + json::kPadding);
  return text;
}

}  // namespace

base::Result<Estate> decodeInPieces(const PieceScanner::ReadFn& read, size_t chunk) {
  PieceScanner s(read, chunk);
  // The records take fresh memory, hundreds of MB of it for a large estate.
  base::HeapAhead heap;
  json::Parser parser;
  Estate e;
  std::string name, piece;
  if (auto st = s.open(); !st) return std::unexpected(st.error());
  for (;;) {
    auto more = s.nextMember(name);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto first = s.peekValue();
    if (!first) return std::unexpected(first.error());
    // The member goes through the parser as a document of its own, {"name":
    // value}, so that its name is matched, and its value decoded, as in the
    // whole text; a list read element by element goes as [], which sets it.
    Elements elements = *first == '[' ? byElement(name) : nullptr;
    piece.assign("{\"").append(name).append("\":");
    if (elements != nullptr) {
      piece.append("[]}");
    } else {
      if (auto st = s.value(piece); !st) return std::unexpected(st.error());
      piece.push_back('}');
    }
    if (auto st = decodePiece(parser, padded(piece), e); !st) return std::unexpected(st.error());
    if (elements != nullptr) {
      if (auto st = elements(e, s, parser, heap); !st) return std::unexpected(st.error());
    }
  }
  return e;
}

std::expected<Estate, ReadFailure> readEstateFile(const std::string& path, size_t longest) {
  base::Result<std::string> text;
  {
    auto file = base::openInput(path);
    if (!file) return std::unexpected(ReadFailure{std::move(file.error()), true});
    if (file->regular()) {
      auto e = decodeInPieces([&](char* to, size_t n) { return file->read(to, n); });
      if (e) return std::move(*e);
      // Not decoded in pieces: the text read whole gives the exact error (or,
      // for a text the pieces do not cover, the document).
      file = base::openInput(path);
      if (!file) return std::unexpected(ReadFailure{std::move(file.error()), true});
    }
    // A pipe or a device gives its bytes once: they are read whole.
    text = readWhole(*file, path, longest);
  }
  if (!text) return std::unexpected(ReadFailure{std::move(text.error()), true});
  auto e = decodeEstate(std::move(*text));
  if (!e) return std::unexpected(ReadFailure{std::move(e.error()), false});
  return std::move(*e);
}

}  // namespace estate
