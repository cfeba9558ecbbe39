// The run of `tarnwick push`: checks, plan, apply, verify.
#include "push/push.hpp"

#include <simdjson.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/files.hpp"
#include "json/writer.hpp"
#include "push/draft.hpp"
#include "push/refs.hpp"
#include "push/state.hpp"
#include "zabbix/csv.hpp"

namespace push {
namespace {

namespace dom = simdjson::dom;

// What the plan decides for one host of the files, and so which step handles it: New goes into an
// import, Changed and Adopt go to updateHost, Unchanged and Conflict get no update. The order
// matters, because run() tallies in counts[int(state)] and reads the tally back by number, from 0
// for New to 4 for Adopt. A new value needs a longer array there and a case in stateText.
enum class HostState { New, Unchanged, Changed, Conflict, Adopt };

// Gives the word for the state column of push-plan.csv. The switch has no default, and the empty
// return after it is reached only by a value outside the enum.
std::string_view stateText(HostState s) {
  switch (s) {
    case HostState::New:
      return "new";
    case HostState::Unchanged:
      return "unchanged";
    case HostState::Changed:
      return "changed";
    case HostState::Conflict:
      return "conflict";
    case HostState::Adopt:
      return "adopt";
  }
  return "";
}

// The plan for one host, kept at the same index as that host in Draft::hosts. differs feeds the
// plan's last column and can hold text even for an Unchanged host, when a second copy of it is to
// be deleted.
struct PlanRow {
  HostState state = HostState::New;
  std::vector<std::string> differs;
};

// The separator is added only once out holds something, so "a" and "b" with "; " give "a; b", and
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& v, std::string_view sep) {
  std::string out;
  for (const auto& x : v) (out.empty() ? out : out += sep) += x;
  return out;
}

std::string sep() {
  return std::string(1, base::pathSeparator());
}

// Builds one CSV line. The line ends in CRLF to match the header lines that run() and verify()
// write themselves.
std::string csvRow(std::initializer_list<std::string_view> cells) {
  std::string out;
  bool first = true;
  for (auto c : cells) {
    if (!first) out += ',';
    first = false;
    zabbix::appendCell(out, c);
  }
  return out + "\r\n";
}

// The import rules: what is missing is created, nothing is updated or deleted.
std::string importRules(int major) {
  std::string r = "{";
  // The 7.0 import takes host groups and template groups under separate rules, while 6.0 knows one
  // "groups" rule for both, so the key has to follow the files' version.
  r +=
      major >= 7
          ? "\"host_groups\":{\"createMissing\":true},\"template_groups\":{\"createMissing\":true},"
          : "\"groups\":{\"createMissing\":true},";
  r += "\"hosts\":{\"createMissing\":true},\"templates\":{\"createMissing\":true},"
       "\"templateLinkage\":{\"createMissing\":true},\"items\":{\"createMissing\":true},"
       "\"discoveryRules\":{\"createMissing\":true},\"triggers\":{\"createMissing\":true},"
       "\"valueMaps\":{\"createMissing\":true}}";
  return r;
}

// The file's document with only the hosts `keep` allows (by index in the file).
base::Result<std::string> subset(const ImportFile& f, const std::vector<bool>& keep, int major) {
  dom::parser parser;
  dom::element doc;
  if (auto err = parser.parse(f.text).get(doc))
    return base::fail(f.path + ": " + simdjson::error_message(err));
  dom::object ex;
  if (doc["zabbix_export"].get(ex)) return base::fail(f.path + ": no zabbix_export");
  std::string out = "{\"zabbix_export\":{";
  bool first = true;
  // The export is rebuilt member by member: everything but "hosts" is copied across unchanged
  // apart from whitespace, so templates and groups go along even when no host is kept.
  for (auto [k, v] : ex) {
    if (!first) out += ',';
    first = false;
    json::appendString(out, k);
    out += ':';
    if (k != "hosts") {
      out += simdjson::minify(v);
      continue;
    }
    out += '[';
    // i counts the hosts met, kept or not, because keep is indexed by position in the file. With
    // keep {false, true, false} only the second host is written. A host past the end of keep is
    // dropped. any tracks whether a comma is due, which i cannot tell once hosts are skipped.
    size_t i = 0;
    bool any = false;
    dom::array hosts;
    if (v.get(hosts)) return base::fail(f.path + ": hosts is not a list");
    for (dom::element h : hosts) {
      if (i < keep.size() && keep[i]) {
        if (any) out += ',';
        any = true;
        out += simdjson::minify(h);
      }
      ++i;
    }
    out += ']';
  }
  (void)major;
  return out + "}}";
}

// Builds the list of one-field objects that the API expects for links: "groupid" with ids 4 and 7
// gives [{"groupid":"4"},{"groupid":"7"}]. No ids give [].
std::string idList(std::string_view field, const std::vector<std::string>& ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    out += "{";
    json::appendString(out, field);
    out += ":";
    json::appendString(out, ids[i]);
    out += "}";
  }
  return out + "]";
}

