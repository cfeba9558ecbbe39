// Texts as the HTML page writes them: estate texts made safe (every text that
// comes from the monitored network passes through here before it reaches the
// page), cut and isolated in their cells, and numbers.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace analyze {

// Characters of an estate text shown in a table cell or a raw condition.
inline constexpr size_t kCellChars = 300;
inline constexpr size_t kRawChars = 20000;

// Appends `s` as HTML text, usable in element content and in double- or
// single-quoted attribute values alike: & < > " ' become character references;
// bytes that are not valid UTF-8 and control characters other than tab, line
// feed and carriage return become U+FFFD; the characters that change the
// direction of text (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C)
// are shown as their code point, "[U+202E]", and so change nothing.
void appendEscaped(std::string& out, std::string_view s);

// Appends `s` escaped as above between U+2068 and U+2069, a directional
// isolate: for texts where no element can hold it, such as SVG text and
// tooltips, so that a right-to-left text does not carry the text after it.
void appendIsolated(std::string& out, std::string_view s);

// `s` escaped as above.
std::string escapeHTML(std::string_view s);

// The first `maxChars` characters of `s` (whole UTF-8 sequences; an invalid
// byte counts as one), followed by "…" when anything was cut. Not escaped.
std::string cutText(std::string_view s, size_t maxChars);

// Appends `s`, cut to `maxChars` characters, escaped and isolated in a <bdi>
// element; says how long it was when cut.
void appendCell(std::string& page, std::string_view s, size_t maxChars = kCellChars);

// A count or a coordinate as the page writes it: decimal digits.
template <std::integral T>
std::string num(T v) {
  return std::to_string(v);
}

}  // namespace analyze
