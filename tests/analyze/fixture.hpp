// The assessment of a document's text, in process: decoded as analyze decodes
// a file, analyzed, and the gap list in its file form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analyze/analyze.hpp"
#include "base/error.hpp"
#include "estate/document_json.hpp"

namespace analyze_test {

struct Outcome {
  // Set when the text was refused as a document; nothing else is then.
  std::optional<base::Error> decodeError;
  // Set when the analysis refused the decoded document.
  std::optional<base::Error> analyzeError;
  std::string report;
  std::string gaps;

  bool ok() const { return !decodeError && !analyzeError; }
  // The error's text, for failure messages.
  std::string error() const {
    if (decodeError) return decodeError->text;
    if (analyzeError) return analyzeError->text;
    return "";
  }
};

// Runs what analyze runs between reading the file and writing the two files.
inline Outcome analyze(const std::string& document) {
  Outcome o;
  // A text of its own, handed over as the command hands over the file it read.
  auto decoded = estate::decodeEstate(std::string(document));
  if (!decoded) {
    o.decodeError = decoded.error();
    return o;
  }
  auto analysis = analyze::Analyze(*decoded);
  if (!analysis) {
    o.analyzeError = analysis.error();
    return o;
  }
  o.report = std::move(analysis->report);
  o.gaps = estate::encodeGaps(analysis->gaps);
  return o;
}

// A document of schema 1.0 with the given members after schema_version
// (a JSON fragment such as "\"nodes\": [...]", or empty).
inline std::string doc(const std::string& members) {
  return "{\"schema_version\": \"1.0\"" + (members.empty() ? std::string() : ", " + members) + "}";
}

// The lines of `text`, without their line feeds.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return out;
}

inline bool hasLine(const std::string& text, const std::string& line) {
  for (const auto& l : lines(text)) {
    if (l == line) return true;
  }
  return false;
}

}  // namespace analyze_test
