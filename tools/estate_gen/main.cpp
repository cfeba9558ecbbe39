// Writes a synthetic estate document in the file layout to standard output or a
// file: deterministic for a given scale, with every kind of record filled in.
//
//   estate_gen [--scale N] [--monitoring] [--out FILE]
//
// Scale 1 (the default) gives 100,000 nodes with custom properties, 1,000,000
// interfaces, 200,000 volumes and 10,000 alert definitions with conditions.
// With --monitoring the document also holds the "monitoring" member, as
// tools/monitoring_facts.hpp describes it (and Windows and Linux nodes polled
// by WMI or an agent say so in their object subtype, a third of the custom
// pollers are scalars); without it, the document is the same bytes as ever.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "monitoring_facts.hpp"

namespace {

// A small deterministic generator (SplitMix64).
struct Rng {
  // The whole state of the generator. The writers share one Rng, so a draw added, removed or moved
  // changes the random values of the records that follow it.
  uint64_t s;
  uint64_t next() {
    // The state moves on by an odd constant modulo 2^64, so it passes through all 2^64 values
    // before it repeats. The mixing below works on the copy z and leaves the state alone.
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be 0, as the remainder would then be undefined.
  uint64_t below(uint64_t n) { return next() % n; }
};

struct Out {
  FILE* f;
  void put(const char* s) { std::fputs(s, f); }
  template <class... A>
  void fmt(const char* format, A... args) {
    // The arguments go through C varargs, so each must have the type its conversion names: PRId64
    // for int64_t, a cast to int for %d, and c_str() for a std::string. Text put in through %s is
    // not escaped; str() is there for that.
    std::fprintf(f, format, args...);
  }
  // A JSON string of a text that needs no escape but the backslash and the quote.
  void str(const char* s) {
    std::fputc('"', f);
    for (; *s != '\0'; ++s) {
      // A text a\b goes out as "a\\b" with its quotes.
      if (*s == '\\' || *s == '"') std::fputc('\\', f);
      std::fputc(*s, f);
    }
    std::fputc('"', f);
  }
};

// What the monitoring member needs of the records written before it.
struct Made {
  // Must be set before nodes() and pollers() run, because both write different values when it is
  // on.
  bool monitoring = false;
  // Sized n + 1 so that a node's id is its index; entry 0 is only filler. The unmanaged flags are
  // indexed the same way.
  std::vector<facts::NodeKind> kinds;  // per node, from 1
  std::vector<bool> unmanaged;
  // Counted from 0, unlike the node vectors: entry k belongs to poller k + 1. tablePoller runs
  // parallel to it, so the two must grow together.
  std::vector<std::string> pollerIDs;
  std::vector<bool> tablePoller;
};

// Row positions, not ids: they must be changed when rows are inserted or moved above them, or
// other vendors' nodes get the Windows and Linux kinds.
constexpr int kWindows = 4, kLinux = 5;  // in kVendors

// Each row is vendor, machine type and system object id. The texts are written through %s, so a
// quote or backslash would have to be escaped here already.
const char* const kVendors[][3] = {
    {"Cisco", "Catalyst 9300-48P", "1.3.6.1.4.1.9.1.2494"},
    {"Cisco", "ISR4451-X/K9", "1.3.6.1.4.1.9.1.2068"},
    {"Juniper Networks, Inc.", "MX204", "1.3.6.1.4.1.2636.1.1.1.2.150"},
    {"Palo Alto Networks", "PA-3220", "1.3.6.1.4.1.25461.2.3.36"},
    {"Windows", "Microsoft Windows Server 2019 Standard", "1.3.6.1.4.1.311.1.1.3.1.2"},
    {"net-snmp", "Linux", "1.3.6.1.4.1.8072.3.2.10"},
    {"VMware Inc", "VMware ESXi 7.0.3", ""},
    {"Aruba", "AP-515", "1.3.6.1.4.1.14823.1.2.111"},
    {"", "", ""},
};
constexpr int kVendorCount = sizeof kVendors / sizeof kVendors[0];
// The length 6 is repeated as a plain number wherever a city is picked, by r.below(6) or i % 6;
// kOwners is picked with r.below(5) in the same way.
const char* const kCities[] = {"Leeds", "York", "Manchester", "Bristol", "Glasgow", "Cardiff"};
const char* const kOwners[] = {"Network Operations", "Security", "Applications", "Databases",
                               "Facilities"};

void nodes(Out& o, Rng& r, int64_t n, int64_t groups, Made& made) {
  o.put("  \"nodes\": [\n");
  made.kinds.assign(size_t(n) + 1, facts::NodeKind::Snmp);
  made.unmanaged.assign(size_t(n) + 1, false);
  for (int64_t i = 1; i <= n; ++i) {
    const int vendor = int(r.below(kVendorCount));
    const auto& v = kVendors[vendor];
    // About 90 in 100 nodes get status 1, and the rest split evenly between 2 and 9. The second
    // draw happens only when the first is 90 or more, so nodes do not all use the same number of
    // draws.
    int64_t status = r.below(100) < 90 ? 1 : (r.below(2) ? 2 : 9);
    // Recorded with or without the monitoring option. The kind comes from the id and the vendor
    // and takes nothing from r, so the random sequence is the same in both modes.
    made.kinds[size_t(i)] = facts::nodeKind(i, vendor == kWindows, vendor == kLinux);
    made.unmanaged[size_t(i)] = status == 9;
    const char* subtype = made.monitoring ? facts::subType(made.kinds[size_t(i)]) : "SNMP";
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"caption\": \"node-%06" PRId64
          ".corp.example\",\n",
          i, i);
    // The low 24 bits of the id become the address: node 70000 is 1 * 65536 + 17 * 256 + 112, so
    // 10.1.17.112. Beyond 16,777,216 nodes, reached at scale 168, addresses repeat.
    o.fmt("      \"ip_address\": \"10.%d.%d.%d\",\n      \"dns\": \"node-%06" PRId64
          ".corp.example\",\n",
          int(i >> 16 & 255), int(i >> 8 & 255), int(i & 255), i);
    o.fmt(
        "      \"vendor\": \"%s\",\n      \"machine_type\": \"%s\",\n      \"sys_object_id\": "
        "\"%s\",\n",
        v[0], v[1], v[2]);
    o.fmt("      \"object_subtype\": \"%s\",\n      \"poller\": \"\",\n      \"status\": %" PRId64
          ",\n",
          subtype, status);
    o.fmt("      \"group_ids\": [\n        %" PRId64 "\n      ],\n", 1 + i % groups);
    o.fmt("      \"custom_properties\": {\n        \"Asset_Tag\": \"AT-%08" PRIu64 "\",\n",
          r.below(100000000));
    o.fmt("        \"City\": \"%s\",\n        \"Criticality\": \"%s\",\n", kCities[r.below(6)],
          r.below(3) == 0 ? "High" : "Medium");
    o.fmt("        \"Owner\": \"%s\",\n        \"Rack\": \"R%02d-U%02d\"\n      },\n",
          kOwners[r.below(5)], int(r.below(40)), int(r.below(42)));
    // Ends without a comma because the two members after it are optional; each of them brings its
    // own comma in front.
    o.fmt("      \"location\": \"%s DC\",\n      \"in_maintenance\": %s", kCities[i % 6],
          status == 9 ? "true" : "false");
    if (status == 9) o.put(",\n      \"unmanage_from\": \"2024-04-30T22:00:00Z\"");
    if (status == 2)
      o.fmt(",\n      \"last_status_change\": \"2024-05-%02dT08:00:30Z\"", int(1 + r.below(13)));
    o.put(i == n ? "\n    }\n" : "\n    },\n");
  }
  o.put("  ],\n");
}

void interfaces(Out& o, Rng& r, int64_t n, int64_t nodes) {
  static const double speeds[] = {100000000, 1000000000, 10000000000, 40000000000, 100000000000};
  o.put("  \"interfaces\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    // Interfaces are dealt to the nodes in turn: with 100,000 nodes, interface 100,001 is the
    // second one of node 1. monitoring() repeats this formula to count interfaces per engine, so
    // both must change together.
    int64_t node = 1 + (i - 1) % nodes;
    int64_t idx = 1 + (i - 1) / nodes;
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"node_id\": %" PRId64 ",\n", i, node);
    o.fmt("      \"if_name\": \"GigabitEthernet1/0/%" PRId64 "\",\n      \"if_index\": %" PRId64
          ",\n",
          idx, idx);
    o.fmt("      \"if_alias\": \"uplink %" PRIu64 "\",\n      \"if_type\": \"ethernetCsmacd\",\n",
          r.below(1000));
    // %.0f writes the speed as plain digits; %g would turn 10000000000 into 1e+10.
    o.fmt("      \"if_speed\": %.0f,\n", speeds[r.below(5)]);
    // One draw supplies all six bytes, lowest byte first; the upper 16 bits go unused. Nothing
    // checks that addresses are unique.
    uint64_t mac = r.next();
    o.fmt("      \"mac\": \"%02X:%02X:%02X:%02X:%02X:%02X\",\n", unsigned(mac & 255),
          unsigned(mac >> 8 & 255), unsigned(mac >> 16 & 255), unsigned(mac >> 24 & 255),
          unsigned(mac >> 32 & 255), unsigned(mac >> 40 & 255));
    o.fmt("      \"admin_status\": 1,\n      \"oper_status\": %d\n", r.below(10) == 0 ? 2 : 1);
    o.put(i == n ? "    }\n" : "    },\n");
  }
  o.put("  ],\n");
}

