// The migration assessment of an estate document: the Markdown report and the gap list.
#pragma once

#include <string>
#include <vector>

#include "base/error.hpp"
#include "estate/document.hpp"

namespace assess {

using namespace estate;

struct Analysis {
  std::string report;
  std::vector<Gap> gaps;  // always set; the document's gaps first
};

// Fails only when the schema version is not "1.0". Reads no clock.
base::Result<Analysis> Analyze(const Estate& e);

// `s` unchanged when not empty, else "unknown".
std::string available(const std::string& s);

}  // namespace assess
