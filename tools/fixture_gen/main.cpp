// fixture_gen: writes a large fixture for the SWIS test service, for the
// extraction benchmark.
//
//   fixture_gen [--nodes N] [--monitoring] [--out FILE]
//
// With the default of 100,000 nodes: 1,000,000 interfaces, 1,000,000 alert
// history rows, and the other entities in proportion (two volumes per node,
// five custom properties, a group per hundred nodes, an alert definition per
// hundred nodes, NCM for a fifth of the nodes with two physical entities each).
// With --monitoring it also serves the monitoring facts of
// tools/monitoring_facts.hpp (the same rules as estate_gen --monitoring): the
// polling columns of Orion.Nodes (and the communities, which are never to be
// read), node settings, credentials, SNMPv3 details, three engines and their
// HA pool, thresholds, poller thresholds and details, accounts and
// limitations; Windows and Linux nodes polled by WMI or an agent say so, and a
// third of the custom pollers are scalars. Without it the output is what it
// was. The output is deterministic.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "monitoring_facts.hpp"

namespace {

// Collects output in memory and hands it to the file in large blocks. It doesn't own `f` and has
// no destructor that writes, so whoever uses it must call flush() once after the last `<<`, or the
// tail of the output is lost.
struct Out {
  std::FILE* f;
  std::string buf;
  void flush() {
    std::fwrite(buf.data(), 1, buf.size(), f);
    buf.clear();
  }
  Out& operator<<(const std::string& s) {
    buf += s;
    // The check comes after the append, so the buffer can pass 1 MiB by the length of one string,
    // and a string is never split between two writes.
    if (buf.size() > (1 << 20)) flush();
    return *this;
  }
  Out& operator<<(const char* s) { return *this << std::string(s); }
  // Plain ints, such as the result of `i % 7 == 0 ? 2 : 1`, widen to this overload. A char would
  // too and would come out as its numeric code, so single characters are passed as strings.
  Out& operator<<(int64_t v) { return *this << std::to_string(v); }
};

// Gives a threshold level as JSON: null when there is none, whole values without a fraction (85
// gives 85), others through %g (97.5 gives 97.5), which keeps six significant digits. The cast
// needs a value within the range of int64_t.
std::string number(const std::optional<double>& v) {
  if (!v) return "null";
  if (*v == double(int64_t(*v))) return std::to_string(int64_t(*v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", *v);
  return buf;
}

// Adds the quotes and nothing else, so the text must already be fit for the inside of a JSON
// string, with any quote or backslash escaped by the caller.
std::string q(const std::string& s) {
  return "\"" + s + "\"";
}

// Opens an entity's list, calls `row(i)` for 0..n-1, closes the list.
template <class F>
void entity(Out& o, const char* name, int64_t n, F row, bool last = false) {
  // The name becomes a key of the one top-level object. `row` must write exactly one complete JSON
  // value and no separator; with n = 0 the list is simply empty.
  o << q(name) << ":[";
  for (int64_t i = 0; i < n; ++i) {
    // The separator goes before each row but the first, because JSON allows no comma after the
    // last one.
    if (i) o << ",\n";
    row(i);
  }
  // The same holds between the lists: only the final entity in the document may pass `last`. An
  // entity added after it has to take the flag over.
  o << (last ? "]\n" : "],\n");
}

}  // namespace

int main(int argc, char** argv) {
  int64_t nodes = 100000;
  std::string path = "-";
  bool monitoring = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that needs a value but stands last on the command line fails the `i + 1 < argc`
    // test and falls through to the usage message and exit code 2.
    if (a == "--nodes" && i + 1 < argc) {
      nodes = std::atoll(argv[++i]);
    } else if (a == "--out" && i + 1 < argc) {
      path = argv[++i];
    } else if (a == "--monitoring") {
      monitoring = true;
    } else {
      std::fprintf(stderr, "usage: fixture_gen [--nodes N] [--monitoring] [--out FILE]\n");
      return 2;
    }
  }
  std::FILE* f = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return 1;
  }
  Out o{f, {}};
  // All sizes follow from `nodes` by integer division, except the fixed 100 pollers. The + 1 keeps
  // at least one group and one alert in a small estate, so the `% groups` and `% alerts` below
  // never divide by zero. 250 nodes give 3 groups, 3 alerts, 25 subnets and 50 NCM nodes.
  const int64_t interfaces = nodes * 10, history = nodes * 10, volumes = nodes * 2,
                groups = nodes / 100 + 1, alerts = nodes / 100 + 1, objects = nodes, pollers = 100,
                assignments = nodes / 2, subnets = nodes / 10, ncm = nodes / 5;
  const char* vendors[] = {
      "Cisco", "Juniper Networks, Inc.", "Arista Networks", "Windows", "net-snmp", "F5 Networks"};
  o << "{\n";
  // What the monitoring facts need of a node: how it is polled.
  auto kindOf = [&](int64_t i) {
    const std::string v = vendors[i % 6];
    // Rows count from 0 but the facts are keyed by NodeID, hence i + 1. Row 3 is node 4: its
    // vendor is Windows and its id is even, so it is polled by WMI. Every later use goes through
    // this lambda, which keeps the entities in agreement about a node.
    return facts::nodeKind(i + 1, v == "Windows", v == "net-snmp");
  };
  if (!monitoring) {
    entity(o, "Orion.Engines", 1, [&](int64_t) { o << R"({"EngineVersion":"2024.2.1"})"; });
  } else {
    // The counts Orion keeps per engine, from the elements below.
    int64_t counts[4][3] = {};
    // The first index is the engine's id, 1 to 3, so row 0 stays unused; the second is nodes,
    // interfaces, volumes.
    for (int64_t i = 0; i < nodes; ++i) ++counts[facts::engineOf(i + 1)][0];
    // An element counts for the engine of its node, so `i / 10 + 1` and, for volumes, `i / 2 + 1`
    // must stay the same as the NodeID formulas in the interface and volume rows. With 10 nodes
    // engine 1 gets 4 nodes, 40 interfaces and 8 volumes, 52 elements.
    for (int64_t i = 0; i < interfaces; ++i) ++counts[facts::engineOf(i / 10 + 1)][1];
    for (int64_t i = 0; i < volumes; ++i) ++counts[facts::engineOf(i / 2 + 1)][2];
    entity(o, "Orion.Engines", 3, [&](int64_t i) {
      const auto& e = facts::kEngines[i];
      const int64_t* c = counts[e.id];
      o << R"({"EngineVersion":"2024.2.1","EngineID":)" << e.id << R"(,"ServerName":)"
        << q(e.serverName) << R"(,"IP":)" << q(e.ip) << R"(,"ServerType":)" << q(e.serverType)
        << R"(,"DisplayName":)" << q(e.displayName) << R"(,"Nodes":)" << c[0] << R"(,"Interfaces":)"
        << c[1] << R"(,"Volumes":)" << c[2] << R"(,"Elements":)" << (c[0] + c[1] + c[2]) << "}";
    });
  }
  entity(o, "Orion.Module", 4, [&](int64_t i) {
    const char* m[] = {"NPM", "IPAM", "NCM", "SAM"};
    o << R"({"Name":)" << q(m[i]) << "}";
  });
  entity(o, "Orion.Nodes", nodes, [&](int64_t i) {
    int64_t id = i + 1;
    // The address is 10 followed by the three low bytes of the id, so it is unique up to
    // 16,777,215 nodes: node 100000 gets 10.1.134.160. Status and UnManaged run on separate cycles
    // (50 and 97), so a node can be both down and unmanaged, as node 1 is.
    o << R"({"NodeID":)" << id << R"(,"Caption":"node-)" << id
      << R"(.example.net","IPAddress":"10.)" << (id >> 16 & 255) << "." << (id >> 8 & 255) << "."
      << (id & 255) << R"(","DNS":"node-)" << id << R"(.example.net","Vendor":)"
      << q(vendors[i % 6]) << R"(,"MachineType":"Model )" << (i % 37)
      << R"(","SysObjectID":"1.3.6.1.4.1.9.1.)" << (i % 2000) << R"(","ObjectSubType":)"
      << q(monitoring ? facts::subType(kindOf(i)) : "SNMP") << R"(,"Status":)"
      << (i % 50 == 0 ? 2 : 1) << R"(,"Location":"Site )" << (i % 300) << R"(, Rack )" << (i % 40)
      << R"(","UnManaged":)" << (i % 97 == 0 ? "true" : "false") << R"(,"UnManageFrom":)"
      << (i % 97 == 0 ? "\"2025-01-01T00:00:00Z\"" : "null");
    if (monitoring) {
      // polling() depends on its arguments alone, so the node settings and v3 rows further down
      // can call it again and get the same answer. Node 20 gives SNMP version 1, engine 1, an
      // interval of 300 and credential 4.
      const facts::Polling p = facts::polling(id, kindOf(i));
      // Only v1 and v2c have communities; v3 nodes and those not polled by SNMP (version 0) get
      // null in both columns.
      const bool community = p.snmpVersion == 1 || p.snmpVersion == 2;
      // Every fourth unmanaged node has an end to its window.
      o << R"(,"SNMPVersion":)" << p.snmpVersion << R"(,"AgentPort":)" << q(p.port)
        << R"(,"EngineID":)" << p.engineID << R"(,"PollInterval":)" << p.pollInterval
        << R"(,"UnManageUntil":)"
        << (i % 97 == 0 && id % 4 == 0 ? "\"2025-02-01T00:00:00Z\"" : "null") << R"(,"Community":)"
        << (community ? q("secret-community-" + std::to_string(id)) : "null")
        << R"(,"RWCommunity":)" << (community ? q("secret-rw-" + std::to_string(id)) : "null");
    }
    o << "}";
  });
  // These names are the columns that the Orion.NodesCustomProperties rows below carry, so a
  // property added here needs its column there as well.
  const char* props[] = {"City", "Rack", "Critical", "Owner", "CostCenter"};
  entity(o, "Metadata.Property", 5, [&](int64_t i) {
    o << R"({"EntityName":"Orion.NodesCustomProperties","IsNavigable":false,"IsInherited":false,"Name":)"
      << q(props[i]) << "}";
  });
  entity(o, "Orion.NodesCustomProperties", nodes, [&](int64_t i) {
    // The five columns differ in kind on purpose of coverage: text, integer, boolean, text that is
    // null in every fourth row, and a decimal made by appending .5 to an integer (row 0 has
    // 1000.5).
    o << R"({"NodeID":)" << (i + 1) << R"(,"City":"City )" << (i % 300) << R"(","Rack":)"
      << (i % 40) << R"(,"Critical":)" << (i % 3 == 0 ? "true" : "false") << R"(,"Owner":)"
      << (i % 4 == 0 ? "null" : "\"Team " + std::to_string(i % 12) + "\"") << R"(,"CostCenter":)"
      << (1000 + i % 500) << ".5}";
  });
  entity(o, "Orion.NPM.Interfaces", interfaces, [&](int64_t i) {
    // Ten interfaces per node: row 25 is interface 26, on node 3, with index 6. The last three MAC
    // groups are decimal, below 100 and without leading zeros, so rows 5 and 105 both end in
    // 0:0:5; InterfaceID is the unique key.
    o << R"({"InterfaceID":)" << (i + 1) << R"(,"NodeID":)" << (i / 10 + 1)
      << R"(,"IfName":"GigabitEthernet1/0/)" << (i % 10 + 1) << R"(","Index":)" << (i % 10 + 1)
      << R"(,"Alias":"link )" << i << R"(","TypeName":"ethernetCsmacd","Speed":)"
      << (i % 3 == 0 ? "10000000000" : "1000000000") << R"(,"MAC":"00:1A:2B:)"
      << (i >> 16 & 255) % 100 << ":" << (i >> 8 & 255) % 100 << ":" << (i & 255) % 100
      << R"(","AdminStatus":1,"OperStatus":)" << (i % 7 == 0 ? 2 : 1) << "}";
  });
  // With the monitoring facts a third of the pollers are scalars (the column's first instance).
  auto tablePoller = [&](int64_t i) { return !monitoring || (i + 1) % 3 != 0; };
  entity(o, "Orion.NPM.CustomPollers", pollers, [&](int64_t i) {
    // The second group of the id is 1000 + i, which stays at four digits for 100 pollers. The
    // assignments and poller thresholds rebuild the same text, so the three must change together.
    // A scalar's OID gets .1 appended: row 2 ends in .2.1.
    o << R"({"CustomPollerID":"3f2a1b4c-)" << (1000 + i)
      << R"(-4e5f-9a8b-1c2d3e4f5a01","UniqueName":"poller)" << i
      << R"(","OID":"1.3.6.1.4.1.9.9.13.1.3.1.)" << i << (tablePoller(i) ? "" : ".1")
      << R"(","PollerType":"N","Format":"Gauge","Unit":"C")";
    if (monitoring) {
      const auto d = facts::pollerDetails(i + 1, tablePoller(i));
      o << R"(,"SNMPGetType":)" << q(d.getType) << R"(,"PollInterval":)" << d.pollInterval
        << R"(,"Enabled":)" << (d.enabled ? "true" : "false") << R"(,"Description":"poller)" << i
        << R"( temperature","MIB":)" << q(d.mib);
    }
    o << "}";
  });
  entity(o, "Orion.NPM.CustomPollerAssignment", assignments, [&](int64_t i) {
    // Each row has either a node or an interface, the other being null: row 5 goes to interface 6,
    // row 7 to node 15. `i % 99` leaves the last of the 100 pollers without an assignment.
    o << R"({"CustomPollerAssignmentID":)" << (i + 1) << R"(,"CustomPollerID":"3f2a1b4c-)"
      << (1000 + i % 99) << R"(-4e5f-9a8b-1c2d3e4f5a01","NodeID":)"
      << (i % 5 == 0 ? "null" : std::to_string(i * 2 % nodes + 1)) << R"(,"InterfaceID":)"
      << (i % 5 == 0 ? std::to_string(i + 1) : "null") << "}";
  });
  entity(o, "Orion.Volumes", volumes, [&](int64_t i) {
    // Even rows are the Windows-style volume of a node and odd rows the /var one. Four backslashes
    // in the source are two in the file and one once the JSON is parsed.
    o << R"({"VolumeID":)" << (i + 1) << R"(,"NodeID":)" << (i / 2 + 1) << R"(,"Caption":")"
      << (i % 2 ? "/var" : "C:\\\\ Label:System") << R"(","Index":)" << (i % 2 + 1)
      << R"(,"Type":"Fixed Disk","Size":)" << (53660876800 + i) << R"(,"VolumeSpaceUsed":)"
      << (21474836480 + i * 3) << "}";
  });
  entity(o, "Orion.Container", groups, [&](int64_t i) {
    o << R"({"ContainerID":)" << (i + 1) << R"(,"Name":"Group )" << (i + 1) << R"("})";
  });
  entity(o, "Orion.ContainerMembers", nodes + groups - 1, [&](int64_t i) {
    // The first groups - 1 rows nest the groups, ten children to a parent: groups 2 to 11 are in
    // group 1, group 12 is in group 2. A parent's number is always lower than its child's, so
    // there is no cycle, and only group 1 has no parent.
    if (i < groups - 1) {
      o << R"({"ContainerID":)" << (i / 10 + 1) << R"(,"MemberPrimaryID":)" << (i + 2)
        << R"(,"MemberEntityType":"Orion.Container"})";
    } else {
      // The remaining rows place each node in exactly one group, round robin; n restarts at 0 so
      // that node 1 lands in group 1.
      int64_t n = i - (groups - 1);
      o << R"({"ContainerID":)" << (n % groups + 1) << R"(,"MemberPrimaryID":)" << (n + 1)
        << R"(,"MemberEntityType":"Orion.Nodes"})";
    }
  });
  entity(o, "Orion.AlertConfigurations", alerts, [&](int64_t i) {
    o << R"({"AlertID":)" << (i + 1) << R"(,"Name":"Alert )" << (i + 1) << R"(","Enabled":)"
      << (i % 10 ? "true" : "false") << R"(,"Severity":)" << (i % 4)
      << R"(,"ObjectType":"Node","Trigger":"Nodes.Caption LIKE 'node-)" << i
      << R"(%' AND Status = 2","Reset":null,"NotificationSettings":"Email to team)" << (i % 12)
      << R"(@example.net"})";
  });
  entity(o, "Metadata.Entity", 1, [&](int64_t) { o << R"({"FullName":"Orion.AlertHistory"})"; });
  entity(o, "Orion.AlertObjects", objects, [&](int64_t i) {
    // The objects are dealt out over the alerts in turn, and the history rows below refer to them
    // the same way, ten rows to an object.
    o << R"({"AlertObjectID":)" << (i + 1) << R"(,"AlertID":)" << (i % alerts + 1) << "}";
  });
  entity(o, "Orion.AlertHistory", history, [&](int64_t i) {
    // The month is d / 31 + 1, at most 12, and the day d % 28 + 1, at most 28, so each date exists
    // in any year. Row 400 gives 2025-02-08T00:06:40Z. The day wraps every 28 rows, so the stamps
    // don't rise steadily with AlertHistoryID.
    int64_t day = i % 700, sec = i % 86400;
    // Dates spread over about two years, in whole days from 2024-01-01.
    int64_t y = 2024 + day / 365, d = day % 365, m = d / 31 + 1, dd = d % 28 + 1;
    char stamp[40];
    // The casts make the arguments fit %lld on platforms where int64_t is long.
    std::snprintf(stamp, sizeof stamp, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", (long long)y,
                  (long long)m, (long long)dd, (long long)(sec / 3600), (long long)(sec / 60 % 60),
                  (long long)(sec % 60));
    o << R"({"AlertHistoryID":)" << (i + 1) << R"(,"AlertObjectID":)" << (i % objects + 1)
      << R"(,"EventType":)" << (i % 4 == 3 ? 1 : 0) << R"(,"TimeStamp":")" << stamp << R"("})";
  });
  entity(o, "IPAM.Subnet", subnets, [&](int64_t i) {
    o << R"({"SubnetId":)" << (i + 1) << R"(,"Address":"10.)" << (i >> 8 & 255) << "." << (i & 255)
      << R"(.0","CIDR":24,"FriendlyName":"Subnet )" << i << R"(","VLAN":")" << (i % 4000)
      << R"(","Location":"Site )" << (i % 300) << R"("})";
  });
  if (monitoring) {
    entity(o, "Orion.NodeSettings", nodes, [&](int64_t i) {
      // One setting per node: the SNMP credential's id where there is one, otherwise Core.Icmp
      // with the value 0. The value is written as a string in both cases.
      const facts::Polling p = facts::polling(i + 1, kindOf(i));
      o << R"({"NodeSettingID":)" << (i + 1) << R"(,"NodeID":)" << (i + 1) << R"(,"SettingName":)"
        << q(p.credentialID ? "ROSNMPCredentialID" : "Core.Icmp") << R"(,"SettingValue":)"
        << q(std::to_string(p.credentialID)) << "}";
    });
    entity(o, "Orion.Credential", int64_t(std::size(facts::kCredentials)), [&](int64_t i) {
      const auto& c = facts::kCredentials[i];
      o << R"({"ID":)" << c.id << R"(,"Name":)" << q(c.name) << R"(,"CredentialType":)" << q(c.type)
        << R"(,"CredentialOwner":)" << q(facts::kCredentialOwner) << "}";
    });
    // A row per node polled with the readable v3 credential; none for the other.
    std::vector<int64_t> v3;
    // The nodes are gathered first because entity() needs the row count before it starts. Nodes 1,
    // 2 and 21 are taken; node 3 uses credential 6 and node 22 is polled by WMI, so neither gets a
    // row.
    for (int64_t i = 0; i < nodes; ++i) {
      if (facts::polling(i + 1, kindOf(i)).credentialID == 5) v3.push_back(i + 1);
    }
    // Index 4 holds the credential with id 5, the one the loop above selects; the two numbers
    // belong together.
    const auto& core = facts::kCredentials[4];
    entity(o, "Orion.SNMPv3Credentials", int64_t(v3.size()), [&](int64_t i) {
      o << R"({"NodeID":)" << v3[size_t(i)] << R"(,"Username":)" << q(core.userName)
        << R"(,"Context":)" << q(core.context) << R"(,"AuthenticationMethod":)"
        << q(core.authentication) << R"(,"AuthenticationKey":"secret-auth","PrivacyMethod":)"
        << q(core.privacy) << R"(,"PrivacyKey":"secret-priv"})";
    });
    entity(o, "Orion.HA.Pools", 1, [&](int64_t) {
      o << R"({"PoolID":)" << facts::kPoolID << R"(,"DisplayName":)" << q(facts::kPoolName) << "}";
    });
    entity(o, "Orion.HA.PoolMembers", 2, [&](int64_t i) {
      // The row count of 2 is the length of kPoolEngines, and the members are the two additional
      // engines.
      o << R"({"PoolMemberID":)" << (i + 1) << R"(,"PoolID":)" << facts::kPoolID
        << R"(,"EngineID":)" << facts::kPoolEngines[i] << "}";
    });
    struct Row {
      const char* entity;
      int64_t instance;
      facts::Threshold t;
    };
    std::vector<Row> thresholds;
    for (int64_t i = 1; i <= nodes; ++i) {
      // A node can add up to four rows. Node 600 matches all four rules; node 1000 matches only
      // CPU and memory, and its CPU warning is empty, so it is written as null.
      for (int rule = 0; rule < facts::kNodeRules; ++rule) {
        if (auto t = facts::nodeThreshold(i, rule)) thresholds.push_back({"Orion.Nodes", i, *t});
      }
    }
    for (int64_t v = 1; v <= volumes; ++v) {
      if (auto t = facts::volumeThreshold(v)) thresholds.push_back({"Orion.Volumes", v, *t});
    }
    // The global levels, which are no override, first.
    entity(o, "Orion.Thresholds", int64_t(thresholds.size()) + 1, [&](int64_t i) {
      if (i == 0) {
        o << R"({"EntityType":"Orion.Nodes","InstanceId":0,"Name":"Nodes.Stats.CpuLoad",)"
          << R"("ThresholdType":0,"Level1Value":80,"Level2Value":90})";
        return;
      }
      // Row 0 is the global one, which is why the count is one more than the vector and the index
      // one less.
      const Row& r = thresholds[size_t(i - 1)];
      o << R"({"EntityType":)" << q(r.entity) << R"(,"InstanceId":)" << r.instance << R"(,"Name":)"
        << q(r.t.name) << R"(,"ThresholdType":1,"Level1Value":)" << number(r.t.warning)
        << R"(,"Level2Value":)" << number(r.t.critical) << "}";
    });
    std::vector<int64_t> withThresholds;
    for (int64_t i = 0; i < pollers; ++i) {
      // Stores the zero-based row, which the id text needs, while the facts count pollers from 1.
      if (facts::pollerThreshold(i + 1)) withThresholds.push_back(i);
    }
    entity(o, "Orion.NPM.CustomPollerThresholds", int64_t(withThresholds.size()), [&](int64_t k) {
      const int64_t i = withThresholds[size_t(k)];
      // The dereference relies on the loop above having kept only pollers that have a threshold.
      // The levels are written as strings since they hold comparisons such as "> 80".
      const auto t = *facts::pollerThreshold(i + 1);
      o << R"({"CustomPollerID":"3f2a1b4c-)" << (1000 + i)
        << R"(-4e5f-9a8b-1c2d3e4f5a01","Warning":)" << q(t.warning) << R"(,"Critical":)"
        << q(t.critical) << "}";
    });
    // The benchmark's account, with the limitation, and one without.
    entity(o, "Orion.Accounts", 2, [&](int64_t i) {
      // Row 0 is the administrator, with 0 for no limitation; row 1 is the limited account, whose
      // LimitationID1 points to the single Orion.Limitations row below.
      o << R"({"AccountID":)" << q(i == 0 ? "admin" : "bench") << R"(,"AllowAdmin":)"
        << (i == 0 ? "true" : "false")
        << R"(,"AllowNodeManagement":true,"AllowAlertManagement":false,"LimitationID1":)"
        << (i == 0 ? 0 : facts::kLimitationID)
        << R"(,"LimitationID2":0,"LimitationID3":0,"PasswordHash":"secret-hash"})";
    });
    entity(o, "Orion.Limitations", 1, [&](int64_t) {
      o << R"({"LimitationID":)" << facts::kLimitationID << R"(,"Definition":)"
        << q(facts::kLimitation) << "}";
    });
  }
  entity(o, "NCM.Nodes", ncm, [&](int64_t i) {
    // NCM has its own text id and refers to Orion's through CoreNodeID: 1, 6, 11 and so on, every
    // fifth node. Starting at 100000000000 keeps the last group of the id at twelve digits.
    o << R"({"NodeID":"8a7b6c5d-0000-4000-8000-)" << (100000000000 + i) << R"(","CoreNodeID":)"
      << (i * 5 + 1) << R"(,"Vendor":"Cisco","MachineType":)"
      << (i % 9 ? "\"catalyst9300\"" : "\"\"") << R"(,"OSVersion":"17.9.4"})";
  });
  entity(
      o, "NCM.EntityPhysical", ncm * 2,
      [&](int64_t i) {
        // Rows come in pairs for NCM node n, a chassis and then a module contained in it, and the
        // NodeID must be built just as in NCM.Nodes. For every thirteenth node, from n = 0, the
        // chassis row has "3" as its class instead of the word.
        int64_t n = i / 2;
        o << R"({"EntityID":)" << (i + 1) << R"(,"NodeID":"8a7b6c5d-0000-4000-8000-)"
          << (100000000000 + n) << R"(","EntityClass":)"
          << (i % 2 ? "\"module\"" : (n % 13 ? "\"chassis\"" : "\"3\"")) << R"(,"ContainedIn":)"
          << (i % 2 ? "\"1\"" : "\"0\"") << R"(,"FirmwareRevision":"17.9.)" << (i % 9)
          << R"(","Serial":"FOC)" << (1000000 + i) << R"(","Model":"C9300-48P"})";
      },
      true);
  o << "}\n";
  // Writes what is still in the buffer; it has to come before fclose.
  o.flush();
  if (f != stdout) std::fclose(f);
  return 0;
}