// What the files carry, set on a host that exists: visible name, description,
// status, groups, the tags the files name (the host's others kept), the
// interface of the files' type, inventory; missing template links added. Its
// macros, other interfaces, template links and proxy stay.
base::Status updateHost(const base::Context& ctx, Api& api, const DraftHost& h,
                        const ServerHost& have, ServerState& s) {
  // The ids come from the state's map, so each group must be in it by now; run() creates the
  // lacking groups in step 3, before any host is updated.
  std::vector<std::string> groupIds;
  for (const auto& g : h.groups) groupIds.push_back(s.groups[g]);
  std::string p = "{\"hostid\":";
  json::appendString(p, have.id);
  p += ",\"name\":";
  json::appendString(p, h.name);
  p += ",\"description\":";
  json::appendString(p, h.description);
  p += ",\"status\":" + std::to_string(h.status);
  p += ",\"groups\":" + idList("groupid", groupIds);
  p += ",\"tags\":[";
  // host.update replaces the host's whole tag list, so tags to be kept must be sent again. The
  // server's tags whose names the files do not use go first, then the files' own. If the server
  // has env=a and site=b and the files say site=c, the result is env=a, site=c. Matching is by
  // name alone, so a name the files use loses all its former values.
  std::set<std::string> named;
  for (const auto& t : h.tags) named.insert(t.first);
  bool first = true;
  auto tag = [&](const std::pair<std::string, std::string>& t) {
    if (!first) p += ',';
    first = false;
    p += "{\"tag\":";
    json::appendString(p, t.first);
    p += ",\"value\":";
    json::appendString(p, t.second);
    p += "}";
  };
  for (const auto& t : have.tags) {
    if (!named.count(t.first)) tag(t);
  }
  for (const auto& t : h.tags) tag(t);
  p += "]";
  // Without inventory in the files both members are left out of the request, and the host's
  // inventory and its mode stay as they are.
  if (!h.inventory.empty()) {
    p += ",\"inventory_mode\":1,\"inventory\":{";
    bool f = true;
    for (const auto& [k, v] : h.inventory) {
      if (!f) p += ',';
      f = false;
      json::appendString(p, k);
      p += ':';
      json::appendString(p, v);
    }
    p += "}";
  }
  p += "}";
  // The host, its interface and its template links are changed by separate calls. An error in a
  // later one returns at once and leaves the earlier changes in place; a new push compares again
  // and carries on from there.
  if (auto r = api.result(ctx, "host.update", p); !r)
    return base::failWrap("host \"" + h.host + "\"", r.error());
  // The interface of the files' type: the main one updated, or one made.
  const ServerInterface* main = nullptr;
  for (const auto& i : have.interfaces) {
    if (i.iface.type == h.iface.type && i.main) main = &i;
  }
  std::string ip = "{";
  // An update names the interface by its own id, a create needs the host's id, the type and the
  // main flag. Address, port and useip follow in both cases.
  if (main != nullptr) {
    ip += "\"interfaceid\":";
    json::appendString(ip, main->id);
  } else {
    ip += "\"hostid\":";
    json::appendString(ip, have.id);
    ip += ",\"type\":" + std::to_string(h.iface.type) + ",\"main\":1";
    // Zabbix wants details for a new SNMP interface (type 2). The community is given as a macro,
    // so its value is looked up on the server and does not appear in the request. An existing
    // interface keeps its own details.
    if (h.iface.type == 2)
      ip += ",\"details\":{\"version\":2,\"community\":\"{$SNMP_COMMUNITY}\",\"bulk\":1}";
  }
  ip += ",\"ip\":";
  json::appendString(ip, h.iface.ip);
  ip += ",\"dns\":";
  json::appendString(ip, h.iface.dns);
  ip += ",\"port\":";
  json::appendString(ip, h.iface.port);
  ip += std::string(",\"useip\":") + (h.iface.useIp ? "1" : "0") + "}";
  if (auto r =
          api.result(ctx, main != nullptr ? "hostinterface.update" : "hostinterface.create", ip);
      !r)
    return base::failWrap("host \"" + h.host + "\"", r.error());
  // Only links the host lacks are collected, and host.massadd adds them without removing others.
  // The values in s.templates must be real ids here, which is why run() replaces its "imported"
  // marks before calling this.
  std::vector<std::string> missing;
  for (const auto& t : h.templates) {
    if (std::find(have.templates.begin(), have.templates.end(), t) == have.templates.end())
      missing.push_back(s.templates[t]);
  }
  if (!missing.empty()) {
    std::string m = "{\"hosts\":[{\"hostid\":";
    json::appendString(m, have.id);
    m += "}],\"templates\":" + idList("templateid", missing) + "}";
    if (auto r = api.result(ctx, "host.massadd", m); !r)
      return base::failWrap("host \"" + h.host + "\"", r.error());
  }
  return {};
}

