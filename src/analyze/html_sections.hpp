// The sections of the HTML assessment page after its summary and charts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "analyze/analyze.hpp"
#include "estate/document.hpp"

namespace analyze {

// Rows a long list shows before it says how many more there are.
inline constexpr size_t kListRows = 200;
// Alert definitions the inventory shows (each with its conditions).
inline constexpr size_t kAlertRows = 200;
// Characters of an estate text shown in a table cell or a raw condition.
inline constexpr size_t kCellChars = 300;
inline constexpr size_t kRawChars = 20000;

// What the page shows of an estate, whatever the estate holds: texts are cut
// (kCellChars, kRawChars), lists stop after kListRows, and also once their
// section has taken its bytes (kSectionBytes; the alerts and the gaps, the
// longest rows, kLargeSectionBytes), and each alert's conditions once they
// take kConditionBytes. With an escaped character at most 8 bytes ("[U+202E]")
// the page stays under 5 MB: about 1.8 MB of alerts (the budget and one row of
// two condition cells), 1 MB of gaps, 0.6 MB each of names and candidates,
// 0.3 MB of charts and some kilobytes of the rest.
inline constexpr size_t kSectionBytes = 600 * 1024;
inline constexpr size_t kLargeSectionBytes = 1024 * 1024;
inline constexpr size_t kConditionBytes = 64 * 1024;

// Appends `s`, cut to `maxChars` characters, escaped and isolated in a <bdi>
// element; says how long it was when cut.
void appendCell(std::string& page, std::string_view s, size_t maxChars = kCellChars);

// The alert inventory: one row per definition, conditions as expressions with
// the raw text folded under them.
void appendAlertInventory(std::string& page, const estate::Estate& e);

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

// The gaps grouped by kind: count, explanation and subjects of each kind.
void appendGapGroups(std::string& page, const estate::Estate& e, const Analysis& a,
                     const Subjects& subjects);

// The Zabbix host name check of the node captions.
void appendNameCheck(std::string& page, const estate::Estate& e);

// The do-not-migrate candidates: unmanaged and down nodes, unassigned pollers.
void appendCandidateList(std::string& page, const estate::Estate& e, const Analysis& a,
                         const Subjects& subjects);

}  // namespace analyze
