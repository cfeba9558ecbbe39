// Text bound for standard output or standard error that may hold characters from
// outside the program (server answers, input quoted in decoder messages): a
// remote peer must not be able to move the cursor, forge a line or send escape
// sequences to the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace base {

// `text` with every C0 control character, DEL and C1 control character written
// as an escape: \a \b \t \n \v \f \r, other C0 characters and DEL as \xNN, the
// C1 characters U+0080 to U+009F as \u00NN. A byte that is not part of valid
// UTF-8 is written \xNN too (an 8-bit terminal would take 0x9b as CSI). All
// other text is unchanged; a backslash stays a backslash.
std::string terminalSafe(std::string_view text);

}  // namespace base
