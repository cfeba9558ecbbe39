// The monitoring facts (extract --monitoring): how each node is polled, the
// engines and their pools, the credentials by name, the threshold overrides,
// the custom pollers' thresholds and details, and the reading account. An
// entity the server refuses (one the version lacks, one the account may not
// read) becomes a missing part with the server's reason; every other failure
// ends the run as for any entity.
#include <charconv>
#include <unordered_map>
#include <utility>

#include "base/text.hpp"
#include "extract/extract_steps.hpp"
#include "extract/row_decoder.hpp"

namespace extract {
namespace {

// A text column that some versions give as a number: the number's decimal
// digits then; null leaves it empty.
struct Loose {
  std::string text;
};

// A right that some versions give as a number or a "Y"/"N" text.
struct LooseBool {
  bool value = false;
};

// One row per node, and the row that decides which nodes appear in the document: readNodes joins
// the other node rows to it by NodeID.
struct PollingRow {
  int64_t NodeID = 0;
  int64_t SNMPVersion = 0;
  Loose AgentPort;
  int64_t EngineID = 0;
  int64_t PollInterval = 0;
};

// Read by a statement of its own, so a server that refuses it costs only this date and the polling
// facts stay.
struct UnmanageRow {
  int64_t NodeID = 0;
  Loose UnmanageUntil;
};

// SettingValue holds the node's read credential ID as text or number; idOf turns it into the
// integer that readSNMPv3 looks up.
struct NodeSettingRow {
  int64_t NodeID = 0;
  Loose SettingValue;
};

struct CredentialRow {
  int64_t ID = 0;
  Loose Name;
  Loose Type;
  Loose Owner;
};

struct AccountRow {
  Loose AccountID;
  LooseBool AllowAdmin;
  LooseBool AllowNodeManagement;
  LooseBool AllowAlertManagement;
  // Null and 0 both stand for no limitation in this slot; readAccount skips either.
  std::optional<int64_t> LimitationID1;
  std::optional<int64_t> LimitationID2;
  std::optional<int64_t> LimitationID3;
};

struct LimitationRow {
  int64_t LimitationID = 0;
  Loose Definition;
};

// A row belongs to a node, not to a credential: readSNMPv3 goes through the node's read credential
// to find where the details go.
struct SNMPv3Row {
  int64_t NodeID = 0;
  Loose UserName;
  Loose Context;
  Loose AuthenticationMethod;
  Loose PrivacyMethod;
};

struct EngineRow {
  int64_t EngineID = 0;
  Loose ServerName;
  Loose IP;
  Loose ServerType;
  Loose DisplayName;
  int64_t Nodes = 0;
  int64_t Interfaces = 0;
  int64_t Volumes = 0;
  int64_t Elements = 0;
};

struct PoolRow {
  int64_t PoolID = 0;
  Loose Name;
};

struct PoolMemberRow {
  int64_t PoolID = 0;
  // A member without an engine comes as null here and is left out of its pool by readEngines.
  std::optional<int64_t> EngineID;
};

struct PollerThresholdRow {
  Loose CustomPollerID;
  Loose Warning;
  Loose Critical;
};

struct PollerDetailsRow {
  Loose CustomPollerID;
  Loose SNMPGetType;
  int64_t PollInterval = 0;
  // Starts as true because a null leaves the value untouched: a poller whose column is null counts
  // as enabled, whereas the account's rights start as false.
  LooseBool Enabled{true};
  Loose Description;
  Loose MIB;
};

// Null leaves `out` as it was, text is taken unchanged, and an integer such as 161 becomes "161".
// Any other kind goes to json::refuseKind while the returned status stays a success, so a failed
// status from here means that reading the value itself failed.
base::Status decode(json::Reader& r, json::Value& v, Loose& out) {
  Capture c;
  if (auto st = readCapture(r, v, c); !st) return st;
  switch (c.kind) {
    case json::Kind::Null:
      return {};
    case json::Kind::String:
      out.text = std::move(c.text);
      return {};
    case json::Kind::Number:
      // A number that is not an integer, such as 1.5, leaves the switch and is refused like a
      // boolean, because only c.number is turned into text here.
      if (c.integer) {
        out.text = std::to_string(c.number);
        return {};
      }
      break;
    default:
      break;
  }
  json::refuseKind(r, c.kind, "text");
  return {};
}

// Written as text even when the server gave a number: 161 goes out as "161", which decode reads
// back to the same value.
void encode(json::Writer& w, const Loose& v) {
  w.string(v.text);
}

// The kind is looked at first because a real boolean goes to the plain json decoder; the other
// kinds are captured and converted. Null keeps the field's default, 0 is false and any other
// integer is true.
base::Status decode(json::Reader& r, json::Value& v, LooseBool& out) {
  json::Kind k = json::Kind::Null;
  if (auto st = json::kindOf(r, v, k); !st) return st;
  if (k == json::Kind::Bool) return json::decode(r, v, out.value);
  Capture c;
  if (auto st = readCapture(r, v, c); !st) return st;
  if (c.kind == json::Kind::Null) return {};
  if (c.kind == json::Kind::Number && c.integer) {
    out.value = c.number != 0;
    return {};
  }
  if (c.kind == json::Kind::String) {
    // "Y" and "true" count in any letter case, as does "1". Any other text, "N" and the empty one
    // included, gives false rather than a refusal, so an unexpected answer never grants a right.
    out.value = base::equalFold(c.text, "y") || base::equalFold(c.text, "true") || c.text == "1";
    return {};
  }
  json::refuseKind(r, c.kind, "bool");
  return {};
}

void encode(json::Writer& w, const LooseBool& v) {
  w.boolean(v.value);
}

}  // namespace
}  // namespace extract