void volumes(Out& o, Rng& r, int64_t n, int64_t nodes) {
  o.put("  \"volumes\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    // 1 to 2000 GiB. The cast comes before the multiplication, so the product is computed in
    // signed 64 bits, where the largest value, about 2.1e12, fits easily.
    int64_t size = int64_t(1 + r.below(2000)) * 1073741824;
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"node_id\": %" PRId64 ",\n", i,
          1 + (i - 1) % nodes);
    // Name and index come from the same remainder and so stay paired: volume 9 is /data2 with
    // index 32.
    o.fmt("      \"name\": \"/data%" PRId64 "\",\n      \"index\": %" PRId64 ",\n", i % 7,
          30 + i % 7);
    o.fmt("      \"type\": \"Fixed Disk\",\n      \"size_bytes\": %" PRId64 ",\n", size);
    // The literal .5 makes this a fractional number, so a reader of the document must accept more
    // than integers here. A size of 1 GiB gives 357913941.5.
    o.fmt("      \"used_bytes\": %" PRId64 ".5\n", size / 3);
    o.put(i == n ? "    }\n" : "    },\n");
  }
  o.put("  ],\n");
}

void groups(Out& o, int64_t n, int64_t nodes) {
  o.put("  \"groups\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"name\": \"Group %" PRId64 "\",\n", i, i);
    // Groups 1 to 10 are roots with parent 0. Later ones hang below one of those ten, group 11
    // under 2 and group 20 under 1, so the tree is two levels deep and cannot contain a cycle.
    o.fmt("      \"kind\": \"container\",\n      \"parent_id\": %" PRId64 ",\n",
          i > 10 ? 1 + i % 10 : 0);
    o.put("      \"member_node_ids\": [\n");
    // Takes every n-th node from i on, at most 50 of them: with 2000 groups and 100,000 nodes,
    // group 1 lists 1, 2001 and so on up to 98001.
    for (int64_t m = i; m <= nodes && m < i + 50 * n; m += n) {
      // The comma depends on whether the loop will run again, so this test repeats the loop's
      // condition for m + n; a change to one needs the same change in the other.
      o.fmt(
          m + n <= nodes && m + n < i + 50 * n ? "        %" PRId64 ",\n" : "        %" PRId64 "\n",
          m);
    }
    o.put(i == n ? "      ]\n    }\n" : "      ]\n    },\n");
  }
  o.put("  ],\n");
}