// The objects of `list` (a JSON array text) whose `field` names no object of
// `method` yet, created one by one with their refs resolved.
base::Result<size_t> createMissing(const base::Context& ctx, Api& api, Refs& refs,
                                   const std::string& file, std::string_view list,
                                   std::string_view kind, std::string_view getMethod,
                                   std::string_view idField, std::string_view field,
                                   std::string_view createMethod) {
  dom::parser parser;
  dom::element root;
  // Text that does not parse or is not a list counts as nothing to create, not as an error.
  if (parser.parse(list.data(), list.size()).get(root)) return size_t(0);
  dom::array a;
  if (root.get(a)) return size_t(0);
  // Both vectors own their strings. The parser is used again for each answer below, and a new
  // parse invalidates the elements and views of the list read here.
  std::vector<std::string> names, texts;
  for (dom::element e : a) {
    std::string_view n;
    if (e[field].get(n))
      return base::fail(file + ": an object without \"" + std::string(field) + "\"");
    names.emplace_back(n);
    texts.push_back(simdjson::minify(e));
  }
  std::map<std::string, std::string> have;
  if (auto st = idsByName(ctx, api, getMethod, idField, field, names, have); !st)
    return std::unexpected(st.error());
  size_t made = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    // An object that already exists is not changed, but its id is still recorded, so that later
    // objects naming it can be resolved.
    if (auto it = have.find(names[i]); it != have.end()) {
      refs.add(std::string(kind), names[i], it->second);
      continue;
    }
    // References are resolved just before each create and not for the whole list at once, so an
    // object can refer to one made earlier in the same list.
    auto params = refs.resolve(ctx, texts[i]);
    if (!params)
      return base::failWrap(file + ": " + std::string(kind) + " \"" + names[i] + "\"",
                            params.error());
    auto r = api.result(ctx, createMethod, *params);
    if (!r)
      return base::failWrap(file + ": " + std::string(kind) + " \"" + names[i] + "\"", r.error());
    // The create calls answer with a list under the plural of the id field, so "proxyid" is read
    // from "proxyids". If no id can be read there, the object still counts as made and only its
    // entry in refs is left out.
    dom::element res;
    dom::array ids;
    std::string_view id;
    if (!parser.parse(*r).get(res) && !res[std::string(idField) + "s"].get(ids) && ids.size() > 0 &&
        !ids.at(0).get(id))
      refs.add(std::string(kind), names[i], std::string(id));
    ++made;
  }
  return made;
}

