// Redaction: the pass over a finished document that makes it fit to share.
// Names, addresses, serials, custom property values and notification recipients
// become keyed tokens (token.hpp), and every literal of an alert condition is
// rewritten by the condition redactors (condition/condition.hpp). The key
// is drawn for the pass and wiped when it ends, so tokens are stable within one
// document and unrelated between runs.
#pragma once

#include "base/error.hpp"
#include "estate/document.hpp"

namespace redact {

// Redacts `e` in place, in one fixed order over the document. On an error (a
// condition that cannot be redacted, no random source) `e` is part redacted and
// must not be written.
base::Status redact(estate::Estate& e);

}  // namespace redact