void pollers(Out& o, Rng& r, int64_t n, int64_t nodes, Made& made) {
  o.put("  \"custom_pollers\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    char id[64];
    // The poller's number fills the first eight hex digits, which keeps the ids distinct even if
    // the 48 random bits at the end repeat. The text is 36 characters long, well within the
    // buffer.
    std::snprintf(id, sizeof id, "%08" PRIx64 "-0000-4000-8000-%012" PRIx64, i,
                  uint64_t(r.next() & 0xFFFFFFFFFFFFull));
    made.pollerIDs.emplace_back(id);
    // With the monitoring facts a third are scalars: the column's first instance.
    const bool table = !made.monitoring || i % 3 != 0;
    made.tablePoller.push_back(table);
    o.fmt("    {\n      \"id\": \"%s\",\n", id);
    o.fmt("      \"name\": \"poller%" PRId64
          "\",\n      \"oid\": \"1.3.6.1.4.1.9.9.13.1.3.1.%" PRId64 "%s\",\n",
          i, i, table ? "" : ".1");
    o.put(
        "      \"target_kind\": \"Node\",\n      \"value_type\": \"Raw Value\",\n      \"unit\": "
        "\"\",\n");
    // Every fifth poller has null in place of a list, so readers meet both forms. The two nodes of
    // a list are drawn independently and can be the same one.
    if (i % 5 == 0) {
      o.put("      \"assigned_node_ids\": null\n");
    } else {
      o.fmt("      \"assigned_node_ids\": [\n        %" PRId64 ",\n        %" PRId64 "\n      ]\n",
            1 + r.below(uint64_t(nodes)), 1 + r.below(uint64_t(nodes)));
    }
    o.put(i == n ? "    }\n" : "    },\n");
  }
  o.put("  ],\n");
}

