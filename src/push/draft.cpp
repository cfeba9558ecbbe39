/*
 * Loads the output folder of one analyze --zabbix run into a Draft and refuses it when its parts
 * do not fit together. readDraft() finds the folder, takes the numbered import files in order and
 * has readHosts() add the hosts of each to the draft, then reads mapping.csv through
 * parseMapping() and compares its rows with the hosts by name and node id. The import files must
 * come first, because that comparison needs all hosts. Hosts refer to their file by its index in
 * the draft. The first thing that does not fit ends the reading with an error, and no partial
 * draft is returned.
 */
#include "push/draft.hpp"

#include <simdjson.h>

#include <algorithm>
#include <set>

#include "base/files.hpp"
#include "base/folder.hpp"

namespace push {
namespace {

namespace dom = simdjson::dom;

// "hosts-" four or more digits ".json": the number, or -1.
long fileNumber(std::string_view name) {
  constexpr std::string_view kHead = "hosts-", kTail = ".json";
  if (!name.starts_with(kHead) || !name.ends_with(kTail)) return -1;
  std::string_view digits = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
  // At most nine digits, so the number fits even a 32-bit long: 999999999 is below 2147483647.
  // hosts-001.json has too few digits and gives -1.
  if (digits.size() < 4 || digits.size() > 9) return -1;
  long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A key that is absent, or whose value is not a string, gives the same empty text as an empty
// string; callers build their defaults on that.
std::string str(dom::element e, std::string_view key) {
  std::string_view v;
  if (e[key].get(v)) return {};
  return std::string(v);
}

std::vector<std::string> names(dom::element e, std::string_view key, std::string_view field) {
  std::vector<std::string> out;
  dom::array a;
  if (e[key].get(a)) return out;
  for (dom::element x : a) out.push_back(str(x, field));
  return out;
}

// A cell that mapping.csv kept from a spreadsheet's formula reading.
std::string unguarded(std::string s) {
  // The quote goes only if one of these characters follows it: '=A1 becomes =A1, while 'abc and a
  // lone quote stay as they are.
  if (s.size() > 1 && s[0] == '\'' &&
      std::string_view("=+-@\t\r").find(s[1]) != std::string_view::npos)
    s.erase(0, 1);
  return s;
}

// An empty cell gives no entries rather than one empty entry. Otherwise each LF parts two of them:
// a LF b gives "a" and "b", and a LF alone at the end gives a last empty one.
std::vector<std::string> lines(const std::string& cell) {
  std::vector<std::string> out;
  if (cell.empty()) return out;
  size_t at = 0;
  for (;;) {
    size_t lf = cell.find('\n', at);
    out.push_back(cell.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return out;
}

// `f` must already be the last of d.files, since `index` is its place there and the message about
// two versions reads d.files.front(). The parser is reused from file to file, so whatever is kept
// is copied out of its document.
base::Status readHosts(Draft& d, ImportFile& f, size_t index, dom::parser& parser) {
  dom::element doc;
  if (auto err = parser.parse(f.text).get(doc)) {
    return base::fail(f.path + ": not an import file of analyze --zabbix (" +
                      std::string(simdjson::error_message(err)) + ")");
  }
  dom::element ex;
  if (doc["zabbix_export"].get(ex)) {
    return base::fail(f.path + ": not an import file of analyze --zabbix (no zabbix_export)");
  }
  std::string version = str(ex, "version");
  if (version != "7.0" && version != "6.0") {
    return base::fail(f.path + ": not an import file of analyze --zabbix (version \"" + version +
                      "\")");
  }
  if (d.version.empty()) d.version = version;
  if (version != d.version) {
    return base::fail("the files are from two runs: " + d.files.front().name + " is for Zabbix " +
                      d.version + ", " + f.name + " for " + version +
                      ": run analyze --zabbix again");
  }
  // The two versions name the group list differently. Templates defined in the file go by their
  // "template" field, those linked to a host by "name"; readDraft() later compares the two lists.
  f.groups = names(ex, version == "7.0" ? "host_groups" : "groups", "name");
  f.templates = names(ex, "templates", "template");
  dom::array hosts;
  // A file without a host list is accepted and adds no hosts.
  if (ex["hosts"].get(hosts)) return {};
  for (dom::element h : hosts) {
    DraftHost x;
    x.file = index;
    x.host = str(h, "host");
    x.name = str(h, "name");
    if (x.name.empty()) x.name = x.host;
    x.description = str(h, "description");
    x.status = str(h, "status") == "DISABLED" ? 1 : 0;
    x.groups = names(h, "groups", "name");
    x.templates = names(h, "templates", "name");
    dom::array ifs;
    if (!h["interfaces"].get(ifs)) {
      for (dom::element i : ifs) {
        std::string type = str(i, "type");
        // These are the Zabbix API's numbers for interface types; a type that is absent or not
        // listed here counts as 1, the agent.
        x.iface.type = type == "SNMP" ? 2 : type == "IPMI" ? 3 : type == "JMX" ? 4 : 1;
        x.iface.ip = str(i, "ip");
        x.iface.dns = str(i, "dns");
        x.iface.port = str(i, "port");
        if (x.iface.port.empty()) x.iface.port = x.iface.type == 2 ? "161" : "10050";
        x.iface.useIp = str(i, "useip") != "NO";
        break;  // the files give every host one interface
      }
    }
    dom::array tags;
    if (!h["tags"].get(tags)) {
      for (dom::element t : tags) {
        x.tags.emplace_back(str(t, "tag"), str(t, "value"));
        if (x.tags.back().first == "orion.node_id") x.nodeId = x.tags.back().second;
      }
    }
    dom::array macros;
    if (!h["macros"].get(macros)) {
      for (dom::element m : macros) x.macros.emplace_back(str(m, "macro"), str(m, "value"));
    }
    dom::element proxy;
    if (!h["proxy"].get(proxy)) x.proxy = str(proxy, "name");
    if (!h["proxy_group"].get(proxy)) x.proxyGroup = str(proxy, "name");
    dom::object inv;
    if (!h["inventory"].get(inv)) {
      for (auto [k, v] : inv) {
        std::string_view s;
        if (!v.get(s)) x.inventory[std::string(k)] = std::string(s);
      }
    }
    d.hosts.push_back(std::move(x));
    ++f.hosts;
  }
  return {};
}

}  // namespace

// Reads the text one character at a time, with `quoted` telling whether commas and line ends are
// content. Only CR LF ends a row; a lone LF stays in its cell, quoted or not. The header row fixes
// the number of cells for all the others.
base::Result<std::vector<MappingRow>> parseMapping(std::string_view text) {
  std::vector<std::vector<std::string>> table;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        // Two quotes inside a quoted cell stand for one, and the second is skipped: "a ""b"" c"
        // gives a "b" c.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      row.push_back(std::move(cell));
      cell.clear();
      table.push_back(std::move(row));
      row.clear();
    } else {
      cell += c;
      any = true;
    }
  }
  (void)any;
  if (quoted) return base::fail("mapping.csv: a quoted cell does not end");
  // Adds a last row that has no line end. After a final CR LF both are empty, so no blank row is
  // added.
  if (!cell.empty() || !row.empty()) {
    row.push_back(std::move(cell));
    table.push_back(std::move(row));
  }
  if (table.empty() || table[0].size() < 8 || table[0][0] != "node_id" ||
      table[0][2] != "host_name")
    return base::fail("mapping.csv: not the mapping of analyze --zabbix (its header row)");
  std::vector<MappingRow> out;
  for (size_t r = 1; r < table.size(); ++r) {
    auto& t = table[r];
    // The header has at least 8 cells, so with an equal count t[0] to t[7] below exist. The row
    // number in the message counts records with the header as 1, not lines of text, as one cell
    // may hold several lines.
    if (t.size() != table[0].size())
      return base::fail("mapping.csv: row " + std::to_string(r + 1) + " has " +
                        std::to_string(t.size()) + " cells, the header " +
                        std::to_string(table[0].size()));
    MappingRow m;
    m.nodeId = t[0];
    m.host = unguarded(t[2]);
    m.templates = lines(unguarded(t[4]));
    m.groups = lines(unguarded(t[5]));
    m.interfaceCell = t[6];
    m.status = t[7];
    out.push_back(std::move(m));
  }
  return out;
}

base::Result<Draft> readDraft(const std::string& in) {
  Draft d;
  std::string folder = in;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == base::pathSeparator()))
    folder.pop_back();
  auto here = base::listFolder(folder);
  if (!here) return base::failWrap("read " + in, here.error());
  auto holds = [](const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  auto isImport = [](const std::string& n) { return fileNumber(n) >= 0; };
  // The parent of the output folder is accepted too, but only if it has neither mapping.csv nor
  // import files itself; an incomplete output there is then reported below instead of passed over.
  if (!holds(*here, "mapping.csv") && std::none_of(here->begin(), here->end(), isImport) &&
      holds(*here, "zabbix")) {
    folder += base::pathSeparator();
    folder += "zabbix";
    here = base::listFolder(folder);
    if (!here) return base::failWrap("read " + folder, here.error());
  }
  d.folder = folder;
  std::vector<std::pair<long, std::string>> numbered;
  for (const auto& n : *here) {
    if (long k = fileNumber(n); k >= 0) numbered.emplace_back(k, n);
  }
  std::sort(numbered.begin(), numbered.end());
  if (numbered.empty()) {
    return base::fail(folder +
                      " holds no import files (hosts-0001.json ...): run analyze --zabbix "
                      "first and give its output folder");
  }
  if (!holds(*here, "mapping.csv")) {
    return base::fail(folder +
                      " holds import files but no mapping.csv: an analyze run did not "
                      "finish there; run analyze --zabbix again");
  }
  for (size_t i = 0; i < numbered.size(); ++i) {
    // The sorted numbers must run 1, 2, 3 without a gap or a repeat. With 1, 2, 4 the third fails
    // and is reported as following the second; hosts-0001.json beside hosts-00001.json fails too,
    // as both are 1.
    if (numbered[i].first != long(i + 1)) {
      return base::fail("the files are from two runs: " + numbered[i].second + " follows " +
                        (i == 0 ? std::string("nothing") : numbered[i - 1].second) + " in " +
                        folder + ": run analyze --zabbix again");
    }
  }
  const std::string sep(1, base::pathSeparator());
  dom::parser parser;
  for (const auto& [k, n] : numbered) {
    ImportFile f;
    f.name = n;
    f.path = folder + sep + n;
    auto text = base::readFile(f.path);
    if (!text) return base::failWrap("read " + f.path, text.error());
    f.text = std::move(*text);
    d.files.push_back(std::move(f));
    if (auto st = readHosts(d, d.files.back(), d.files.size() - 1, parser); !st)
      return std::unexpected(st.error());
  }
  auto csv = base::readFile(folder + sep + "mapping.csv");
  if (!csv) return base::failWrap("read " + folder + sep + "mapping.csv", csv.error());
  auto rows = parseMapping(*csv);
  if (!rows) return base::failWrap(folder + sep + "mapping.csv", rows.error());
  d.rows = std::move(*rows);
  // One run's files hold each host once, and mapping.csv names exactly them.
  std::map<std::string, size_t> inFiles;
  for (size_t i = 0; i < d.hosts.size(); ++i) {
    // emplace() leaves an entry that is already there, so at->second is the first host of that
    // name and both files can be named.
    auto [at, fresh] = inFiles.emplace(d.hosts[i].host, i);
    if (!fresh) {
      return base::fail("the files are from two runs: host \"" + d.hosts[i].host + "\" is in " +
                        d.files[d.hosts[at->second].file].name + " and " +
                        d.files[d.hosts[i].file].name + ": run analyze --zabbix again");
    }
  }
  size_t mapped = 0;
  for (const auto& r : d.rows) {
    if (r.status == "left out") continue;
    ++mapped;
    auto it = inFiles.find(r.host);
    if (it == inFiles.end()) {
      return base::fail("mapping.csv does not match the import files: node " + r.nodeId +
                        " became host \"" + r.host + "\", which no file holds");
    }
    const DraftHost& h = d.hosts[it->second];
    if (h.nodeId != r.nodeId) {
      return base::fail("mapping.csv does not match the import files: host \"" + r.host +
                        "\" is node " + r.nodeId + " there and node " + h.nodeId + " in " +
                        d.files[h.file].name);
    }
  }
  // Rows that all match can still be too few: nine of them against ten hosts in the files pass the
  // loop above and are caught here.
  if (mapped != d.hosts.size()) {
    return base::fail("mapping.csv does not match the import files: it names " +
                      std::to_string(mapped) + " hosts, the files hold " +
                      std::to_string(d.hosts.size()));
  }
  // Sets, so each name comes once and in sorted order. `linked` gets the templates that hosts use
  // but no file defines; the definitions of all files are gathered first, as a host may link a
  // template from another file.
  std::set<std::string> generated, linked;
  for (const auto& f : d.files) generated.insert(f.templates.begin(), f.templates.end());
  for (const auto& h : d.hosts) {
    for (const auto& t : h.templates) {
      if (!generated.count(t)) linked.insert(t);
    }
  }
  d.generated.assign(generated.begin(), generated.end());
  d.linked.assign(linked.begin(), linked.end());
  for (auto [name, into] :
       {std::pair{"proxies.json", &d.proxies}, std::pair{"maintenance.json", &d.maintenance},
        std::pair{"actions.json", &d.actions}}) {
    // These three are optional: an absent one leaves its text as it was, but one that is listed
    // and cannot be read is an error.
    if (!holds(*here, name)) continue;
    auto text = base::readFile(folder + sep + name);
    if (!text) return base::failWrap("read " + folder + sep + name, text.error());
    *into = std::move(*text);
  }
  return d;
}

}  // namespace push
