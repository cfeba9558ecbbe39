// The lists of the HTML page: what it shows of an estate whatever the estate
// holds, and the one way a list is drawn as a table, cut, and followed by how
// many more there are and where they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace analyze {

// Rows a list shows before it says how many more there are.
inline constexpr size_t kListRows = 200;

// What the page shows of an estate, whatever the estate holds: texts are cut
// (kCellChars, kRawChars in html_text.hpp), lists stop after kListRows, and
// also once their section has taken its bytes (kSectionBytes; the alerts and
// the gaps, the longest rows, kLargeSectionBytes), and each alert's conditions
// once they take kConditionBytes. With an escaped character at most 8 bytes
// ("[U+202E]") the page stays under 5 MB: about 1.8 MB of alerts (the budget
// and one row of two condition cells), 1 MB of gaps, 0.6 MB each of names and
// candidates, 0.3 MB of charts and some kilobytes of the rest.
inline constexpr size_t kSectionBytes = 600 * 1024;
inline constexpr size_t kLargeSectionBytes = 1024 * 1024;
inline constexpr size_t kConditionBytes = 64 * 1024;

// Where the entries a list leaves out are, as the line after it says
// ("and 12 more in gaps.json").
inline constexpr std::string_view kRestInReport = " in estate-report.md";
inline constexpr std::string_view kRestInGaps = " in gaps.json";
inline constexpr std::string_view kRestInDocument = " in the estate document";
inline constexpr std::string_view kRestInMapping = "; every node is in zabbix/mapping.csv";

// "and `n` more", then `rest`: where they are.
std::string andMore(size_t n, std::string_view rest);

// The line after a list of `total` entries of which `shown` are on the page:
// how many more there are and where; nothing when every entry is shown.
void appendMore(std::string& page, size_t total, size_t shown, std::string_view rest);

// A list's heading with its count; "None." after it when the list is empty,
// and then false: there is nothing to draw.
bool appendCountHeading(std::string& page, std::string_view title, size_t count);

// Calls `entry(item)` for the items in order, for at most kListRows of them,
// and begins none once the page is `stopAt` bytes long; returns how many it
// drew.
template <class Items, class Entry>
size_t appendEntries(std::string& page, const Items& items, size_t stopAt, Entry entry) {
  size_t shown = 0;
  for (const auto& item : items) {
    if (shown == kListRows || page.size() >= stopAt) break;
    ++shown;
    entry(item);
  }
  return shown;
}

// A table of the page.
struct Table {
  std::string_view id;                  // its id attribute; none when empty
  bool sortable = true;                 // sorted and filtered by the page's script
  std::vector<std::string_view> heads;  // the column headings, markup of the page's own
  std::string_view rest;                // where the rows it leaves out are
  // No row is begun once the rows have taken `budget` bytes, or once the page
  // is `stopAt` bytes long (a budget that several tables of a section share).
  size_t budget = SIZE_MAX;
  size_t stopAt = SIZE_MAX;
};

// The table's opening up to its first row; returns the page length at which
// no further row is begun.
size_t openTable(std::string& page, const Table& t);

// The table's end and the line that says how many of its `total` rows are
// not among the `shown` and where they are.
void closeTable(std::string& page, const Table& t, size_t total, size_t shown);

// The table `t` with one row per item, each drawn by `row(item)` (a whole
// <tr>), cut as above. Ends right after the table or its line about the rest.
template <class Items, class Row>
void appendTable(std::string& page, const Table& t, const Items& items, Row row) {
  const size_t stopAt = openTable(page, t);
  const size_t shown = appendEntries(page, items, stopAt, row);
  closeTable(page, t, items.size(), shown);
}

}  // namespace analyze
