// The page's gaps by kind and its do-not-migrate candidates, each gap with the
// name of its subject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "analyze/analyze.hpp"
#include "estate/document.hpp"

namespace analyze {

// What a gap's subject reference names: node and alert IDs and poller IDs to
// their position in the document.
struct Subjects {
  std::unordered_map<int64_t, size_t> nodes, alerts;
  std::unordered_map<std::string_view, size_t> pollers;
};
Subjects indexSubjects(const estate::Estate& e);

// The caption, alert name or poller name of a subject reference such as
// "node:17"; empty when the document has no such subject.
std::string_view subjectName(const Subjects& s, const estate::Estate& e, std::string_view ref);

// The gaps grouped by kind: count, explanation and subjects of each kind;
// `importFiles`: the page also describes the Zabbix import files.
void appendGapGroups(std::string& page, const estate::Estate& e, const Analysis& a,
                     const Subjects& subjects, bool importFiles);

// The do-not-migrate candidates: unmanaged and down nodes, unassigned pollers.
void appendCandidateList(std::string& page, const estate::Estate& e, const Analysis& a,
                         const Subjects& subjects);

}  // namespace analyze