// A member of a file of the API's objects, as JSON text ("" when absent).
std::string member(const std::string& text, std::string_view name) {
  // Empty text, text that does not parse and a missing member all give "", which callers take as
  // nothing to do. A member that is an empty list gives "[]", which is not empty.
  if (text.empty()) return {};
  dom::parser parser;
  dom::element root, v;
  if (parser.parse(text).get(root) || root[name].get(v)) return {};
  return simdjson::minify(v);
}

// The verify step: every mapped node a host as the mapping says, every node
// left out absent.
base::Status verify(const base::Context& ctx, Api& api, const Draft& d, int major,
                    const Progress& p) {
  // The server is read afresh, so the check rests on what Zabbix now holds and not on the plan or
  // on the state run() kept while applying it.
  auto s = readState(ctx, api, d, major);
  if (!s) return std::unexpected(s.error());
  auto ours = tarnwickHosts(ctx, api, major);
  if (!ours) return std::unexpected(ours.error());
  std::map<std::string, const DraftHost*> byName;
  for (const auto& h : d.hosts) byName[h.host] = &h;
  std::string csv = "node_id,host_name,difference\r\n";
  size_t same = 0, differ = 0, missing = 0, leftOut = 0, present = 0, rows = 0;
  std::set<std::string> leftIds;
  for (const auto& r : d.rows) {
    if (r.status == "left out") {
      leftIds.insert(r.nodeId);
      ++leftOut;
      continue;
    }
    // The pointer is used without a test: each row not marked "left out" must name a host of the
    // files. The draft has to be matched against mapping.csv before it gets here.
    const DraftHost& want = *byName[r.host];
    auto it = s->hosts.find(r.host);
    std::vector<std::string> diffs;
    if (it == s->hosts.end()) {
      diffs.push_back("not in Zabbix");
      ++missing;
    } else {
      const ServerHost& have = it->second;
      if (have.nodeId != r.nodeId)
        diffs.push_back(have.nodeId.empty() ? "a host of this name that tarnwick did not make"
                                            : "the host of node " + have.nodeId);
      // The expected host is the files' host with status, groups and templates taken from the
      // mapping row. The visible name is copied from the server so that it cannot differ, and tags
      // and macros are emptied because the mapping has no columns for them.
      DraftHost asMapped = want;
      asMapped.status = r.status == "disabled" ? 1 : 0;
      asMapped.groups = r.groups;
      asMapped.templates = r.templates;
      asMapped.tags.clear();
      asMapped.macros.clear();
      asMapped.name = have.name;
      for (auto& x : differences(asMapped, have, *s)) diffs.push_back(std::move(x));
      const ServerInterface* main = nullptr;
      for (const auto& i : have.interfaces) {
        if (i.iface.type == want.iface.type && i.main) main = &i;
      }
      if (main != nullptr && interfaceText(main->iface) != r.interfaceCell)
        diffs.push_back("interface " + interfaceText(main->iface) + ", the mapping says " +
                        r.interfaceCell);
      if (want.proxy.empty() && want.proxyGroup.empty() && !have.proxyId.empty())
        diffs.push_back("monitored by a proxy the files do not name");
      // copies holds the hosts beyond the one in s->hosts, hence the + 1: one copy is reported as
      // 2 hosts of this name.
      if (auto c = s->copies.find(r.host); c != s->copies.end())
        diffs.push_back(std::to_string(c->second.size() + 1) + " hosts of this name in Zabbix");
      if (diffs.empty()) {
        ++same;
      } else {
        ++differ;
      }
    }
    for (const auto& x : diffs) csv += csvRow({r.nodeId, r.host, x});
    // rows counts differences, while differ and missing count hosts. A host with three differences
    // adds 3 here and 1 to differ.
    rows += diffs.size();
  }
  for (const auto& h : *ours) {
    if (leftIds.count(h.nodeId)) {
      ++present;
      csv += csvRow({h.nodeId, h.host, "a node left out of the files is a host in Zabbix"});
      ++rows;
    }
  }
  // The file is written even without differences, then holding only its header, so a result from
  // an earlier run does not linger.
  const std::string path = d.folder + sep() + "verify.csv";
  if (auto st = base::writeFileAtomic(path, csv); !st)
    return base::failWrap("write " + path, st.error());
  if (p.say) {
    p.say("verify: " + std::to_string(same) + " hosts as the mapping says, " +
          std::to_string(differ) + " differ, " + std::to_string(missing) + " missing; " +
          std::to_string(leftOut - present) + " of " + std::to_string(leftOut) +
          " nodes left out absent");
  }
  if (rows > 0) {
    return base::fail("verify: " + std::to_string(rows) + " differences, listed in " + path);
  }
  return {};
}

}  // namespace

