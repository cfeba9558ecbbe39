/*
 * Plans how Zabbix reaches each host, from the monitoring facts of the estate: proxies and their
 * groups, SNMP details, maintenance periods and the macros a user must set. The PollingPlanner
 * constructor indexes nodes and credentials, then builds the engine rows, the pools' groups and
 * the notes on unread parts. After that host takes one node at a time and writes to its HostPlan
 * and to shared counters. notes and finish come last, since one empties the macro list and the
 * other sorts the maintenances that host reaches by index. Without monitoring facts m_ stays null
 * and these calls do nothing.
 */
#include "zabbix/polling.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"
#include "base/time.hpp"
#include "zabbix/address.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/polling_planner.hpp"
#include "zabbix/safe_text.hpp"

namespace zabbix {
namespace {

constexpr std::string_view kCommunity = "{$SNMP_COMMUNITY}";
constexpr std::string_view kSecurityName = "{$SNMPV3_SECURITYNAME}";
constexpr std::string_view kContextName = "{$SNMPV3_CONTEXTNAME}";
constexpr std::string_view kAuthPass = "{$SNMPV3_AUTHPASS}";
constexpr std::string_view kPrivPass = "{$SNMPV3_PRIVPASS}";
// The protocols an SNMPv3 interface gets when its credential's are unknown.
constexpr std::string_view kAssumedAuth = "SHA1", kAssumedPriv = "AES128";
// The longest text of an interface's context name.
constexpr size_t kContextNameMax = 255;
// The longest names of a proxy group and a maintenance period.
constexpr size_t kProxyGroupNameMax = 255, kMaintenanceNameMax = 128;
// A maintenance's shortest period.
constexpr int64_t kPeriodMin = 300;

// Orion's method names without case, '-', '_' and spaces.
std::string methodKey(std::string_view s) {
  // "SHA-256" becomes "SHA256" and "aes_192c" becomes "AES192C", so the tables need no row for
  // such variants.
  std::string k;
  for (char c : s) {
    if (c == '-' || c == '_' || c == ' ' || c == '\t') continue;
    k += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  return k;
}

// An empty zabbix means the method is known and stands for no protection; a name absent from the
// table is another matter, which methodOf reports as nullopt and v3 refuses.
struct MethodName {
  std::string_view orion;  // as methodKey writes it
  std::string_view zabbix;
};
// Orion's names (Orion.SNMPv3Credentials, the node's SNMPv3 settings) and
// Zabbix's.
constexpr std::array kAuthMethods{
    MethodName{"", ""},
    MethodName{"NONE", ""},
    MethodName{"MD5", "MD5"},
    MethodName{"SHA", "SHA1"},
    MethodName{"SHA1", "SHA1"},
    MethodName{"SHA224", "SHA224"},
    MethodName{"SHA256", "SHA256"},
    MethodName{"SHA384", "SHA384"},
    MethodName{"SHA512", "SHA512"},
};
constexpr std::array kPrivMethods{
    MethodName{"", ""},
    MethodName{"NONE", ""},
    MethodName{"DES", "DES"},
    MethodName{"DES56", "DES"},
    MethodName{"AES", "AES128"},
    MethodName{"AES128", "AES128"},
    MethodName{"AES192", "AES192"},
    MethodName{"AES256", "AES256"},
    MethodName{"AES192C", "AES192C"},
    MethodName{"AES256C", "AES256C"},
};

template <size_t N>
std::optional<std::string_view> methodOf(const std::array<MethodName, N>& table,
                                         std::string_view orion) {
  const std::string k = methodKey(base::trimAsciiSpace(orion));
  for (const auto& m : table) {
    if (m.orion == k) return m.zabbix;
  }
  return std::nullopt;
}

// The port Orion's AgentPort text names, or none.
std::optional<int> portOf(std::string_view text) {
  text = base::trimAsciiSpace(text);
  // Five digits at most keep v within 99999, so the int cannot overflow before the range check.
  // "00161" gives 161; "0", "70000" and "+161" give none.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > 65535) return std::nullopt;
  return v;
}

bool primary(const estate::Engine& g) {
  return base::asciiEqualFold(base::trimAsciiSpace(g.ServerType), "Primary");
}

std::string plainText(std::string_view s, size_t maxChars) {
  return safeText(base::cutChars(base::trimAsciiSpace(base::replaceInvalidUTF8(s)), maxChars),
                  Field::Plain);
}

// The macro `base` with the context of credential `c`, or plain.
std::string macroOf(std::string_view base, const estate::Credential* c) {
  if (c == nullptr) return std::string(base);
  return credentialMacro(base, c->Name, c->ID);
}

}  // namespace

std::optional<std::string> quotedContext(std::string_view name) {
  // A backslash at the end would escape the closing quote and leave the context open, so such a
  // name is refused. Quotes inside are escaped: a"b becomes "a\"b".
  if (!base::validUTF8(name) || name.ends_with('\\')) return std::nullopt;
  std::string out = "\"";
  for (char c : name) {
    if ((unsigned char)c < 0x20 || c == 0x7f) return std::nullopt;
    if (c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string credentialMacro(std::string_view base, std::string_view name, int64_t id) {
  if (name.empty()) return std::string(base);
  // base has to end in '}', which is dropped here and put back after the context:
  // {$SNMP_COMMUNITY} with the name core gives {$SNMP_COMMUNITY:"core"}.
  const std::string_view open = base.substr(0, base.size() - 1);  // without the '}'
  if (auto q = quotedContext(name)) {
    std::string m = std::string(open) + ":" + *q + "}";
    // Measured on the finished macro, with quotes and escapes counted. A name that is too long or
    // cannot be quoted is replaced by the credential's ID, so two long names do not collapse into
    // one macro as they could if cut.
    if (base::charCount(m) <= kSnmpFieldMax) return m;
  }
  return std::string(open) + ":\"" + std::string(kCredentialContextPrefix) + std::to_string(id) +
         "\"}";
}

std::optional<std::string_view> authProtocolOf(std::string_view orion) {
  return methodOf(kAuthMethods, orion);
}

std::optional<std::string_view> privProtocolOf(std::string_view orion) {
  return methodOf(kPrivMethods, orion);
}

std::vector<std::string> partialLines(const estate::Monitoring& m) {
  std::vector<std::string> lines;
  if (m.Account) {
    for (const auto& l : m.Account->Limitations) {
      lines.push_back("The account that read the estate has Orion limitation " +
                      std::to_string(l.ID) + " (" +
                      base::replaceInvalidUTF8(base::trimAsciiSpace(l.Definition)) +
                      "): Orion returned only what it lets the account see, so the estate may "
                      "hold nodes, interfaces and volumes this document lacks.");
    }
  }
  for (const estate::MissingPart& p : m.Missing) {
    // The reason as one clause: without a "not read: " of its own and a
    // closing full stop.
    std::string_view why = base::trimAsciiSpace(p.Reason);
    // The ten characters are "not read: ". The final full stops go too, because the line built
    // below adds its own: "not read: timeout." ends as "could not be read: timeout."
    if (why.starts_with("not read: ")) why.remove_prefix(10);
    while (why.ends_with('.')) why.remove_suffix(1);
    lines.push_back(base::replaceInvalidUTF8(base::trimAsciiSpace(p.Part)) +
                    " could not be read: " + base::replaceInvalidUTF8(why) + ".");
  }
  return lines;
}

// --- The planner.

PollingPlanner::PollingPlanner(const estate::Estate& e, const PlanOptions& o, Plan& plan)
    : e_(e), o_(o), plan_(plan) {
  // Leaving here keeps m_ null, the sign by which host, notes and finish know there is nothing to
  // plan.
  if (!e.Monitoring) return;
  m_ = &*e.Monitoring;
  plan_.monitoring.present = true;
  plan_.monitoring.proxyLinks = o.proxies;
  // When no extraction time is set since_ is not assigned, and window takes 0 as no start for a
  // period.
  if (!e.Source.ExtractedAt.isZero()) since_ = e.Source.ExtractedAt.unix;
  if (m_->Nodes) {
    // try_emplace keeps the first of two entries with the same NodeID. The index points into
    // m_->Nodes, so the estate has to outlive the planner unchanged.
    for (size_t i = 0; i < m_->Nodes->size(); ++i) nodeOf_.try_emplace((*m_->Nodes)[i].NodeID, i);
  }
  if (m_->Credentials) {
    for (size_t i = 0; i < m_->Credentials->size(); ++i)
      credentialOf_.try_emplace((*m_->Credentials)[i].ID, i);
  }
  // pools looks engines up in engineOf_ and reads their proxies' addresses, so engines has to run
  // first.
  engines();
  pools();
  partial();
}

std::string_view PollingPlanner::keep(std::string s) {
  // The view points into plan_.texts, where equal texts share one entry, so it is usable only
  // while the plan keeps that set.
  return *plan_.texts.insert(std::move(s)).first;
}

void PollingPlanner::why(HostPlan& h, std::string s) {
  h.why.push_back(keep(std::move(s)));
}

// Each engine a row; each additional one a proxy, named after its server
// (else its display name, else its ID), each name once.
void PollingPlanner::engines() {
  if (!m_->Engines) return;
  auto& mp = plan_.monitoring;
  NameTable names;
  for (const estate::Engine& g : *m_->Engines) {
    EnginePlan row;
    row.id = g.ID;
    row.name = plainText(
        !base::trimAsciiSpace(g.DisplayName).empty() ? g.DisplayName : g.ServerName, kHostNameMax);
    row.type = plainText(g.ServerType, kHostNameMax);
    row.nodes = g.Nodes;
    row.interfaces = g.Interfaces;
    row.volumes = g.Volumes;
    // The main engine gets no proxy, and its row.proxy stays SIZE_MAX, which pools and proxy test
    // to keep its nodes on the server.
    if (primary(g)) {
      row.why = "the main polling engine: its nodes stay on the Zabbix server";
    } else if (engineOf_.count(g.ID) != 0) {
      row.why = "a second engine of this ID: its nodes are the first's";
    } else {
      ProxyPlan p;
      p.engine = g.ID;
      std::string name = hostName(g.ServerName);
      if (name.empty()) name = hostName(g.DisplayName);
      if (name.empty()) name = "orion-engine-" + std::to_string(g.ID);
      // A name already taken gets the engine's ID, with the name cut so that the tail still fits
      // in kHostNameMax: a second "poller" with ID 7 becomes "poller-7". If that is taken too, the
      // loop below tries "orion-engine-7-2", then -3, until one is free.
      if (names.has(name)) {
        const std::string tail = "-" + std::to_string(g.ID);
        name = std::string(base::cutChars(name, kHostNameMax - tail.size())) + tail;
      }
      for (int k = 2; names.has(name); ++k)
        name = "orion-engine-" + std::to_string(g.ID) + "-" + std::to_string(k);
      p.name = name;
      // An IPv6 address that zabbixIpv6 does not accept is stored as fullIpv6 writes it. Text that
      // is no address leaves p.address empty, and pools then keeps this proxy out of any group.
      const std::string_view ip = base::trimAsciiSpace(g.IP);
      if (ipv4(ip) || (ipv6(ip) && zabbixIpv6(ip)))
        p.address = std::string(ip);
      else if (ipv6(ip))
        p.address = fullIpv6(ip);
      row.proxy = mp.proxies.size();
      mp.proxies.push_back(std::move(p));
      names.add(keep(mp.proxies.back().name));
    }
    // Done before the push, so size() is this row's index. For a repeated ID the first row stays
    // the one that nodes and pools find.
    engineOf_.try_emplace(g.ID, mp.engines.size());
    mp.engines.push_back(std::move(row));
  }
}

// In 7.0 each HA pool of additional engines a proxy group of their proxies.
void PollingPlanner::pools() {
  if (!m_->EnginePools) return;
  auto& mp = plan_.monitoring;
  const bool v70 = o_.version == Version::V70;
  NameTable names;
  for (const estate::EnginePool& pool : *m_->EnginePools) {
    std::vector<size_t> members;  // engine rows
    bool withPrimary = false;
    // Unknown engine IDs are passed over and a repeated one counts once. The main engine is noted
    // because its presence rules out a group for the whole pool.
    for (int64_t id : pool.EngineIDs) {
      auto it = engineOf_.find(id);
      if (it == engineOf_.end()) continue;
      EnginePlan& row = mp.engines[it->second];
      if (row.proxy == SIZE_MAX) withPrimary = true;
      if (std::find(members.begin(), members.end(), it->second) == members.end())
        members.push_back(it->second);
    }
    const std::string pool_ = noteQuote(pool.Name);
    for (size_t r : members) {
      EnginePlan& row = mp.engines[r];
      // (The first pool's note is kept.)
      if (row.proxy == SIZE_MAX || row.group != SIZE_MAX || !row.why.empty()) continue;
      ProxyPlan& p = mp.proxies[row.proxy];
      // The reasons are tried from the widest to the narrowest: version, then the pool, then this
      // proxy's address. A proxy that can be grouped gets no note.
      if (!v70) {
        row.why = "in HA pool " + pool_ + ": Zabbix 6.0 has no proxy groups, its own proxy";
      } else if (withPrimary) {
        row.why = "in HA pool " + pool_ + " with the main engine: its own proxy, no group";
      } else if (p.address.empty()) {
        row.why = "in HA pool " + pool_ +
                  ": no IP address a proxy group takes as the proxy's address, its own proxy";
      }
    }
    if (!v70 || withPrimary || members.empty()) continue;
    std::string name = plainText(pool.Name, kProxyGroupNameMax);
    if (name.empty()) name = "orion-pool-" + std::to_string(pool.ID);
    if (names.has(name)) name = "orion-pool-" + std::to_string(pool.ID);
    for (int k = 2; names.has(name); ++k)
      name = "orion-pool-" + std::to_string(pool.ID) + "-" + std::to_string(k);
    // Members that can still join are counted before the group is made, since an empty group would
    // otherwise be planned when each member lacks an address or belongs to an earlier pool. With
    // two members, one without address, grouped is 1 and the group holds one proxy.
    size_t grouped = 0;
    for (size_t r : members) {
      EnginePlan& row = mp.engines[r];
      if (row.group == SIZE_MAX && !mp.proxies[row.proxy].address.empty()) ++grouped;
    }
    if (grouped == 0) continue;
    const size_t g = mp.groups.size();
    mp.groups.push_back({name, pool.ID, 0});
    names.add(keep(mp.groups.back().name));
    for (size_t r : members) {
      EnginePlan& row = mp.engines[r];
      ProxyPlan& p = mp.proxies[row.proxy];
      // This has to agree with the count above, or the group could end up empty.
      if (row.group != SIZE_MAX || p.address.empty()) continue;
      row.group = g;
      p.group = g;
    }
  }
}

// What the document lacks: the account's limitations and the parts not read,
// on the page and on the rows each concerns.
void PollingPlanner::partial() {
  plan_.monitoring.partial = partialLines(*m_);
  if (m_->Account && !m_->Account->Limitations.empty()) {
    std::string ids;
    // The comma is added only once ids holds something, so limitations 3 and 7 give "3, 7".
    for (const auto& l : m_->Account->Limitations)
      (ids.empty() ? ids : ids += ", ") += std::to_string(l.ID);
    limited_ = keep("read through Orion account limitation" +
                    std::string(m_->Account->Limitations.size() == 1 ? " " : "s ") + ids +
                    ": nodes outside it are not in the document");
  }
  // Ties the name of a part to the note list it affects, held as a pointer to member so that one
  // loop can fill different lists. host later copies them to the hosts they concern.
  struct Row {
    std::string_view part;
    std::vector<std::string_view> PollingPlanner::*rows;
    std::string_view what;
  };
  static constexpr Row kRows[] = {
      {"Orion.Nodes", &PollingPlanner::snmpRows_,
       "SNMP version and port not read: SNMPv2c on port 161"},
      {"Orion.Nodes.UnManageUntil", &PollingPlanner::unmanagedRows_,
       "unmanage end not read: no maintenance period"},
      {"Orion.NodeSettings", &PollingPlanner::snmpRows_,
       "read credential not read: the credential macros without context"},
      {"Orion.Credential", &PollingPlanner::credentialRows_,
       "credential names not read: the credential macros without context"},
      {"Orion.SNMPv3Credentials", &PollingPlanner::v3Rows_,
       "SNMPv3 details not read: every field a macro"},
      {"Orion.Engines", &PollingPlanner::allRows_,
       "polling engines not read: polled by the Zabbix server"},
      {"Orion.HA.Pools", &PollingPlanner::proxiedRows_, "HA pools not read: no proxy group"},
      {"Orion.HA.PoolMembers", &PollingPlanner::proxiedRows_, "HA pools not read: no proxy group"},
      {"Orion.Thresholds", &PollingPlanner::allRows_,
       "threshold overrides not read: the templates' defaults"},
      {"Orion.NPM.CustomPollerThresholds", &PollingPlanner::pollerRows_,
       "custom poller thresholds not read"},
      {"Orion.NPM.CustomPollers", &PollingPlanner::pollerRows_,
       "custom pollers' settings not read"},
  };
  for (const estate::MissingPart& mp : m_->Missing) {
    const std::string part = base::replaceInvalidUTF8(base::trimAsciiSpace(mp.Part));
    // A part with no row in the table appears only in the lines of partialLines. The note begins
    // with the part's name, so the two HA parts give two notes, while a part reported twice in the
    // same spelling gives one.
    for (const Row& r : kRows) {
      if (!base::asciiEqualFold(part, r.part)) continue;
      std::vector<std::string_view>& rows = this->*r.rows;
      const std::string_view note = keep(part + " " + std::string(r.what));
      if (std::find(rows.begin(), rows.end(), note) == rows.end()) rows.push_back(note);
    }
  }
}

void PollingPlanner::count(std::string macro, std::string text) {
  // The macro is copied into the index first, as the push below moves it. The text of the first
  // caller is kept; later calls with the same macro only raise hosts.
  auto [it, fresh] = macroIndex_.try_emplace(macro, macros_.size());
  if (fresh) macros_.push_back({std::move(macro), std::move(text), 0});
  ++macros_[it->second].hosts;
}

void PollingPlanner::host(HostPlan& h, const estate::Node& n) {
  if (m_ == nullptr) return;
  if (!limited_.empty()) h.why.push_back(limited_);
  for (auto w : allRows_) h.why.push_back(w);
  // Hosts left out carry the general notes above but take no macro, proxy or maintenance, so they
  // are not in the counts.
  if (h.status == HostStatus::LeftOut) return;
  const bool snmpIface = h.iface == InterfaceKind::Snmp;
  if (snmpIface) {
    for (auto w : snmpRows_) h.why.push_back(w);
  }
  // (The pollers are linked after the nodes: the note goes on every SNMP host
  // of a document with custom pollers.)
  if (snmpIface && e_.CustomPollers && !e_.CustomPollers->empty()) {
    for (auto w : pollerRows_) h.why.push_back(w);
  }
  auto it = nodeOf_.find(n.ID);
  if (it == nodeOf_.end()) {
    // The note is for a node missing from a list that was read. When the list itself is absent no
    // note is added here, but the macro is counted in both cases.
    if (m_->Nodes && snmpIface)
      h.why.push_back("no polling facts for this node in the document: SNMPv2c on port 161");
    if (snmpIface) count(std::string(kCommunity), "");
    return;
  }
  const estate::NodePolling& np = (*m_->Nodes)[it->second];
  if (snmpIface) snmp(h, np);
  proxy(h, np);
  window(h, n, np);
}

void PollingPlanner::snmp(HostPlan& h, const estate::NodePolling& np) {
  if (np.SNMPVersion < 1 || np.SNMPVersion > 3) {
    // Version 0 passes without a note. In either case h.snmp is left untouched and only the plain
    // community macro is counted.
    if (np.SNMPVersion != 0)
      why(h, "SNMP version " + std::to_string(np.SNMPVersion) +
                 " unknown: SNMPv2c on port 161 as without the polling facts");
    count(std::string(kCommunity), "");
    return;
  }
  SnmpDetails& d = h.snmp;
  d.set = true;
  d.version = int(np.SNMPVersion);
  if (auto port = portOf(np.AgentPort)) {
    d.port = keep(std::to_string(*port));
  } else {
    d.port = "161";
    why(h, "Orion's SNMP port " + noteQuote(np.AgentPort) + " is not a port: 161");
  }
  const estate::Credential* c = nullptr;
  // ID 0 means no credential and adds no note. An ID that is not found, or whose credential has no
  // name, leaves c null, so the macros go without context.
  if (np.CredentialID != 0) {
    auto ci = credentialOf_.find(np.CredentialID);
    if (ci != credentialOf_.end()) {
      c = &(*m_->Credentials)[ci->second];
      if (c->Name.empty()) c = nullptr;
    }
    if (c == nullptr) {
      for (auto w : credentialRows_) h.why.push_back(w);
    }
  }
  if (d.version == 3) {
    v3(h, np, c);
    return;
  }
  std::string macro = macroOf(kCommunity, c);
  std::string text = c == nullptr ? std::string()
                                  : "the community of Orion's credential " + noteQuote(c->Name) +
                                        " (ID " + std::to_string(c->ID) +
                                        "): set it once globally (Administration, Macros)";
  d.community = keep(macro);
  count(std::move(macro), std::move(text));
}

void PollingPlanner::v3(HostPlan& h, const estate::NodePolling& np, const estate::Credential* c) {
  (void)np;
  SnmpDetails& d = h.snmp;
  const std::string credential = c == nullptr
                                     ? std::string("unknown")
                                     : noteQuote(c->Name) + " (ID " + std::to_string(c->ID) + ")";
  // The credential's details, when they were read and Zabbix takes them.
  std::optional<std::string_view> auth, priv;
  std::string user, context;
  bool known = false;
  if (c != nullptr && !base::trimAsciiSpace(c->UserName).empty()) {
    // Both are looked up before the checks, which test for nullopt before they read the values.
    // known becomes true only at the end of the chain, so a single failed check turns each field
    // into a macro and notes the first reason.
    auth = authProtocolOf(c->AuthenticationMethod);
    priv = privProtocolOf(c->PrivacyMethod);
    // Taken as they are or not at all: a user name changed to be safe would
    // no longer be the agent's.
    user = c->UserName;
    context = c->Context;
    if (!base::validUTF8(user) || !base::validUTF8(context) ||
        unsafeParts(user, Field::Macros) != 0 || unsafeParts(context, Field::Macros) != 0) {
      why(h, "SNMPv3 credential " + credential +
                 ": user name or context holds '{' (Zabbix would read a macro), a control "
                 "character or invalid UTF-8: every field a macro");
    } else if (!auth || !priv) {
      why(h, "SNMPv3 credential " + credential + ": " +
                 (!auth ? "authentication method " + noteQuote(c->AuthenticationMethod)
                        : "privacy method " + noteQuote(c->PrivacyMethod)) +
                 " has no Zabbix protocol: every field a macro");
    } else if (auth->empty() && !priv->empty()) {
      why(h, "SNMPv3 credential " + credential +
                 ": privacy without authentication is no SNMPv3 security level: every field a "
                 "macro");
    } else if (base::charCount(user) > kSnmpFieldMax ||
               base::charCount(context) > kContextNameMax) {
      why(h, "SNMPv3 credential " + credential +
                 ": user name or context longer than Zabbix takes: every field a macro");
    } else {
      known = true;
    }
  }
  // The passphrases are macros whether the details are known or not; the credential's own
  // passphrases do not enter the plan here.
  const std::string authPass = macroOf(kAuthPass, c), privPass = macroOf(kPrivPass, c);
  if (known) {
    d.securityName = keep(user);
    d.contextName = keep(context);
    // The level follows from which protocols are empty: none set gives NOAUTHNOPRIV, SHA1 alone
    // AUTHNOPRIV, SHA1 with AES128 AUTHPRIV. Privacy alone was refused above.
    if (auth->empty()) {
      d.securityLevel = "NOAUTHNOPRIV";
    } else {
      d.authProtocol = *auth;
      d.authPassphrase = keep(authPass);
      count(authPass, "the authentication passphrase of Orion's SNMPv3 credential " + credential +
                          ": a secret macro");
      if (priv->empty()) {
        d.securityLevel = "AUTHNOPRIV";
      } else {
        d.securityLevel = "AUTHPRIV";
        d.privProtocol = *priv;
        d.privPassphrase = keep(privPass);
        count(privPass, "the privacy passphrase of Orion's SNMPv3 credential " + credential +
                            ": a secret macro");
      }
    }
    return;
  }
  // Not read: every field a macro, the strongest level and common protocols.
  for (auto w : v3Rows_) h.why.push_back(w);
  const std::string name = macroOf(kSecurityName, c), ctx = macroOf(kContextName, c);
  d.securityName = keep(name);
  d.contextName = keep(ctx);
  d.securityLevel = "AUTHPRIV";
  d.authProtocol = kAssumedAuth;
  d.privProtocol = kAssumedPriv;
  d.authPassphrase = keep(authPass);
  d.privPassphrase = keep(privPass);
  // Only for details that are absent: a credential that failed a check already has its reason.
  if (c == nullptr || base::trimAsciiSpace(c->UserName).empty())
    why(h, std::string("SNMPv3 details of credential ") + credential +
               " not in the document: every field a macro (" + name + ", " + ctx + ", " + authPass +
               ", " + privPass + "), authPriv with " + std::string(kAssumedAuth) + " and " +
               std::string(kAssumedPriv) +
               " assumed: check the level and protocols on the interface");
  const std::string what = "SNMPv3 credential " + credential + " (details not read)";
  count(name, "the security name of " + what);
  count(ctx, "the context name of " + what + " (empty when none)");
  count(authPass, "the authentication passphrase of " + what + ": a secret macro");
  count(privPass, "the privacy passphrase of " + what + ": a secret macro");
}

void PollingPlanner::proxy(HostPlan& h, const estate::NodePolling& np) {
  if (!m_->Engines) return;
  auto& mp = plan_.monitoring;
  auto it = engineOf_.find(np.EngineID);
  if (it == engineOf_.end()) {
    why(h, "polling engine " + std::to_string(np.EngineID) +
               " is not among Orion's engines: polled by the Zabbix server");
    return;
  }
  EnginePlan& row = mp.engines[it->second];
  ++row.hosts;
  if (row.proxy == SIZE_MAX) return;
  for (auto w : proxiedRows_) h.why.push_back(w);
  // A host gets the group or the proxy, not both, and only that one's count goes up.
  if (row.group != SIZE_MAX) {
    h.proxyGroup = row.group;
    ++mp.groups[row.group].hosts;
  } else {
    h.proxy = row.proxy;
    ++mp.proxies[row.proxy].hosts;
  }
}

void PollingPlanner::window(HostPlan& h, const estate::Node& n, const estate::NodePolling& np) {
  if (n.Status != estate::kNodeStatusUnmanaged) return;
  for (auto w : unmanagedRows_) h.why.push_back(w);
  const std::string_view until = base::trimAsciiSpace(np.UnmanageUntil);
  if (until.empty()) return;
  auto t = base::parseRFC3339(until);
  if (!t) {
    why(h, "unmanage end " + noteQuote(until) + " is no time: no maintenance period");
    return;
  }
  if (since_ == 0) {
    why(h, "the document holds no extraction time: no maintenance period for the unmanage end " +
               std::string(until));
    return;
  }
  // An end 299 seconds after the extraction is dropped and one at 300 is kept; an end in the past
  // gives a negative difference and is dropped too.
  if (t->unix - since_ < kPeriodMin) {
    why(h, "unmanage window ends " + std::string(until) +
               ", before or within five minutes of the extraction: no maintenance period");
    return;
  }
  // Hosts whose windows end in the same second share one period, found by its index in
  // maintenances.
  auto [w, fresh] = windows_.try_emplace(t->unix, plan_.monitoring.maintenances.size());
  if (fresh) {
    MaintenancePlan m;
    m.since = since_;
    m.till = t->unix;
    m.name = "Orion unmanaged until " + base::formatRFC3339(base::Time{t->unix, 0, 0});
    plan_.monitoring.maintenances.push_back(std::move(m));
  }
  // The host is recorded as the last entry of plan_.nodes, so it has to be at the end of that list
  // when host is called; finish uses the index to add notes.
  plan_.monitoring.maintenances[w->second].hosts.push_back(plan_.nodes.size() - 1);
  why(h, "unmanaged until " + base::formatRFC3339(base::Time{t->unix, 0, 0}) +
             ": in maintenance.json's period of that end (no data collection)");
}

bool PollingPlanner::notes(std::vector<Note>& macros) {
  if (m_ == nullptr) return false;
  for (Note& n : macros_) {
    // This macro is counted with an empty text for hosts whose credential is unknown, so its text
    // is written here.
    if (n.subject == kCommunity)
      n.text =
          "the community of every SNMPv1 and v2c interface whose Orion credential is unknown, and "
          "of every credential's macro whose context is not set: set it globally "
          "(Administration, Macros)";
    else if (n.text.empty())
      n.text = "the community of an Orion credential";
    macros.push_back(std::move(n));
  }
  // macroIndex_ keeps its entries, so a later count of a known macro would index an empty list:
  // the host calls have to be done by now.
  macros_.clear();
  return true;
}

void PollingPlanner::finish() {
  if (m_ == nullptr) return;
  auto& ms = plan_.monitoring.maintenances;
  const int64_t most = maintenancePeriodMax(o_.version);
  for (auto& m : ms) {
    if (m.till - m.since > most) {
      for (size_t i : m.hosts)
        why(plan_.nodes[i], "unmanage window longer than the " +
                                std::string(versionText(o_.version)) +
                                " maintenance period's longest: the period ends earlier");
    }
    m.name = std::string(base::cutChars(m.name, kMaintenanceNameMax));
  }
  // Ordered by end time. The sort breaks the indexes held in windows_, so no host call may follow.
  std::sort(ms.begin(), ms.end(),
            [](const MaintenancePlan& a, const MaintenancePlan& b) { return a.till < b.till; });
}

}  // namespace zabbix
