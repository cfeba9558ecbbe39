// Running `tarnwick analyze` on a document written into a temporary folder.
#pragma once

#include <string>
#include <vector>

#include "support/run.hpp"

namespace assess_test {

struct Outcome {
  support::RunResult run;
  std::string report;
  std::string gaps;
  bool outExists = false;
};

// Writes `document` to <tmp>/estate.json and runs analyze with --in and --out
// <tmp>/out; reads the two files back when they exist.
inline Outcome analyze(const support::TempDir& tmp, const std::string& document) {
  support::writeFile(tmp.file("estate.json"), document);
  Outcome o;
  o.run = support::tarnwick({"analyze", "--in", tmp.file("estate.json"), "--out", tmp.file("out")});
  o.outExists = support::exists(tmp.file("out"));
  if (support::exists(tmp.file("out/estate-report.md")))
    o.report = support::readFile(tmp.file("out/estate-report.md"));
  if (support::exists(tmp.file("out/gaps.json")))
    o.gaps = support::readFile(tmp.file("out/gaps.json"));
  return o;
}

inline Outcome analyze(const std::string& document) {
  support::TempDir tmp;
  return analyze(tmp, document);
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

}  // namespace assess_test
