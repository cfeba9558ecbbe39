// Small estates built in code for the mapping's tables, and the stock template
// lists of the real Zabbix servers when they are at hand.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "estate/document.hpp"

namespace zabbix_test {

// An SNMP node with an address, as most of the cases want one.
inline estate::Node node(int64_t id, std::string caption) {
  estate::Node n;
  n.ID = id;
  n.Caption = std::move(caption);
  n.IPAddress = "10.0.0." + std::to_string(id % 250 + 1);
  n.ObjectSubType = "SNMP";
  n.Status = 1;
  return n;
}

inline estate::Estate estateOf(std::vector<estate::Node> nodes) {
  estate::Estate e;
  e.SchemaVersion = "1.0";
  e.Nodes = std::move(nodes);
  return e;
}

inline estate::Group group(int64_t id, std::string name, int64_t parent = 0) {
  estate::Group g;
  g.ID = id;
  g.Name = std::move(name);
  g.ParentID = parent;
  return g;
}

inline estate::CustomPoller poller(std::string id, std::string name, std::string oid,
                                   std::string kind, std::string valueType, std::string unit,
                                   estate::List<int64_t> assigned) {
  estate::CustomPoller p;
  p.ID = std::move(id);
  p.Name = std::move(name);
  p.OID = std::move(oid);
  p.TargetKind = std::move(kind);
  p.ValueType = std::move(valueType);
  p.Unit = std::move(unit);
  p.AssignedNodeIDs = std::move(assigned);
  return p;
}

// Views as texts, for comparing.
inline std::vector<std::string> texts(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

// The folder of the stock template lists read from real servers, or empty.
inline std::string zabbixDataDir() {
  std::string dir = std::string(SOURCE_DIR) + "/../shared/zabbix";
  return std::filesystem::is_directory(dir) ? dir : "";
}

// The rows of a shared list ("templates-7.0.22.tsv"), its header row left out,
// each as its tab-separated cells (empty ones kept).
inline std::vector<std::vector<std::string>> tsvRows(const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(zabbixDataDir() + "/" + file);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      cells.push_back(line.substr(from, tab - from));
    cells.push_back(line.substr(from));
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The technical and visible names of the stock templates in one list
// ("templates-7.0.22.tsv"): host, name, uuid, groups; a header row first.
struct StockTemplates {
  std::set<std::string> hosts, names;
};
inline StockTemplates stockTemplates(const std::string& file) {
  StockTemplates t;
  for (const auto& row : tsvRows(file)) {
    if (row.size() < 3) continue;
    t.hosts.insert(row[0]);
    t.names.insert(row[1]);
  }
  return t;
}

}  // namespace zabbix_test