// Runs a push from end to end. Checks of the draft, the server version, the account and the linked
// templates come first and can stop the run before Zabbix is changed. The steps after the plan
// follow their dependencies: proxies and groups before hosts, hosts before the updates,
// maintenance and actions. Nothing is rolled back on an error; what was made stays, and the next
// run finds it as existing.
base::Status run(const base::Context& ctx, const Options& o, const Progress& p) {
  auto step = [&](int k, int n, const std::string& name) {
    if (p.step) p.step(k, n, name);
  };
  auto draft = readDraft(o.in);
  if (!draft) return std::unexpected(draft.error());
  Draft& d = *draft;
  auto api = newApi(o.api);
  if (!api) return std::unexpected(api.error());
  if (o.api.Token.empty())
    return base::fail("set ZABBIX_API_TOKEN in the environment (an API token of Zabbix)");
  auto version = (*api)->probe(ctx);
  if (!version) return std::unexpected(version.error());
  // The added dot makes the match end at a whole number: files for "7.0" fit a server 7.0.5 but
  // not 7.2.1. For the message the server's version is cut at its second dot, so 7.2.1 is
  // suggested as 7.2.
  if (!version->starts_with(d.version + ".")) {
    const std::string server = version->substr(0, version->find('.', version->find('.') + 1));
    return base::fail("Zabbix at " + (*api)->url() + " is " + *version + ", the files are for " +
                      d.version + ": push them to a Zabbix " + d.version +
                      " server, or run analyze --zabbix --zabbix-version " + server +
                      " for this one; nothing was changed");
  }
  const int major = d.version == "7.0" ? 7 : 6;
  Api& a = **api;
  // The token, and what the account may do, before anything else.
  if (auto r = a.result(ctx, "host.get", "{\"countOutput\":true,\"limit\":1}"); !r)
    return std::unexpected(r.error());
  // Both an absent member ("") and an empty list ("[]") mean there is nothing to create.
  const bool needProxies =
      !member(d.proxies, "proxies").empty() && member(d.proxies, "proxies") != "[]";
  const bool needProxyGroups =
      !member(d.proxies, "proxy_groups").empty() && member(d.proxies, "proxy_groups") != "[]";
  if (major >= 7 && !o.verifyOnly) {
    std::string q = "{\"token\":";
    json::appendString(q, o.api.Token);
    q += "}";
    Answer who = a.callBare(ctx, "user.checkAuthentication", q);
    if (who.ok) {
      dom::parser parser;
      dom::element e;
      // The type is accepted as a string or as a number. It stays 0 when it cannot be read, and
      // then neither check below applies and the API itself decides on each call.
      int64_t type = 0;
      std::string_view t;
      if (!parser.parse(who.result).get(e)) {
        if (!e["type"].get(t))
          type = std::atoi(std::string(t).c_str());
        else if (e["type"].get(type))
          type = 0;
      }
      if (type > 0 && type < 2)
        return base::fail(
            "the account of ZABBIX_API_TOKEN may not create hosts (a Zabbix user, not an admin)");
      if (type > 0 && type < 3 && (needProxies || needProxyGroups))
        return base::fail(std::string("the account of ZABBIX_API_TOKEN may not create ") +
                          (needProxyGroups ? "proxy groups" : "proxies") +
                          " (only a Super admin may)");
    }
  }
  // A verify-only run ends here, before the plan, so it changes nothing in Zabbix and leaves
  // push-plan.csv alone.
  if (o.verifyOnly) {
    step(1, 1, "verify");
    return verify(ctx, a, d, major, p);
  }
  const int steps = 8;
  step(1, steps, "plan");
  auto state = readState(ctx, a, d, major);
  if (!state) return std::unexpected(state.error());
  // This is a snapshot from before the changes. Later steps add new groups and templates to it by
  // hand, but its hosts stay as they were when the plan was made.
  ServerState& s = *state;
  // Templates the files link that Zabbix lacks: named with their hosts, nothing changed.
  std::map<std::string, std::vector<std::string>> lacking;
  for (const auto& h : d.hosts) {
    for (const auto& t : h.templates) {
      // A template is lacking only if neither the server has it nor the files declare it, since
      // generated ones arrive with the import in step 4.
      if (!s.templates.count(t) &&
          std::find(d.generated.begin(), d.generated.end(), t) == d.generated.end())
        lacking[t].push_back(h.host);
    }
  }
  if (!lacking.empty()) {
    std::string text = "Zabbix lacks " + std::to_string(lacking.size()) +
                       (lacking.size() == 1 ? " template" : " templates") +
                       " the files link (or the account may not read them); nothing was changed:";
    bool first = true;
    for (const auto& [t, hosts] : lacking) {
      text += first ? " " : "; ";
      first = false;
      text += "\"" + t + "\" (" + std::to_string(hosts.size()) +
              (hosts.size() == 1 ? " host: " : " hosts: ");
      for (size_t i = 0; i < hosts.size() && i < 5; ++i) text += (i ? ", " : "") + hosts[i];
      if (hosts.size() > 5) text += ", ...";
      text += ")";
    }
    return base::fail(text);
  }
  std::vector<PlanRow> plan(d.hosts.size());
  std::vector<std::string> twins;  // ids of the copies to delete
  size_t counts[5] = {0, 0, 0, 0, 0};
  for (size_t i = 0; i < d.hosts.size(); ++i) {
    const DraftHost& h = d.hosts[i];
    auto it = s.hosts.find(h.host);
    PlanRow& r = plan[i];
    if (it == s.hosts.end()) {
      r.state = HostState::New;
    } else if (!h.nodeId.empty() && it->second.nodeId == h.nodeId) {
      r.differs = differences(h, it->second, s);
      r.state = r.differs.empty() ? HostState::Unchanged : HostState::Changed;
    } else {
      r.differs = differences(h, it->second, s);
      r.differs.insert(r.differs.begin(),
                       it->second.nodeId.empty()
                           ? std::string("not made by tarnwick (no orion.node_id tag)")
                           : "made by tarnwick for node " + it->second.nodeId);
      r.state = o.adoptExisting ? HostState::Adopt : HostState::Conflict;
    }
    ++counts[int(r.state)];
    // Copies of a host tarnwick made for this node: what a push meets when
    // an earlier one, stopped, left its last import running in the server.
    if (auto c = s.copies.find(h.host); c != s.copies.end() && !h.nodeId.empty() &&
                                        it != s.hosts.end() && it->second.nodeId == h.nodeId) {
      for (const auto& x : c->second) {
        // Only copies carrying the same node id are marked for deletion; another host that merely
        // shares the name is left alone. The state is not changed by this, so an Unchanged host
        // can still have a copy removed in step 5.
        if (x.nodeId != h.nodeId) continue;
        twins.push_back(x.id);
        r.differs.push_back("made twice (two imports at once): the later copy, host id " + x.id +
                            ", deleted");
      }
    }
  }
  {
    std::string csv = "host_name,state,differs\r\n";
    for (size_t i = 0; i < d.hosts.size(); ++i) {
      std::string what = joined(plan[i].differs, "; ");
      if (plan[i].state == HostState::Adopt)
        what =
            "takes the files' visible name, description, status, groups, tags, interface, "
            "inventory and template links (its macros, other links and proxy kept): " +
            what;
      if (plan[i].state == HostState::Conflict) what = "left as it is: " + what;
      csv += csvRow({d.hosts[i].host, stateText(plan[i].state), what});
    }
    const std::string path = d.folder + sep() + "push-plan.csv";
    if (auto st = base::writeFileAtomic(path, csv); !st)
      return base::failWrap("write " + path, st.error());
  }
  if (p.say) {
    p.say("plan: " + std::to_string(d.hosts.size()) + " hosts in " +
          std::to_string(d.files.size()) + (d.files.size() == 1 ? " file: " : " files: ") +
          std::to_string(counts[0]) + " new, " + std::to_string(counts[1]) + " unchanged, " +
          std::to_string(counts[2]) + " changed, " + std::to_string(counts[3]) +
          (counts[3] == 1 ? " conflict" : " conflicts") +
          (o.adoptExisting ? ", " + std::to_string(counts[4]) + " adopted" : std::string()) +
          " (zabbix" + sep() + "push-plan.csv)");
  }
  // A dry run stops after the plan is written and reported. The calls before this point only read
  // from Zabbix.
  if (o.dryRun) return {};

  Refs refs(a, major);
  // Proxies and proxy groups.
  step(2, steps, "proxies");
  // Groups go before proxies because createMissing puts their ids in refs, where a proxy that
  // names its group can then be resolved.
  if (needProxyGroups && major >= 7) {
    auto made =
        createMissing(ctx, a, refs, "proxies.json", member(d.proxies, "proxy_groups"), "proxygroup",
                      "proxygroup.get", "proxy_groupid", "name", "proxygroup.create");
    if (!made) return std::unexpected(made.error());
  }
  if (needProxies) {
    auto made = createMissing(ctx, a, refs, "proxies.json", member(d.proxies, "proxies"), "proxy",
                              "proxy.get", "proxyid", major >= 7 ? "name" : "host", "proxy.create");
    if (!made) return std::unexpected(made.error());
  }
  // Host groups.
  step(3, steps, "host groups");
  {
    // The groups of all hosts in the files are gathered, in a set so that a shared one is created
    // once. Each new id goes into s.groups, where updateHost looks it up.
    std::set<std::string> want;
    for (const auto& h : d.hosts) want.insert(h.groups.begin(), h.groups.end());
    for (const auto& g : want) {
      if (s.groups.count(g)) continue;
      std::string q = "{\"name\":";
      json::appendString(q, g);
      q += "}";
      auto r = a.result(ctx, "hostgroup.create", q);
      if (!r) return base::failWrap("host group \"" + g + "\"", r.error());
      dom::parser parser;
      dom::element e;
      std::string_view id;
      if (!parser.parse(*r).get(e) && !e["groupids"].at(0).get(id)) s.groups[g] = std::string(id);
    }
  }
  // The generated templates and the new hosts, file by file.
  step(4, steps, "templates and hosts");
  size_t created = 0;
  for (size_t f = 0; f < d.files.size(); ++f) {
    const ImportFile& file = d.files[f];
    // keep gets one entry per host of this file, in file order, to match the positions subset()
    // counts. This relies on d.hosts being in file order. Hosts planned as Unchanged, New,
    // Conflict give {false, true, false}, and fresh becomes 1.
    std::vector<bool> keep;
    size_t fresh = 0;
    for (size_t i = 0; i < d.hosts.size(); ++i) {
      if (d.hosts[i].file != f) continue;
      keep.push_back(plan[i].state == HostState::New);
      fresh += keep.back();
    }
    bool templatesMissing = false;
    for (const auto& t : file.templates)
      templatesMissing = templatesMissing || !s.templates.count(t);
    if (p.hosts) p.hosts(f + 1, d.files.size(), created);
    // A file is imported if it brings a new host or a template the server lacks. On a repeated
    // push with neither, the import is skipped.
    if (fresh == 0 && !templatesMissing) continue;
    auto doc = subset(file, keep, major);
    if (!doc) return std::unexpected(doc.error());
    std::string q = "{\"format\":\"json\",\"rules\":" + importRules(major) + ",\"source\":";
    json::appendString(q, *doc);
    q += "}";
    // The raw answer is used here instead of result(), so that a refused token, a failed call and
    // a refused file each get their own message.
    Answer r = a.call(ctx, "configuration.import", q);
    if (!r.ok) {
      if (Api::refusedToken(r))
        return base::fail("Zabbix refused the API token: check ZABBIX_API_TOKEN");
      if (r.isFault) return base::failWrap(file.path, r.fault);
      return base::fail(file.path + ": Zabbix refused the file: " + r.error.text());
    }
    // "imported" is a mark and not an id. It only shows later files that the template exists, and
    // the real ids are fetched in step 5.
    for (const auto& t : file.templates) s.templates[t] = "imported";
    created += fresh;
    if (p.hosts) p.hosts(f + 1, d.files.size(), created);
  }
  // Hosts that the plan allows to change: tarnwick's own, and adopted ones.
  step(5, steps, "hosts to update");
  // Copies go before the updates, and even if no host is to be updated.
  if (!twins.empty()) {
    std::string ids = "[";
    for (size_t i = 0; i < twins.size(); ++i) {
      if (i) ids += ',';
      json::appendString(ids, twins[i]);
    }
    if (auto r = a.result(ctx, "host.delete", ids + "]"); !r) return std::unexpected(r.error());
  }
  {
    bool any = false;
    for (const auto& r : plan)
      any = any || r.state == HostState::Changed || r.state == HostState::Adopt;
    if (any) {
      // Ids of the templates imported above.
      std::map<std::string, std::string> ids;
      if (auto st = idsByName(ctx, a, "template.get", "templateid", "host", d.generated, ids); !st)
        return std::unexpected(st.error());
      for (const auto& [k, v] : ids) s.templates[k] = v;
      for (size_t i = 0; i < d.hosts.size(); ++i) {
        if (plan[i].state != HostState::Changed && plan[i].state != HostState::Adopt) continue;
        if (auto st = updateHost(ctx, a, d.hosts[i], s.hosts[d.hosts[i].host], s); !st) return st;
      }
    }
  }
  step(6, steps, "maintenance");
  // Maintenance is created after the imports, when the hosts and groups it may refer to exist. As
  // with the proxies, one whose name is already on the server is not updated.
  if (std::string list = member(d.maintenance, "maintenances"); !list.empty()) {
    auto made = createMissing(ctx, a, refs, "maintenance.json", list, "maintenance",
                              "maintenance.get", "maintenanceid", "name", "maintenance.create");
    if (!made) return std::unexpected(made.error());
  }
  step(7, steps, "actions");
  // User groups come first so that their ids are in refs when the actions are resolved.
  if (std::string list = member(d.actions, "user_groups"); !list.empty()) {
    auto made = createMissing(ctx, a, refs, "actions.json", list, "usergroup", "usergroup.get",
                              "usrgrpid", "name", "usergroup.create");
    if (!made) return std::unexpected(made.error());
  }
  if (std::string list = member(d.actions, "actions"); !list.empty()) {
    auto made = createMissing(ctx, a, refs, "actions.json", list, "action", "action.get",
                              "actionid", "name", "action.create");
    if (!made) return std::unexpected(made.error());
  }
  step(8, steps, "verify");
  return verify(ctx, a, d, major, p);
}

}  // namespace push
