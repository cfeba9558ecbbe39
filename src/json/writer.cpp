#include "json/writer.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/text.hpp"

namespace json {
namespace {

// Bytes written as they are: printable ASCII but for the quote, the backslash
// and the three characters escaped everywhere.
struct PlainBytes {
  bool table[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x20; c < 0x80; ++c)
      table[c] = c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
  }
};
constexpr PlainBytes kPlain;

bool plain(unsigned char c) {
  return kPlain.table[c];
}

// The number of bytes from the start of `s` that are written as they are,
// looked at eight at a time: not ASCII, controls and the five escaped ones stop.
size_t plainPrefix(std::string_view s) {
  size_t i = 0;
  if constexpr (base::kWordScan) {
    for (; i + 8 <= s.size(); i += 8) {
      const uint64_t w = base::loadWord(s.data() + i);
      const uint64_t stop = (w & 0x8080808080808080ull) | base::bytesBelow(w, 0x20) |
                            base::bytesEqual(w, '"') | base::bytesEqual(w, '\\') |
                            base::bytesEqual(w, '<') | base::bytesEqual(w, '>') |
                            base::bytesEqual(w, '&');
      if (stop != 0) return i + base::firstMarked(stop);
    }
  }
  while (i < s.size() && plain(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// A newline and the indentation of up to this many levels, written in one piece.
constexpr size_t kIndentLevels = 32;
constexpr std::string_view kIndent =
    "\n                                                                ";
static_assert(kIndent.size() == 1 + 2 * kIndentLevels);

}  // namespace

void appendString(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out.reserve(out.size() + s.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    const size_t run = plainPrefix(s.substr(i));
    out.append(s.data() + i, run);
    i += run;
    if (i >= s.size()) break;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // The short escapes but \a and \v, which JSON lacks.
      std::string_view e = c == '\a' || c == '\v' ? std::string_view() : base::shortEscape(c);
      if (!e.empty()) {
        out += e;
      } else {
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
      }
      ++i;
      continue;
    }
    size_t n = base::decodeUTF8(s, i).len;
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s.data() + i, n);
    }
    i += n;
  }
  out.push_back('"');
}

void appendNumber(std::string& out, double v) {
  if (v == 0) {
    out.push_back('0');
    return;
  }
  // Laid out from the shortest round-trip digits as ECMAScript does. (A fixed-notation
  // conversion would print the exact binary value of large integers,
  // 123456789012345683968 for 1.2345678901234568e20, where the shortest form is
  // 123456789012345680000.)
  Decimal d = shortestDecimal(v);
  if (d.negative) out.push_back('-');
  const std::string& digits = d.digits;
  const int exp10 = d.exp10;
  const int k = int(digits.size());
  const int n = exp10 + 1;  // position of the decimal point after the first n digits
  if (k <= n && n <= 21) {
    out += digits;
    out.append(size_t(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, size_t(n)).append(".").append(digits, size_t(n));
  } else if (-6 < n && n <= 0) {
    out.append("0.").append(size_t(-n), '0').append(digits);
  } else {
    out.push_back(digits[0]);
    if (k > 1) out.append(".").append(digits, 1);
    out.append(n - 1 < 0 ? "e-" : "e+").append(std::to_string(n - 1 < 0 ? 1 - n : n - 1));
  }
}

Decimal shortestDecimal(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, size_t(r.ptr - buf));
  Decimal d;
  if (s.front() == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  size_t e = s.find('e');
  for (char c : s.substr(0, e)) {
    if (c != '.') d.digits.push_back(c);
  }
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), d.exp10);
  return d;
}

void appendInt(std::string& out, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void Writer::newline() {
  const size_t levels = counts_.size();
  if (levels <= kIndentLevels) {
    out_.append(kIndent.data(), 1 + 2 * levels);
    return;
  }
  out_.push_back('\n');
  out_.append(2 * levels, ' ');
}

void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (counts_.empty()) return;
  if (counts_.back()++ > 0) out_.push_back(',');
  if (indent_) newline();
}

void Writer::open(char c) {
  beforeValue();
  out_.push_back(c);
  counts_.push_back(0);
}

void Writer::close(char c) {
  bool any = counts_.back() > 0;
  counts_.pop_back();
  if (any && indent_) newline();
  out_.push_back(c);
  if (sink_ && out_.size() >= chunk_) flush();
}

void Writer::flush() {
  if (!sink_ || out_.empty()) return;
  sink_(out_);
  out_.clear();
}

void Writer::beginObject() {
  open('{');
}
void Writer::endObject() {
  close('}');
}
void Writer::beginArray() {
  open('[');
}
void Writer::endArray() {
  close(']');
}

void Writer::key(std::string_view k) {
  if (counts_.back()++ > 0) out_.push_back(',');
  if (indent_) newline();
  appendString(out_, k);
  out_ += indent_ ? ": " : ":";
  afterKey_ = true;
}

void Writer::string(std::string_view s) {
  beforeValue();
  appendString(out_, s);
}
void Writer::integer(int64_t v) {
  beforeValue();
  appendInt(out_, v);
}
void Writer::number(double v) {
  beforeValue();
  appendNumber(out_, v);
}
void Writer::boolean(bool v) {
  beforeValue();
  out_ += v ? "true" : "false";
}
void Writer::null() {
  beforeValue();
  out_ += "null";
}
void Writer::raw(std::string_view json) {
  beforeValue();
  out_ += json;
}

}  // namespace json
