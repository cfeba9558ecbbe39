// What `analyze --zabbix` wrote, read back for a push: the import files, the
// hosts they hold, mapping.csv, and the files only the API can make
// (proxies.json, maintenance.json, actions.json), checked to be one run's.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace push {

struct DraftInterface {
  int type = 0;  // 1 agent, 2 SNMP (the API's numbers)
  std::string ip, dns, port;
  bool useIp = true;
};

struct DraftHost {
  std::string host, name, description;
  std::string nodeId;  // the orion.node_id tag
  int status = 0;      // 0 enabled, 1 disabled
  std::vector<std::string> groups, templates;
  DraftInterface iface;
  std::vector<std::pair<std::string, std::string>> tags, macros;
  std::string proxy, proxyGroup;  // by name; empty: none named
  std::map<std::string, std::string> inventory;
  size_t file = 0;  // index into Draft::files
};

struct ImportFile {
  std::string path, name;              // full path, file name
  std::string text;                    // the document as written
  std::vector<std::string> templates;  // the generated templates it declares
  std::vector<std::string> groups;     // the host groups it declares
  size_t hosts = 0;
};

struct MappingRow {
  std::string nodeId, host, interfaceCell, status;  // status: enabled, disabled, left out
  std::vector<std::string> templates, groups;
};

struct Draft {
  std::string folder;   // where mapping.csv is
  std::string version;  // "7.0" or "6.0", the files' zabbix_export version
  std::vector<ImportFile> files;
  std::vector<DraftHost> hosts;  // in file order
  std::vector<MappingRow> rows;
  std::vector<std::string> generated;         // every generated template (declared in the files)
  std::vector<std::string> linked;            // every other template a host links, sorted
  std::string proxies, maintenance, actions;  // the files' texts; empty when absent
};

// The folder `in` (analyze's --out, or its zabbix folder itself) read and
// checked; one line for a folder without import files, files of two runs, or
// a mapping.csv that does not match them.
base::Result<Draft> readDraft(const std::string& in);

// mapping.csv's rows (RFC 4180, a list cell's items joined by line feeds).
base::Result<std::vector<MappingRow>> parseMapping(std::string_view text);

}  // namespace push