void alerts(Out& o, Rng& r, int64_t n) {
  o.put("  \"alert_definitions\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"name\": \"Alert %" PRId64 "\",\n", i, i);
    o.fmt("      \"enabled\": %s,\n      \"severity\": %d,\n      \"object_kind\": \"Node\",\n",
          r.below(10) ? "true" : "false", int(r.below(3)));
    o.put("      \"trigger_conditions\": [\n        ");
    // Even ids carry XML, odd ones a plain text condition, so both forms occur in equal number.
    if (i % 2 == 0) {
      // The text is escaped in two layers: decoding the JSON gives the outer XML, in which
      // Configuration holds a second XML document written with &lt; and &gt;. The string is a
      // printf format, so a literal percent sign in it would have to be doubled. The threshold is
      // 50 to 99.
      o.fmt(
          "\"\\u003cArrayOfAlertConditionShelve "
          "xmlns=\\\"http://schemas.datacontract.org/2004/07/"
          "SolarWinds.Orion.Core.Models.Alerting\\\"\\u003e"
          "\\u003cAlertConditionShelve\\u003e\\u003cChainType\\u003eTrigger\\u003c/ChainType\\u003e"
          "\\u003cConfiguration\\u003e\\u0026lt;AlertConditionDynamic\\u0026gt;\\u0026lt;"
          "Value\\u0026gt;"
          "Orion.Nodes|CPULoad\\u0026lt;/Value\\u0026gt;\\u0026lt;Value\\u0026gt;%d\\u0026lt;/"
          "Value\\u0026gt;"
          "\\u0026lt;/AlertConditionDynamic\\u0026gt;\\u003c/Configuration\\u003e"
          "\\u003c/AlertConditionShelve\\u003e\\u003c/ArrayOfAlertConditionShelve\\u003e\"\n",
          int(50 + r.below(50)));
    } else {
      o.fmt("\"Nodes.Status = 2 AND Nodes.CustomProperties.City = '%s'\"\n", kCities[r.below(6)]);
    }
    o.put("      ],\n      \"reset_conditions\": [\n        \"Nodes.Status = 1\"\n      ],\n");
    o.put("      \"notification_actions\": [\n        {\n          \"medium\": \"settings\",\n");
    o.put("          \"recipient\": \"noc@corp.example\"\n        }\n      ],\n");
    // A quarter of the alerts are set to 0 outright, and the other draw can give 0 too. An alert
    // with no fires gets no last_fired member.
    uint64_t fires = r.below(4) == 0 ? 0 : r.below(500);
    if (fires > 0)
      o.fmt("      \"last_fired\": \"2024-05-%02dT%02d:00:00Z\",\n", int(1 + r.below(13)),
            int(r.below(24)));
    o.fmt("      \"fire_count_12_months\": %" PRIu64 "\n", fires);
    o.put(i == n ? "    }\n" : "    },\n");
  }
  o.put("  ],\n");
}

