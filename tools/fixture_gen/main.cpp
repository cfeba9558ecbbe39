// fixture_gen: writes a large fixture for the SWIS test service, for the
// extraction benchmark.
//
//   fixture_gen [--nodes N] [--out FILE]
//
// With the default of 100,000 nodes: 1,000,000 interfaces, 1,000,000 alert
// history rows, and the other entities in proportion (two volumes per node,
// five custom properties, a group per hundred nodes, an alert definition per
// hundred nodes, NCM for a fifth of the nodes with two physical entities each).
// The output is deterministic.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Gathers text in memory and hands it to the file in large pieces. Nothing flushes on destruction,
// so the owner must call flush() after the last write.
struct Out {
  std::FILE* f;
  std::string buf;
  void flush() {
    std::fwrite(buf.data(), 1, buf.size(), f);
    buf.clear();
  }
  Out& operator<<(const std::string& s) {
    buf += s;
    // The size is checked after the append, so buf can pass 1 MiB by the length of the last piece.
    if (buf.size() > (1 << 20)) flush();
    return *this;
  }
  Out& operator<<(const char* s) { return *this << std::string(s); }
  // Takes the int results of the row expressions too, by widening them.
  Out& operator<<(int64_t v) { return *this << std::to_string(v); }
};

// Adds the quotes but escapes nothing, so the text must already be valid inside a JSON string.
std::string q(const std::string& s) {
  return "\"" + s + "\"";
}

// Opens an entity's list, calls `row(i)` for 0..n-1, closes the list.
template <class F>
void entity(Out& o, const char* name, int64_t n, F row, bool last = false) {
  o << q(name) << ":[";
  for (int64_t i = 0; i < n; ++i) {
    // The comma goes before each row but the first, so a row callback need not know its place, and
    // n of 0 gives an empty list.
    if (i) o << ",\n";
    row(i);
  }
  o << (last ? "]\n" : "],\n");
}

}  // namespace

