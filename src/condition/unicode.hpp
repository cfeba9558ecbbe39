// The few Unicode services the condition language needs, on UTF-8 byte strings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.hpp"

namespace condition {

// Decodes one UTF-8 sequence at `s[i]` (base::decodeUTF8), except that invalid,
// overlong, surrogate and truncated sequences give U+FFFD with length 1: the
// length is never 0.
base::Rune decodeRune(std::string_view s, size_t i);

// The upper-case form of `s` (simple mapping, character by character) when every
// character of that form is ASCII; nullopt otherwise. Enough to compare with the
// ASCII vocabularies: only dotless i and long s map into ASCII from outside it.
std::optional<std::string> upperIfASCII(std::string_view s);

// Unicode white space (the White_Space property).
bool isSpace(char32_t cp);

// True when `s` is empty or holds white space only.
bool isBlank(std::string_view s);

// `s` without leading and trailing white space.
std::string_view trimSpace(std::string_view s);

}  // namespace condition
