// The sections of the assessment report. Each appends its Markdown to `report`
// and the gaps it finds to `gaps`, in document order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analyze/analyze.hpp"
#include "estate/document.hpp"

namespace analyze {

// Number of entries of a list; an unset list has none.
template <class L>
int64_t countOf(const std::optional<L>& l) {
  return l ? int64_t(l->size()) : 0;
}

// Title, source line and the eight count lines.
void appendSummary(std::string& report, const estate::Estate& e);

// Node pass: device types, signal coverage and the unmanaged and down nodes;
// fills those figures of `tally`.
void appendNodes(std::string& report, std::vector<estate::Gap>& gaps, const estate::Estate& e,
                 Tally& tally);

// Present modules, then the modules the document records as absent.
void appendModules(std::string& report, const estate::Estate& e);

// Alert definitions with their trigger conditions; disabled and never-fired gaps.
void appendAlerts(std::string& report, std::vector<estate::Gap>& gaps, const estate::Estate& e);

// Custom poller gaps, the candidate counts and lines, and the never-fired summary;
// counts the unassigned pollers into `tally`.
void appendCandidates(std::string& report, std::vector<estate::Gap>& gaps, const estate::Estate& e,
                      Tally& tally);

}  // namespace analyze
