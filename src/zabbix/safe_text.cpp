/*
 * Rewrites the characters Zabbix would misread in a text and words the notes about it. Detection
 * and rewriting ask the same per-byte function, so they agree on what changes. safeIn scans first
 * and copies only a text that needs it, gathering flags that changeNote turns into words.
 */
#include "zabbix/safe_text.hpp"

#include "base/text.hpp"

namespace zabbix {
namespace {

// The one rule: what byte `c` of a valid UTF-8 text is written as in a field
// `f`, or empty when it stays. Bytes of multi-byte characters (0x80 and up)
// always stay.
std::string_view replacement(char c, Field f) {
  static constexpr char kPictures[] =
      "\xe2\x90\x80\xe2\x90\x81\xe2\x90\x82\xe2\x90\x83\xe2\x90\x84\xe2\x90\x85\xe2\x90\x86"
      "\xe2\x90\x87\xe2\x90\x88\xe2\x90\x89\xe2\x90\x8a\xe2\x90\x8b\xe2\x90\x8c\xe2\x90\x8d"
      "\xe2\x90\x8e\xe2\x90\x8f\xe2\x90\x90\xe2\x90\x91\xe2\x90\x92\xe2\x90\x93\xe2\x90\x94"
      "\xe2\x90\x95\xe2\x90\x96\xe2\x90\x97\xe2\x90\x98\xe2\x90\x99\xe2\x90\x9a\xe2\x90\x9b"
      "\xe2\x90\x9c\xe2\x90\x9d\xe2\x90\x9e\xe2\x90\x9f";
  // Where char is signed, bytes from 0x80 up are negative and would pass the `< 0x20` test below.
  const auto u = static_cast<unsigned char>(c);
  if (c == '{') return f == Field::Macros ? std::string_view("\xef\xbd\x9b") : std::string_view();
  if (c == '\t' || c == '\n' || c == '\r') return {};
  // Each table entry is three bytes long, so byte 0x1b (27) takes the three at offset 81.
  if (u < 0x20) return std::string_view(kPictures + 3 * u, 3);
  if (u == 0x7f) return "\xe2\x90\xa1";
  return {};
}

}  // namespace

unsigned unsafeParts(std::string_view s, Field f) {
  unsigned parts = 0;
  for (char c : s) {
    // Most texts have neither: one test a byte for them.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f && c != '{') continue;
    // Tab, line breaks and, outside Field::Macros, '{' get this far but stay as they are.
    if (replacement(c, f).empty()) continue;
    parts |= c == '{' ? kBraceChanged : kControlChanged;
  }
  return parts;
}

std::string safeText(std::string_view s, Field f) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const std::string_view r = replacement(c, f);
    if (r.empty()) {
      out.push_back(c);
    } else {
      out += r;
    }
  }
  return out;
}

// The result views either `s` itself or a string in `store`, so both must outlive it. A deque
// keeps its elements in place as it grows, so earlier views stay valid. `changes` is only added
// to, which lets several calls share it.
std::string_view safeIn(std::string_view s, Field f, std::deque<std::string>& store,
                        unsigned& changes) {
  const unsigned parts = unsafeParts(s, f);
  if (parts == 0) return s;
  changes |= parts;
  return store.emplace_back(safeText(s, f));
}

std::string changeNote(std::string_view what, unsigned changes) {
  std::string note(what);
  note += ": ";
  if (changes & kBraceChanged) note += "'{' written as '\xef\xbd\x9b' (Zabbix would read a macro)";
  if ((changes & kBraceChanged) && (changes & kControlChanged)) note += ", ";
  if (changes & kControlChanged)
    note +=
        "control characters written as their symbols (\xe2\x90\x80 for NUL, at which Zabbix "
        "cuts a text)";
  return note;
}

std::string noteQuote(std::string_view s) {
  const std::string_view cut = base::cutChars(s, 60);
  return "\"" + std::string(cut) + (cut.size() < s.size() ? "...\"" : "\"");
}

}  // namespace zabbix
