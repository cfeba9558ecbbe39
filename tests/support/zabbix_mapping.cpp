/*
 * Parses a mapping table in stages and finds the import files of a folder. readMapping hands the
 * whole text to readCsv, which splits it into raw cells while checking quotes and line ends, then
 * compares the first record with the expected header. Each later record has its cells unescaped by
 * cellText, and its two list columns are split further by listCell. Nothing is kept between calls,
 * and faults of form surface as exceptions.
 */
#include "support/zabbix_mapping.hpp"

#include <stdexcept>

#include "support/run.hpp"

namespace support {

std::vector<std::string> importFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& name : listDir(folder)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the extension is not looked at.
    if (name.rfind("hosts-", 0) == 0) files.push_back(folder + "/" + name);
  }
  return files;  // a set's order: by name
}

std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string cell;
  size_t line = 1;
  size_t i = 0;
  auto fault = [&](const std::string& what) {
    throw std::runtime_error("CSV line " + std::to_string(line) + ": " + what);
  };
  while (i < text.size()) {
    cell.clear();
    if (text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= text.size()) fault("a quoted cell is not closed");
        char c = text[i++];
        if (c == '"') {
          // Inside quotes, two quotes in a row stand for one and a lone quote ends the cell:
          // "a""b" is read as a"b.
          if (i < text.size() && text[i] == '"') {
            cell += '"';
            ++i;
          } else {
            break;
          }
        } else {
          // A quoted cell may span lines, so these are counted too, to keep the line number in a
          // fault right.
          if (c == '\n') ++line;
          cell += c;
        }
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '"') fault("a quote inside an unquoted cell");
        cell += text[i++];
      }
    }
    record.push_back(cell);
    if (i >= text.size()) fault("the last record does not end with CRLF");
    if (text[i] == ',') {
      ++i;
      continue;
    }
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n')
      fault("a record does not end with CRLF");
    i += 2;
    ++line;
    records.push_back(std::move(record));
    // A moved-from vector has no guaranteed contents, so it is emptied before the next record.
    record.clear();
  }
  return records;
}

std::string cellText(const std::string& cell) {
  // The second character decides: '=1+1 becomes =1+1, while 'tis keeps its apostrophe.
  if (cell.size() >= 2 && cell[0] == '\'' &&
      (cell[1] == '=' || cell[1] == '+' || cell[1] == '-' || cell[1] == '@'))
    return cell.substr(1);
  return cell;
}

std::vector<std::string> listCell(const std::string& cell) {
  std::vector<std::string> out;
  if (cell.empty()) return out;
  size_t from = 0;
  for (;;) {
    size_t at = cell.find('\n', from);
    // On the last item the length is far too large and substr cuts it to the rest; a trailing line
    // feed therefore yields a final empty item.
    out.push_back(cell.substr(from, at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

std::vector<MappingRow> readMapping(const std::string& text) {
  auto records = readCsv(text);
  const std::vector<std::string> header{"node_id",      "caption",   "host_name",
                                        "visible_name", "templates", "groups",
                                        "interface",    "status",    "why"};
  if (records.empty() || records[0] != header)
    throw std::runtime_error("mapping.csv: the header row is not " +
                             std::string("node_id,caption,host_name,visible_name,templates,"
                                         "groups,interface,status,why"));
  std::vector<MappingRow> rows;
  for (size_t r = 1; r < records.size(); ++r) {
    const auto& c = records[r];
    // Checked before the fixed indexes below, which would otherwise run past a short record.
    if (c.size() != header.size())
      throw std::runtime_error("mapping.csv record " + std::to_string(r + 1) + ": " +
                               std::to_string(c.size()) + " cells");
    MappingRow m;
    size_t used = 0;
    m.nodeID = std::stoll(cellText(c[0]), &used);
    // stoll stops at the first character it cannot use: 12x gives 12 with used at 2, which differs
    // from the size 3 and is refused.
    if (used != cellText(c[0]).size())
      throw std::runtime_error("mapping.csv record " + std::to_string(r + 1) + ": node_id " + c[0]);
    m.caption = cellText(c[1]);
    m.hostName = cellText(c[2]);
    m.visibleName = cellText(c[3]);
    m.templates = listCell(cellText(c[4]));
    m.groups = listCell(cellText(c[5]));
    m.interface = cellText(c[6]);
    m.status = cellText(c[7]);
    m.why = cellText(c[8]);
    rows.push_back(std::move(m));
  }
  return rows;
}

}  // namespace support
