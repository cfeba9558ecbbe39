/*
 * Makes every call of Estate::redact fail with a fixed error.
 */
#include "estate/document.hpp"

namespace estate {

base::Status Estate::redact() { return base::fail("redaction is not built yet"); }

}  // namespace estate