using extract::AccountRow;
using extract::CredentialRow;
using extract::EngineRow;
using extract::LimitationRow;
using extract::NodeSettingRow;
using extract::PollerDetailsRow;
using extract::PollerThresholdRow;
using extract::PollingRow;
using extract::PoolMemberRow;
using extract::PoolRow;
using extract::SNMPv3Row;
using extract::UnmanageRow;

// The tables stand at global scope, outside extract, so they need the using lines above to name
// the row types. Loose and LooseBool members go through the decode and encode overloads defined
// with them.
JSON_LOCAL_FIELD_TABLE(PollingRow, field<&PollingRow::NodeID>("node_id"),
                       field<&PollingRow::SNMPVersion>("snmp_version"),
                       field<&PollingRow::AgentPort>("agent_port"),
                       field<&PollingRow::EngineID>("engine_id"),
                       field<&PollingRow::PollInterval>("poll_interval"))
JSON_LOCAL_FIELD_TABLE(UnmanageRow, field<&UnmanageRow::NodeID>("node_id"),
                       field<&UnmanageRow::UnmanageUntil>("unmanage_until"))
JSON_LOCAL_FIELD_TABLE(NodeSettingRow, field<&NodeSettingRow::NodeID>("node_id"),
                       field<&NodeSettingRow::SettingValue>("setting_value"))
JSON_LOCAL_FIELD_TABLE(CredentialRow, field<&CredentialRow::ID>("id"),
                       field<&CredentialRow::Name>("name"), field<&CredentialRow::Type>("type"),
                       field<&CredentialRow::Owner>("owner"))
JSON_LOCAL_FIELD_TABLE(AccountRow, field<&AccountRow::AccountID>("account_id"),
                       field<&AccountRow::AllowAdmin>("allow_admin"),
                       field<&AccountRow::AllowNodeManagement>("allow_node_management"),
                       field<&AccountRow::AllowAlertManagement>("allow_alert_management"),
                       field<&AccountRow::LimitationID1>("limitation_id1"),
                       field<&AccountRow::LimitationID2>("limitation_id2"),
                       field<&AccountRow::LimitationID3>("limitation_id3"))
JSON_LOCAL_FIELD_TABLE(LimitationRow, field<&LimitationRow::LimitationID>("limitation_id"),
                       field<&LimitationRow::Definition>("definition"))
JSON_LOCAL_FIELD_TABLE(SNMPv3Row, field<&SNMPv3Row::NodeID>("node_id"),
                       field<&SNMPv3Row::UserName>("user_name"),
                       field<&SNMPv3Row::Context>("context"),
                       field<&SNMPv3Row::AuthenticationMethod>("authentication_method"),
                       field<&SNMPv3Row::PrivacyMethod>("privacy_method"))