int main(int argc, char** argv) {
  int64_t nodes = 100000;
  std::string path = "-";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--nodes" && i + 1 < argc) {
      // Text that is not a number becomes 0, which leaves the lists sized from the nodes empty,
      // while groups and alerts still have one row.
      nodes = std::atoll(argv[++i]);
    } else if (a == "--out" && i + 1 < argc) {
      path = argv[++i];
    } else {
      std::fprintf(stderr, "usage: fixture_gen [--nodes N] [--out FILE]\n");
      return 2;
    }
  }
  std::FILE* f = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return 1;
  }
  Out o{f, {}};
  // The + 1 keeps groups and alerts above zero, as both are divisors further down. 100,000 nodes
  // give 1001 of each, 50,000 assignments, 10,000 subnets and 20,000 NCM nodes.
  const int64_t interfaces = nodes * 10, history = nodes * 10, volumes = nodes * 2,
                groups = nodes / 100 + 1, alerts = nodes / 100 + 1, objects = nodes, pollers = 100,
                assignments = nodes / 2, subnets = nodes / 10, ncm = nodes / 5;
  const char* vendors[] = {
      "Cisco", "Juniper Networks, Inc.", "Arista Networks", "Windows", "net-snmp", "F5 Networks"};
  o << "{\n";
  entity(o, "Orion.Engines", 1, [&](int64_t) { o << R"({"EngineVersion":"2024.2.1"})"; });
  entity(o, "Orion.Module", 4, [&](int64_t i) {
    const char* m[] = {"NPM", "IPAM", "NCM", "SAM"};
    o << R"({"Name":)" << q(m[i]) << "}";
  });
  // NodeID is the row number plus 1, and the later entities compute their references on that
  // basis. UnManaged and UnManageFrom test the same remainder, so a date appears exactly when the
  // flag is true.
  entity(o, "Orion.Nodes", nodes, [&](int64_t i) {
    int64_t id = i + 1;
    o << R"({"NodeID":)" << id << R"(,"Caption":"node-)" << id
      << R"(.example.net","IPAddress":"10.)" << (id >> 16 & 255) << "." << (id >> 8 & 255) << "."
      << (id & 255) << R"(","DNS":"node-)" << id << R"(.example.net","Vendor":)"
      << q(vendors[i % 6]) << R"(,"MachineType":"Model )" << (i % 37)
      << R"(","SysObjectID":"1.3.6.1.4.1.9.1.)" << (i % 2000)
      << R"(","ObjectSubType":"SNMP","Status":)" << (i % 50 == 0 ? 2 : 1) << R"(,"Location":"Site )"
      << (i % 300) << R"(, Rack )" << (i % 40) << R"(","UnManaged":)"
      << (i % 97 == 0 ? "true" : "false") << R"(,"UnManageFrom":)"
      << (i % 97 == 0 ? "\"2025-01-01T00:00:00Z\"" : "null") << "}";
  });
  // These names must match the members written for Orion.NodesCustomProperties below.
  const char* props[] = {"City", "Rack", "Critical", "Owner", "CostCenter"};
  entity(o, "Metadata.Property", 5, [&](int64_t i) {
    o << R"({"EntityName":"Orion.NodesCustomProperties","IsNavigable":false,"IsInherited":false,"Name":)"
      << q(props[i]) << "}";
  });
  // The five values differ in type on purpose of the row: text, integer, boolean, text or null,
  // and a number with a fraction.
  entity(o, "Orion.NodesCustomProperties", nodes, [&](int64_t i) {
    o << R"({"NodeID":)" << (i + 1) << R"(,"City":"City )" << (i % 300) << R"(","Rack":)"
      << (i % 40) << R"(,"Critical":)" << (i % 3 == 0 ? "true" : "false") << R"(,"Owner":)"
      << (i % 4 == 0 ? "null" : "\"Team " + std::to_string(i % 12) + "\"") << R"(,"CostCenter":)"
      << (1000 + i % 500) << ".5}";
  });
  entity(o, "Orion.NPM.Interfaces", interfaces, [&](int64_t i) {
    // Ten rows in a run belong to one node: i = 25 is interface 26, on node 3, with index 6.
    o << R"({"InterfaceID":)" << (i + 1) << R"(,"NodeID":)" << (i / 10 + 1)
      << R"(,"IfName":"GigabitEthernet1/0/)" << (i % 10 + 1) << R"(","Index":)" << (i % 10 + 1)
      << R"(,"Alias":"link )" << i << R"(","TypeName":"ethernetCsmacd","Speed":)"
      << (i % 3 == 0 ? "10000000000" : "1000000000") << R"(,"MAC":"00:1A:2B:)"
      << (i >> 16 & 255) % 100 << ":" << (i >> 8 & 255) % 100 << ":" << (i & 255) % 100
      << R"(","AdminStatus":1,"OperStatus":)" << (i % 7 == 0 ? 2 : 1) << "}";
  });
  // 1000 + i stays at four digits for the 100 pollers, which is the width of that group in the id.
  entity(o, "Orion.NPM.CustomPollers", pollers, [&](int64_t i) {
    o << R"({"CustomPollerID":"3f2a1b4c-)" << (1000 + i)
      << R"(-4e5f-9a8b-1c2d3e4f5a01","UniqueName":"poller)" << i
      << R"(","OID":"1.3.6.1.4.1.9.9.13.1.3.1.)" << i
      << R"(","PollerType":"N","Format":"Gauge","Unit":"C"})";
  });
  // Each fifth row is bound to an interface and the rest to a node, with the other reference null:
  // i = 5 gives interface 6, i = 6 gives node 13. The remainder by 99 keeps to ids written above
  // and leaves the last poller without an assignment.
  entity(o, "Orion.NPM.CustomPollerAssignment", assignments, [&](int64_t i) {
    o << R"({"CustomPollerAssignmentID":)" << (i + 1) << R"(,"CustomPollerID":"3f2a1b4c-)"
      << (1000 + i % 99) << R"(-4e5f-9a8b-1c2d3e4f5a01","NodeID":)"
      << (i % 5 == 0 ? "null" : std::to_string(i * 2 % nodes + 1)) << R"(,"InterfaceID":)"
      << (i % 5 == 0 ? std::to_string(i + 1) : "null") << "}";
  });
  entity(o, "Orion.Volumes", volumes, [&](int64_t i) {
    // Two volumes per node. The four backslashes are two in the output and a single one once the
    // JSON is read, so even rows test an escaped name.
    o << R"({"VolumeID":)" << (i + 1) << R"(,"NodeID":)" << (i / 2 + 1) << R"(,"Caption":")"
      << (i % 2 ? "/var" : "C:\\\\ Label:System") << R"(","Index":)" << (i % 2 + 1)
      << R"(,"Type":"Fixed Disk","Size":)" << (53660876800 + i) << R"(,"VolumeSpaceUsed":)"
      << (21474836480 + i * 3) << "}";
  });
  entity(o, "Orion.Container", groups, [&](int64_t i) {
    o << R"({"ContainerID":)" << (i + 1) << R"(,"Name":"Group )" << (i + 1) << R"("})";
  });
  entity(o, "Orion.ContainerMembers", nodes + groups - 1, [&](int64_t i) {
    // The first groups - 1 rows nest the groups, ten to a parent: group 1 holds 2 to 11, group 2
    // holds 12 to 21. A parent's id is always below its member's, so there is no cycle.
    if (i < groups - 1) {
      o << R"({"ContainerID":)" << (i / 10 + 1) << R"(,"MemberPrimaryID":)" << (i + 2)
        << R"(,"MemberEntityType":"Orion.Container"})";
    } else {
      // Counts the nodes from 0 again after the nesting rows and deals them round the groups; with
      // 1001 groups, node 1002 is back in group 1.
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
    o << R"({"AlertObjectID":)" << (i + 1) << R"(,"AlertID":)" << (i % alerts + 1) << "}";
  });
  entity(o, "Orion.AlertHistory", history, [&](int64_t i) {
    // The month is d / 31 + 1, at most 12, and the day d % 28 + 1, at most 28, so the date exists
    // in any month. Row 400 has day 400, hence d = 35 in 2025, and becomes 2025-02-08T00:06:40Z.
    int64_t day = i % 700, sec = i % 86400;
    // Dates spread over about two years, in whole days from 2024-01-01.
    int64_t y = 2024 + day / 365, d = day % 365, m = d / 31 + 1, dd = d % 28 + 1;
    char stamp[40];
    // The casts make the arguments match %lld whichever type int64_t stands for. The stamp takes
    // 20 characters and its terminator.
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
  // CoreNodeID points at nodes 1, 6, 11 and so on, which stays within the nodes because ncm is a
  // fifth of them.
  entity(o, "NCM.Nodes", ncm, [&](int64_t i) {
    o << R"({"NodeID":"8a7b6c5d-0000-4000-8000-)" << (100000000000 + i) << R"(","CoreNodeID":)"
      << (i * 5 + 1) << R"(,"Vendor":"Cisco","MachineType":)"
      << (i % 9 ? "\"catalyst9300\"" : "\"\"") << R"(,"OSVersion":"17.9.4"})";
  });
  entity(
      o, "NCM.EntityPhysical", ncm * 2,
      [&](int64_t i) {
        // Rows come in pairs for one NCM node, and n rebuilds the same NodeID as above. The even
        // row is contained in "0", the odd one is a module contained in "1"; where n divides by 13
        // the even row's class is "3" instead of "chassis".
        int64_t n = i / 2;
        o << R"({"EntityID":)" << (i + 1) << R"(,"NodeID":"8a7b6c5d-0000-4000-8000-)"
          << (100000000000 + n) << R"(","EntityClass":)"
          << (i % 2 ? "\"module\"" : (n % 13 ? "\"chassis\"" : "\"3\"")) << R"(,"ContainedIn":)"
          << (i % 2 ? "\"1\"" : "\"0\"") << R"(,"FirmwareRevision":"17.9.)" << (i % 9)
          << R"(","Serial":"FOC)" << (1000000 + i) << R"(","Model":"C9300-48P"})";
      },
      true);
  o << "}\n";
  // Moves the rest of the text from Out to the stream, so it must run before fclose. stdout is
  // left open and is flushed when main returns.
  o.flush();
  if (f != stdout) std::fclose(f);
  return 0;
}
