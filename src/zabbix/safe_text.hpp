// Estate texts as they are written into the fields of an import file, so that
// Zabbix reads no macro in them and cuts or hides none of their characters.
//
// Every macro form of Zabbix 6.0 and 7.0 opens with '{' (the frontend's
// parsers: CUserMacroParser "{$", CLLDMacroParser "{#", CExpressionMacroParser
// "{?", CMacroFunctionParser "{{", CMacroParser "{" and a name), so in a field
// where Zabbix expands macros each '{' of an estate text becomes U+FF5B
// FULLWIDTH LEFT CURLY BRACKET, one character as '{' is: no parser opens a
// macro there, in these versions or in a later one with new forms, and the
// text still reads the same. Control characters other than tab, line feed and
// carriage return (which Zabbix keeps) become their symbols of the Control
// Pictures block (U+2400-U+241F, U+2421 for DEL): Zabbix cuts a text at a NUL
// and shows the others as nothing. A text with neither is written as it is.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace zabbix {

// The kind of field a text goes into.
enum class Field {
  Macros,  // Zabbix expands macros there: tags, item names and units, descriptions, inventory
  Plain,   // shown as stored: visible names
};

// What safeText changes in a text, as bits.
inline constexpr unsigned kBraceChanged = 1;    // '{' written as U+FF5B
inline constexpr unsigned kControlChanged = 2;  // control characters written as their symbols

// What safeText(s, f) changes in `s`: 0 when it is written as it is.
unsigned unsafeParts(std::string_view s, Field f);

// `s` as written into a field `f`: in a field of macros every '{' as U+FF5B;
// in both kinds each control character other than tab, LF and CR (U+0000 to
// U+001F, U+007F) as its Control Pictures symbol. Every other byte stays, so
// a text keeps its length in characters (and valid UTF-8 stays valid).
std::string safeText(std::string_view s, Field f);

// `s` when safeText leaves it as it is, else a view of its safe form kept in
// `store`; what changed is added to `changes`.
std::string_view safeIn(std::string_view s, Field f, std::deque<std::string>& store,
                        unsigned& changes);

// The note for the mapping that `what` was changed so: for example
// "tag \"Owner\": '{' written as '｛' (Zabbix would read a macro)".
std::string changeNote(std::string_view what, unsigned changes);

// `s` in double quotes for a note of the mapping, cut to 60 characters (then
// "..." before the closing quote).
std::string noteQuote(std::string_view s);

}  // namespace zabbix