void subnets(Out& o, int64_t n) {
  o.put("  \"subnets\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"cidr\": \"10.%d.%d.0/24\",\n", i,
          int(i >> 8 & 255), int(i & 255));
    o.fmt("      \"name\": \"Subnet %" PRId64 "\",\n      \"vlan\": \"%" PRId64
          "\",\n      \"site\": \"%s\"\n",
          i, i % 4000, kCities[i % 6]);
    o.put(i == n ? "    }\n" : "    },\n");
  }
  o.put("  ],\n");
}

// The records go to nodes 1 to n, so n must not exceed the number of nodes; main() passes half of
// it.
void inventory(Out& o, Rng& r, int64_t n) {
  o.put("  \"device_inventory\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    o.fmt("    {\n      \"node_id\": %" PRId64
          ",\n      \"vendor\": \"Cisco\",\n      \"model\": \"C9300-48P\",\n",
          i);
    o.fmt("      \"firmware\": \"17.9.4a\",\n      \"serial\": \"FOC%08" PRIu64 "\",\n",
          r.below(100000000));
    o.put("      \"os_version\": \"17.9.4a\"\n");
    o.put(i == n ? "    }\n" : "    },\n");
  }
  o.put("  ],\n");
}

// The numbers written as the document's writer writes them (shortest form).
void number(Out& o, const std::optional<double>& v) {
  if (!v) {
    o.put("null");
  } else if (*v == double(int64_t(*v))) {
    // A whole value is written without a fraction, 80.0 as 80. It must fit int64_t for the cast.
    // Others go through %g, which keeps six significant digits, so 0.5 stays 0.5.
    o.fmt("%" PRId64, int64_t(*v));
  } else {
    o.fmt("%g", *v);
  }
}

void threshold(Out& o, bool& first, const char* entity, int64_t instance,
               const facts::Threshold& t) {
  // The comma goes before an entry, not after it: thresholds are optional, so the loops cannot
  // know which one is the last. The caller shares one flag between the node and volume loops,
  // since both fill the same array.
  o.put(first ? "\n" : ",\n");
  first = false;
  o.fmt("      {\n        \"entity_type\": \"%s\",\n        \"instance_id\": %" PRId64 ",\n",
        entity, instance);
  o.fmt("        \"name\": \"%s\",\n        \"threshold_type\": 1,\n        \"warning\": ", t.name);
  number(o, t.warning);
  o.put(",\n        \"critical\": ");
  number(o, t.critical);
  o.put("\n      }");
}