JSON_LOCAL_FIELD_TABLE(EngineRow, field<&EngineRow::EngineID>("engine_id"),
                       field<&EngineRow::ServerName>("server_name"), field<&EngineRow::IP>("ip"),
                       field<&EngineRow::ServerType>("server_type"),
                       field<&EngineRow::DisplayName>("display_name"),
                       field<&EngineRow::Nodes>("nodes"),
                       field<&EngineRow::Interfaces>("interfaces"),
                       field<&EngineRow::Volumes>("volumes"),
                       field<&EngineRow::Elements>("elements"))
JSON_LOCAL_FIELD_TABLE(PoolRow, field<&PoolRow::PoolID>("pool_id"), field<&PoolRow::Name>("name"))
JSON_LOCAL_FIELD_TABLE(PoolMemberRow, field<&PoolMemberRow::PoolID>("pool_id"),
                       field<&PoolMemberRow::EngineID>("engine_id"))
JSON_LOCAL_FIELD_TABLE(PollerThresholdRow,
                       field<&PollerThresholdRow::CustomPollerID>("custom_poller_id"),
                       field<&PollerThresholdRow::Warning>("warning"),
                       field<&PollerThresholdRow::Critical>("critical"))
JSON_LOCAL_FIELD_TABLE(PollerDetailsRow,
                       field<&PollerDetailsRow::CustomPollerID>("custom_poller_id"),
                       field<&PollerDetailsRow::SNMPGetType>("snmp_get_type"),
                       field<&PollerDetailsRow::PollInterval>("poll_interval"),
                       field<&PollerDetailsRow::Enabled>("enabled"),
                       field<&PollerDetailsRow::Description>("description"),
                       field<&PollerDetailsRow::MIB>("mib"))

namespace extract {
namespace {

using estate::MissingPart;

// The server's own words for a statement it refused, or nothing when the
// error is of another kind.
std::optional<std::string> refusal(const base::Error& e) {
  // Goes from the outermost error down its causes, since a refusal may have been wrapped on its
  // way up. The first rejected error found supplies the text; the wrapping around it is left out.
  for (const base::Error* at = &e; at != nullptr; at = at->cause.get()) {
    if (at->is(base::Error::kRejected)) return "SWIS refused the query: " + at->text;
  }
  return std::nullopt;
}

// What the steps of readMonitoring share: the run, the facts filled so far, and whether the nodes'
// credentials were answered. It only refers to the first two, so both must outlive it.
struct Reader {
  Run& r;
  estate::Monitoring& m;
  bool nodeCredentials = false;  // every node's read credential is known

  // Every row of `b`, or nothing when the server refused it (the part then
  // missing, with its reason); any other failure is returned.
  template <class T>
  base::Result<std::optional<base::BlockList<T>>> read(const Binding& b, std::string_view part) {
    // The result has two levels, which is why callers test it twice: the outer one fails when the
    // run must end, the inner one is empty when the server refused. An answer with no rows is
    // neither, and gives a list that is present but empty.
    auto rows = r.read<T>(b);
    if (rows) return std::optional<base::BlockList<T>>(std::move(*rows));
    if (auto why = refusal(rows.error())) {
      missing(part, std::move(*why));
      return std::optional<base::BlockList<T>>();
    }
    return std::unexpected(base::wrap("monitoring facts: " + std::string(part), rows.error()));
  }

