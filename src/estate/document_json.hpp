// The estate document and the gap list as files.
#pragma once

#include <string>
#include <vector>

#include "base/error.hpp"
#include "estate/document.hpp"

namespace estate {

// The document in its file form: two-space layout, one final line feed.
std::string encodeEstate(const Estate& e);

// Decodes a whole file's text into a fresh document. `text` should carry
// parser padding in its capacity (base::readFile leaves room for it).
base::Result<Estate> decodeEstate(const std::string& text);

// The same, releasing `text` as soon as it is parsed, so that the file's text
// and the decoded records are never held at the same time.
base::Result<Estate> decodeEstate(std::string&& text);

// The gap list in its file form: a JSON array ([] when empty), one final line feed.
std::string encodeGaps(const std::vector<Gap>& gaps);

}  // namespace estate