// The "monitoring" member, after "gaps": for every node its polling, the
// engines with their counts, the pool, the credentials, the overrides, the
// pollers' thresholds and details, the account, and what could not be read.
void monitoring(Out& o, const Made& made, int64_t n, int64_t interfaceCount, int64_t volumeCount) {
  // Needs nodes() and pollers() to have run with the same counts: it indexes the vectors they
  // filled in made.
  o.put("  \"monitoring\": {\n    \"nodes\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    const facts::Polling p = facts::polling(i, made.kinds[size_t(i)]);
    o.fmt("      {\n        \"node_id\": %" PRId64 ",\n        \"snmp_version\": %" PRId64
          ",\n        \"agent_port\": \"%s\",\n",
          i, p.snmpVersion, p.port);
    o.fmt("        \"engine_id\": %" PRId64 ",\n        \"poll_interval\": %" PRId64
          ",\n        \"credential_id\": %" PRId64,
          p.engineID, p.pollInterval, p.credentialID);
    // Every fourth unmanaged node has an end to its window.
    if (made.unmanaged[size_t(i)] && i % 4 == 0)
      o.fmt(",\n        \"unmanage_until\": \"2024-05-%02dT06:00:00Z\"", int(15 + i % 14));
    o.put(i == n ? "\n      }\n" : "\n      },\n");
  }
  o.put("    ],\n    \"engines\": [\n");
  // The row is the engine's id itself, so ids must stay below 4. The columns are nodes, interfaces
  // and volumes.
  int64_t counts[4][3] = {};
  for (int64_t i = 1; i <= n; ++i) ++counts[facts::engineOf(i)][0];
  for (int64_t i = 1; i <= interfaceCount; ++i) ++counts[facts::engineOf(1 + (i - 1) % n)][1];
  for (int64_t i = 1; i <= volumeCount; ++i) ++counts[facts::engineOf(1 + (i - 1) % n)][2];
  for (const auto& e : facts::kEngines) {
    const int64_t* c = counts[e.id];
    o.fmt("      {\n        \"id\": %" PRId64 ",\n        \"server_name\": \"%s\",\n", e.id,
          e.serverName);
    o.fmt("        \"ip\": \"%s\",\n        \"server_type\": \"%s\",\n", e.ip, e.serverType);
    o.fmt("        \"display_name\": \"%s\",\n        \"nodes\": %" PRId64 ",\n", e.displayName,
          c[0]);
    o.fmt("        \"interfaces\": %" PRId64 ",\n        \"volumes\": %" PRId64
          ",\n        \"elements\": %" PRId64 "\n",
          c[1], c[2], c[0] + c[1] + c[2]);
    // The comma is left out by id, not by position, so the engine with id 3 has to be the last in
    // the table. The credentials below rely on id 7 in the same way.
    o.put(e.id == 3 ? "      }\n" : "      },\n");
  }
  o.fmt("    ],\n    \"engine_pools\": [\n      {\n        \"id\": %" PRId64
        ",\n        \"name\": \"%s\",\n",
        facts::kPoolID, facts::kPoolName);
  o.fmt("        \"engine_ids\": [\n          %" PRId64 ",\n          %" PRId64
        "\n        ]\n      }\n    ],\n",
        facts::kPoolEngines[0], facts::kPoolEngines[1]);
  o.put("    \"credentials\": [\n");
  for (const auto& c : facts::kCredentials) {
    o.fmt("      {\n        \"id\": %" PRId64 ",\n        \"name\": \"%s\",\n", c.id, c.name);
    o.fmt("        \"type\": \"%s\",\n        \"owner\": \"%s\",\n", c.type,
          facts::kCredentialOwner);
    o.fmt("        \"user_name\": \"%s\",\n        \"context\": \"%s\",\n", c.userName, c.context);
    o.fmt("        \"authentication_method\": \"%s\",\n        \"privacy_method\": \"%s\"\n",
          c.authentication, c.privacy);
    o.put(c.id == 7 ? "      }\n" : "      },\n");
  }
  o.put("    ],\n    \"thresholds\": [");
  bool first = true;
  for (int64_t i = 1; i <= n; ++i) {
    for (int rule = 0; rule < facts::kNodeRules; ++rule) {
      if (auto t = facts::nodeThreshold(i, rule)) threshold(o, first, "Orion.Nodes", i, *t);
    }
  }
  for (int64_t v = 1; v <= volumeCount; ++v) {
    if (auto t = facts::volumeThreshold(v)) threshold(o, first, "Orion.Volumes", v, *t);
  }
  // When no entry was written, first is still true and the bracket closes at once, giving an empty
  // array on one line.
  o.put(first ? "],\n" : "\n    ],\n");
  o.put("    \"poller_thresholds\": [");
  first = true;
  for (size_t k = 0; k < made.pollerIDs.size(); ++k) {
    // The facts count pollers from 1, the vector from 0.
    auto t = facts::pollerThreshold(int64_t(k) + 1);
    if (!t) continue;
    o.put(first ? "\n" : ",\n");
    first = false;
    o.fmt("      {\n        \"custom_poller_id\": \"%s\",\n        \"warning\": \"%s\",\n",
          made.pollerIDs[k].c_str(), t->warning);
    o.fmt("        \"critical\": \"%s\"\n      }", t->critical);
  }
  o.put(first ? "],\n" : "\n    ],\n");
  o.put("    \"pollers\": [");
  for (size_t k = 0; k < made.pollerIDs.size(); ++k) {
    const auto d = facts::pollerDetails(int64_t(k) + 1, made.tablePoller[k]);
    // No poller is skipped in this loop, so the index alone tells whether a comma is needed.
    o.put(k == 0 ? "\n" : ",\n");
    o.fmt("      {\n        \"custom_poller_id\": \"%s\",\n        \"snmp_get_type\": \"%s\",\n",
          made.pollerIDs[k].c_str(), d.getType);
    o.fmt("        \"poll_interval\": %" PRId64 ",\n        \"enabled\": %s,\n", d.pollInterval,
          d.enabled ? "true" : "false");
    o.fmt("        \"description\": \"poller%zu temperature\",\n        \"mib\": \"%s\"\n      }",
          k + 1, d.mib);
  }
  o.put(made.pollerIDs.empty() ? "],\n" : "\n    ],\n");
  o.put("    \"account\": {\n      \"account_id\": ");
  o.str(facts::kAccountID);
  o.put(",\n      \"allow_admin\": false,\n      \"allow_node_management\": true,\n");
  o.put("      \"allow_alert_management\": false,\n      \"limitations\": [\n");
  o.fmt("        {\n          \"id\": %" PRId64 ",\n          \"definition\": \"%s\"\n",
        facts::kLimitationID, facts::kLimitation);
  o.put("        }\n      ]\n    },\n    \"missing\": [\n      {\n");
  o.put("        \"part\": \"Orion.SNMPv3Credentials\",\n        \"reason\": ");
  o.str(facts::noDetailsReason(6).c_str());
  // Closes the monitoring object without a comma, as it is the last member; main() writes the
  // brace of the whole document.
  o.put("\n      }\n    ]\n  }\n");
}

}  // namespace