  // A part can be listed more than once: readSNMPv3 adds an entry for each credential left without
  // details, and readAccount may add one for each limitation refused.
  void missing(std::string_view part, std::string reason) {
    m.Missing.push_back(MissingPart{std::string(part), std::move(reason)});
  }
};

// A credential ID held as text; 0 when it is none.
int64_t idOf(const std::string& text) {
  // The whole text must be a number: "12" gives 12, while "12a", " 12", the empty text and a value
  // too large for 64 bits all give 0. The end pointer is compared because from_chars accepts "12a"
  // and stops at the letter.
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return 0;
  return v;
}

// Goes by the type's name, in two spellings only. readSNMPv3 uses it both to fill credentials and
// to report the unfilled ones, so the two passes agree on which need details.
bool isSNMPv3(const estate::Credential& c) {
  return c.Type.find("V3") != std::string::npos || c.Type.find("v3") != std::string::npos;
}

// The polling rows are the base: when they are refused, the other two statements are not sent and
// m.Nodes stays absent. A refusal of either of the others only leaves its field at the default in
// every node.
base::Status readNodes(Reader& rd) {
  auto polling = rd.read<PollingRow>(bindings::kNodePolling, "Orion.Nodes");
  if (!polling) return std::unexpected(polling.error());
  if (!*polling) return {};
  auto until = rd.read<UnmanageRow>(bindings::kNodeUnmanageUntil, "Orion.Nodes.UnManageUntil");
  if (!until) return std::unexpected(until.error());
  auto settings = rd.read<NodeSettingRow>(bindings::kNodeCredentials, "Orion.NodeSettings");
  if (!settings) return std::unexpected(settings.error());

  // Keyed by node; if a node has several rows, the last one read stands. The credentials below
  // follow the same rule.
  std::unordered_map<int64_t, std::string> untilOf;
  if (*until) {
    for (auto& u : **until) untilOf[u.NodeID] = std::move(u.UnmanageUntil.text);
  }
  std::unordered_map<int64_t, int64_t> credentialOf;
  if (*settings) {
    for (const auto& s : **settings) credentialOf[s.NodeID] = idOf(s.SettingValue.text);
    // Set once the statement is answered, even with no rows; a node without a row keeps the
    // default CredentialID.
    rd.nodeCredentials = true;
  }
  base::BlockList<estate::NodePolling> nodes;
  for (auto& p : **polling) {
    estate::NodePolling n;
    n.NodeID = p.NodeID;
    n.SNMPVersion = p.SNMPVersion;
    n.AgentPort = std::move(p.AgentPort.text);
    n.EngineID = p.EngineID;
    n.PollInterval = p.PollInterval;
    if (auto it = credentialOf.find(p.NodeID); it != credentialOf.end())
      n.CredentialID = it->second;
    // Copied, not moved, so a second polling row with the same node ID would still find the text.
    if (auto it = untilOf.find(p.NodeID); it != untilOf.end()) n.UnmanageUntil = it->second;
    nodes.push_back(std::move(n));
  }
  rd.m.Nodes = std::move(nodes);
  return {};
}

// On a refusal m.Credentials stays absent, which readSNMPv3 checks; an answer without rows gives
// an empty list instead. The SNMPv3 members are left for readSNMPv3 to fill.
base::Status readCredentials(Reader& rd) {
  auto rows = rd.read<CredentialRow>(bindings::kCredentials, "Orion.Credential");
  if (!rows) return std::unexpected(rows.error());
  if (!*rows) return {};
  std::vector<estate::Credential> list;
  list.reserve((*rows)->size());
  for (auto& c : **rows) {
    estate::Credential out;
    out.ID = c.ID;
    out.Name = std::move(c.Name.text);
    out.Type = std::move(c.Type.text);
    out.Owner = std::move(c.Owner.text);
    list.push_back(std::move(out));
  }
  rd.m.Credentials = std::move(list);
  return {};
}

// The account the client signs in with, and its limitations.
base::Status readAccount(Reader& rd) {
  const std::string name = rd.r.c.user();
  const std::string where = bindings::accountWhere(name);
  // A copy, so the condition for this account does not touch the shared binding; the limitations
  // below do the same.
  Binding b = bindings::kAccount;
  b.where = where;
  auto rows = rd.read<AccountRow>(b, "Orion.Accounts");
  if (!rows) return std::unexpected(rows.error());
  if (!*rows) return {};
  // An empty answer is not a refusal, so the read adds no reason by itself and one is given here.
  // m.Account stays absent, which also makes readSNMPv3 skip its statement.
  if ((*rows)->empty()) {
    rd.missing("Orion.Accounts", "no row for the account this run signs in with");
    return {};
  }
  auto& row = (**rows)[0];
  estate::Account a;
  a.AccountID = std::move(row.AccountID.text);
  a.AllowAdmin = row.AllowAdmin.value;
  a.AllowNodeManagement = row.AllowNodeManagement.value;
  a.AllowAlertManagement = row.AllowAlertManagement.value;
  // One statement per limitation set: with the IDs 7, null and 0, only 7 is asked for.
  for (const auto& id : {row.LimitationID1, row.LimitationID2, row.LimitationID3}) {
    if (!id || *id == 0) continue;
    const std::string limitation = bindings::limitationWhere(*id);
    Binding lb = bindings::kLimitation;
    lb.where = limitation;
    auto lim = rd.read<LimitationRow>(lb, "Orion.Limitations");
    if (!lim) return std::unexpected(lim.error());
    // Kept with an empty definition when the row is refused or not there, so the document still
    // shows that the account is limited.
    estate::Limitation l{*id, ""};
    if (*lim && !(*lim)->empty()) l.Definition = std::move((**lim)[0].Definition.text);
    a.Limitations.push_back(std::move(l));
  }
  rd.m.Account = std::move(a);
  return {};
}

// The SNMPv3 details, per node, given to the node's read credential.
base::Status readSNMPv3(Reader& rd) {
  constexpr std::string_view kPart = "Orion.SNMPv3Credentials";
  // These checks rely on the node, credential and account steps having run. The first that fails
  // gives the only reason recorded, and no statement is sent.
  if (!rd.m.Account) {
    rd.missing(kPart, "not read: the account's rights are unknown");
    return {};
  }
  if (!rd.m.Account->AllowNodeManagement) {
    rd.missing(kPart, "not read: the account lacks the node-management right");
    return {};
  }
  if (!rd.m.Credentials) {
    rd.missing(kPart, "not read: the credentials they belong to could not be read");
    return {};
  }
  if (!rd.nodeCredentials) {
    // The details are the nodes': without the nodes' credentials they belong to none.
    rd.missing(kPart, "not read: the nodes' read credentials are unknown");
    return {};
  }
  auto rows = rd.read<SNMPv3Row>(bindings::kSNMPv3Credentials, kPart);
  if (!rows) return std::unexpected(rows.error());
  if (!*rows) return {};
  // Positions in m.Credentials by ID; `filled` runs parallel to that list, so the list must not
  // change size or order until the end of this method.
  std::unordered_map<int64_t, size_t> credentialAt;
  for (size_t i = 0; i < rd.m.Credentials->size(); ++i) credentialAt[(*rd.m.Credentials)[i].ID] = i;
  std::unordered_map<int64_t, int64_t> credentialOf;
  // m.Nodes needs no check here: nodeCredentials is set only in readNodes, on a path that goes on
  // to store the nodes.
  for (const auto& n : *rd.m.Nodes) credentialOf[n.NodeID] = n.CredentialID;
  std::vector<bool> filled(rd.m.Credentials->size(), false);
  // Each row is followed from node to credential ID to position. If nodes 5 and 9 both use
  // credential 12, held at position 3, the row of node 5 fills position 3 and the later row of
  // node 9 is passed over: the first row wins.
  for (auto& row : **rows) {
    auto c = credentialOf.find(row.NodeID);
    if (c == credentialOf.end()) continue;
    auto at = credentialAt.find(c->second);
    if (at == credentialAt.end() || filled[at->second]) continue;
    estate::Credential& cred = (*rd.m.Credentials)[at->second];
    // Details of a node whose read credential is of another type are dropped, not attached to that
    // credential.
    if (!isSNMPv3(cred)) continue;
    filled[at->second] = true;
    cred.UserName = std::move(row.UserName.text);
    cred.Context = std::move(row.Context.text);
    cred.AuthenticationMethod = std::move(row.AuthenticationMethod.text);
    cred.PrivacyMethod = std::move(row.PrivacyMethod.text);
  }
  // This also reports an SNMPv3 credential that no node reads with, since the rows can reach a
  // credential only through a node.
  for (size_t i = 0; i < rd.m.Credentials->size(); ++i) {
    const estate::Credential& cred = (*rd.m.Credentials)[i];
    if (!isSNMPv3(cred) || filled[i]) continue;
    rd.missing(kPart, "no row for credential " + std::to_string(cred.ID) +
                          ": its user name, context and methods are unknown");
  }
  return {};
}

// Engines and pools are separate parts: a refusal of the engines does not stop the pools from
// being read. The pools need both of their statements answered, otherwise m.EnginePools stays
// absent as a whole.
base::Status readEngines(Reader& rd) {
  auto rows = rd.read<EngineRow>(bindings::kEngines, "Orion.Engines");
  if (!rows) return std::unexpected(rows.error());
  if (*rows) {
    std::vector<estate::Engine> list;
    list.reserve((*rows)->size());
    for (auto& e : **rows) {
      // Filled by position, so the order must follow the members of estate::Engine; two texts or
      // two counts swapped here would still compile.
      list.push_back(estate::Engine{e.EngineID, std::move(e.ServerName.text), std::move(e.IP.text),
                                    std::move(e.ServerType.text), std::move(e.DisplayName.text),
                                    e.Nodes, e.Interfaces, e.Volumes, e.Elements});
    }
    rd.m.Engines = std::move(list);
  }
  auto pools = rd.read<PoolRow>(bindings::kEnginePools, "Orion.HA.Pools");
  if (!pools) return std::unexpected(pools.error());
  if (!*pools) return {};
  auto members = rd.read<PoolMemberRow>(bindings::kEnginePoolMembers, "Orion.HA.PoolMembers");
  if (!members) return std::unexpected(members.error());
  if (!*members) return {};
  std::vector<estate::EnginePool> list;
  std::unordered_map<int64_t, size_t> at;
  for (auto& p : **pools) {
    // The index is taken before the push, so it is the position the pool is about to get.
    at[p.PoolID] = list.size();
    list.push_back(estate::EnginePool{p.PoolID, std::move(p.Name.text), {}});
  }
  for (const auto& mb : **members) {
    auto it = at.find(mb.PoolID);
    // Members of a pool not listed and members without an engine are left out; a pool left with
    // none stays in the list, with no engine IDs.
    if (it == at.end() || !mb.EngineID || *mb.EngineID == 0) continue;
    list[it->second].EngineIDs.push_back(*mb.EngineID);
  }
  rd.m.EnginePools = std::move(list);
  return {};
}

base::Status readThresholds(Reader& rd) {
  // Read straight into the document's own type, with no row type between; only the container
  // changes, from the block list to a vector.
  auto rows = rd.read<estate::Threshold>(bindings::kThresholds, "Orion.Thresholds");
  if (!rows) return std::unexpected(rows.error());
  if (*rows) rd.m.Thresholds = std::vector<estate::Threshold>((*rows)->begin(), (*rows)->end());
  return {};
}

// The custom pollers' thresholds and details: NPM's.
base::Status readPollers(Reader& rd) {
  // Without the module neither statement is sent, and both parts are listed as missing. The
  // document's NPM gap comes from the main steps, so none is added here.
  const auto& modules = rd.r.e.Source.Modules;
  if (!modules || !hasModule(*modules, "NPM")) {
    for (std::string_view part : {"Orion.NPM.CustomPollerThresholds", "Orion.NPM.CustomPollers"})
      rd.missing(part, "module NPM absent from source");
    return {};
  }
  auto thresholds =
      rd.read<PollerThresholdRow>(bindings::kPollerThresholds, "Orion.NPM.CustomPollerThresholds");
  if (!thresholds) return std::unexpected(thresholds.error());
  if (*thresholds) {
    std::vector<estate::PollerThreshold> list;
    for (auto& t : **thresholds) {
      list.push_back(estate::PollerThreshold{
          std::move(t.CustomPollerID.text), std::move(t.Warning.text), std::move(t.Critical.text)});
    }
    rd.m.PollerThresholds = std::move(list);
  }
  // Read even when the thresholds were refused, as each of the two parts stands alone in the
  // document.
  auto details = rd.read<PollerDetailsRow>(bindings::kPollerDetails, "Orion.NPM.CustomPollers");
  if (!details) return std::unexpected(details.error());
  if (*details) {
    std::vector<estate::PollerDetails> list;
    for (auto& d : **details) {
      list.push_back(estate::PollerDetails{
          std::move(d.CustomPollerID.text), std::move(d.SNMPGetType.text), d.PollInterval,
          d.Enabled.value, std::move(d.Description.text), std::move(d.MIB.text)});
    }
    rd.m.Pollers = std::move(list);
  }
  return {};
}

}  // namespace

// The facts are gathered in a local and moved into the document only after the last step, so a run
// that fails on the way leaves r.e.Monitoring untouched.
base::Status readMonitoring(Run& r) {
  estate::Monitoring m;
  Reader rd{r, m};
  // The order matters for readSNMPv3, which needs what the three steps before it leave behind: the
  // nodes with their credential IDs, the credential list and the account's rights. Moved earlier,
  // it would report its part as not read.
  for (auto step : {readNodes, readCredentials, readAccount, readSNMPv3, readEngines,
                    readThresholds, readPollers}) {
    if (auto st = step(rd); !st) return st;
  }
  r.e.Monitoring = std::move(m);
  return {};
}

}  // namespace extract
