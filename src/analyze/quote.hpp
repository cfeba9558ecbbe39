// Double-quoted text with backslash escapes, as the error messages show values.
#pragma once

#include <string>
#include <string_view>

namespace analyze {

// `s` in double quotes: \" and \\, \a \b \f \n \r \t \v, \xNN for other ASCII
// controls and for bytes that are not valid UTF-8, \uNNNN or \UNNNNNNNN for
// characters that do not print (controls, separators other than the blank,
// format and private-use characters, non-characters); everything else unchanged.
std::string quoteText(std::string_view s);

}  // namespace analyze