int main(int argc, char** argv) {
  int64_t scale = 1;
  const char* path = nullptr;
  Made made;
  for (int i = 1; i < argc; ++i) {
    // The check for a following argument sends an option without its value to the usage message
    // instead of reading past the arguments.
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::atoll(argv[++i]);
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      path = argv[++i];
    } else if (std::strcmp(argv[i], "--monitoring") == 0) {
      made.monitoring = true;
    } else {
      std::fprintf(stderr, "usage: estate_gen [--scale N] [--monitoring] [--out FILE]\n");
      return 2;
    }
  }
  // atoll gives 0 for text that is not a number, so such a scale, like 0 or a negative one, ends
  // up as 1.
  if (scale < 1) scale = 1;
  // Binary mode keeps line ends as a single \n on Windows too, so the file does not depend on the
  // platform there. An existing file is overwritten.
  Out o{path ? std::fopen(path, "wb") : stdout};
  if (o.f == nullptr) {
    std::perror(path);
    return 1;
  }
  // setvbuf has to come before the first write to the stream. The buffer is static because the
  // stream uses it until it is closed.
  static char buf[1 << 20];
  std::setvbuf(o.f, buf, _IOFBF, sizeof buf);
  // A fixed seed, with no clock or system entropy behind it. The order of the calls below is part
  // of the result as well, since they draw from this one generator in turn.
  Rng r{20240514};
  const int64_t nodeCount = 100000 * scale;
  o.put("{\n  \"schema_version\": \"1.0\",\n  \"source\": {\n    \"product\": \"Orion\",\n");
  o.put(
      "    \"version\": \"2023.4.2\",\n    \"modules\": [\n      \"IPAM\",\n      \"NCM\",\n      "
      "\"NPM\"\n    ],\n");
  o.put("    \"extracted_at\": \"2024-05-14T09:30:00.12Z\",\n    \"redacted\": false\n  },\n");
  const int64_t interfaceCount = 1000000 * scale, volumeCount = 200000 * scale;
  nodes(o, r, nodeCount, 2000 * scale, made);
  interfaces(o, r, interfaceCount, nodeCount);
  volumes(o, r, volumeCount, nodeCount);
  groups(o, 2000 * scale, nodeCount);
  pollers(o, r, 500 * scale, nodeCount, made);
  alerts(o, r, 10000 * scale);
  o.put("  \"alert_history_available\": true,\n");
  subnets(o, 5000 * scale);
  inventory(o, r, 50000 * scale);
  o.put(
      "  \"gaps\": [\n    {\n      \"kind\": \"missing_chassis_inventory\",\n      "
      "\"subject_ref\": \"node:7\",\n");
  // Stops right after the bracket, because only the next step knows whether a comma and the
  // monitoring member follow or the document ends.
  o.put("      \"detail\": \"no unique physical chassis; node-level model retained\"\n    }\n  ]");
  if (made.monitoring) {
    o.put(",\n");
    monitoring(o, made, nodeCount, interfaceCount, volumeCount);
  } else {
    o.put("\n");
  }
  o.put("}\n");
  // Closing writes out what is still buffered, so a full disk may show up only here; without the
  // check the program would report success for a cut-off file.
  if (std::fclose(o.f) != 0) {
    std::perror("write");
    return 1;
  }
  return 0;
}
