// Writes a synthetic estate document in the file layout to standard output or a
// file: deterministic for a given scale, with every kind of record filled in.
//
//   estate_gen [--scale N] [--out FILE]
//
// Scale 1 (the default) gives 100,000 nodes with custom properties, 1,000,000
// interfaces, 200,000 volumes and 10,000 alert definitions with conditions.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A small deterministic generator (SplitMix64).
struct Rng {
  // The whole state. It moves on by a fixed step at each draw, so adding, removing or reordering a
  // draw changes the values of the records written after it.
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1 by remainder; n must not be 0.
  uint64_t below(uint64_t n) { return next() % n; }
};

struct Out {
  FILE* f;
  void put(const char* s) { std::fputs(s, f); }
  // The arguments reach fprintf as C varargs, which convert nothing to fit the format. That is why
  // callers cast to int for %d and use the PRId64 family for 64 bit values.
  template <class... A>
  void fmt(const char* format, A... args) {
    std::fprintf(f, format, args...);
  }
};

// Each row is vendor, machine type and sys_object_id, picked together so that the three agree. The
// texts go into JSON strings unescaped, so a new row must not hold a quote or a backslash. The
// empty strings give nodes with those values blank.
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
const char* const kCities[] = {"Leeds", "York", "Manchester", "Bristol", "Glasgow", "Cardiff"};
const char* const kOwners[] = {"Network Operations", "Security", "Applications", "Databases",
                               "Facilities"};

// Ids run from 1 to n, and the other sections rely on that when they compute node ids instead of
// looking them up. groups must be at least 1, as it is a divisor.
void nodes(Out& o, Rng& r, int64_t n, int64_t groups) {
  o.put("  \"nodes\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    const auto& v = kVendors[r.below(kVendorCount)];
    // About 90 in 100 nodes get status 1, and the rest split evenly between 2 and 9. The second
    // draw is made only for that rest, so the number of draws varies from node to node.
    int64_t status = r.below(100) < 90 ? 1 : (r.below(2) ? 2 : 9);
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"caption\": \"node-%06" PRId64
          ".corp.example\",\n",
          i, i);
    // The id's low 24 bits become the last three octets: 100000 is 1 * 65536 + 134 * 256 + 160,
    // which gives 10.1.134.160.
    o.fmt("      \"ip_address\": \"10.%d.%d.%d\",\n      \"dns\": \"node-%06" PRId64
          ".corp.example\",\n",
          int(i >> 16 & 255), int(i >> 8 & 255), int(i & 255), i);
    o.fmt(
        "      \"vendor\": \"%s\",\n      \"machine_type\": \"%s\",\n      \"sys_object_id\": "
        "\"%s\",\n",
        v[0], v[1], v[2]);
    o.fmt("      \"object_subtype\": \"SNMP\",\n      \"poller\": \"\",\n      \"status\": %" PRId64
          ",\n",
          status);
    o.fmt("      \"group_ids\": [\n        %" PRId64 "\n      ],\n", 1 + i % groups);
    o.fmt("      \"custom_properties\": {\n        \"Asset_Tag\": \"AT-%08" PRIu64 "\",\n",
          r.below(100000000));
    o.fmt("        \"City\": \"%s\",\n        \"Criticality\": \"%s\",\n", kCities[r.below(6)],
          r.below(3) == 0 ? "High" : "Medium");
    o.fmt("        \"Owner\": \"%s\",\n        \"Rack\": \"R%02d-U%02d\"\n      },\n",
          kOwners[r.below(5)], int(r.below(40)), int(r.below(42)));
    // Ends without a comma, because the members that may follow depend on the status; each of them
    // brings its own leading comma.
    o.fmt("      \"location\": \"%s DC\",\n      \"in_maintenance\": %s", kCities[i % 6],
          status == 9 ? "true" : "false");
    if (status == 9) o.put(",\n      \"unmanage_from\": \"2024-04-30T22:00:00Z\"");
    if (status == 2)
      o.fmt(",\n      \"last_status_change\": \"2024-05-%02dT08:00:30Z\"", int(1 + r.below(13)));
    // JSON allows no comma after the last element, so the final record closes without one. The
    // other sections do the same.
    o.put(i == n ? "\n    }\n" : "\n    },\n");
  }
  o.put("  ],\n");
}

void interfaces(Out& o, Rng& r, int64_t n, int64_t nodes) {
  static const double speeds[] = {100000000, 1000000000, 10000000000, 40000000000, 100000000000};
  o.put("  \"interfaces\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    // Interfaces are dealt round the nodes in turn, and idx counts the rounds. With 100,000 nodes,
    // interface 100001 is the second one of node 1, so if_index is unique within a node.
    int64_t node = 1 + (i - 1) % nodes;
    int64_t idx = 1 + (i - 1) / nodes;
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"node_id\": %" PRId64 ",\n", i, node);
    o.fmt("      \"if_name\": \"GigabitEthernet1/0/%" PRId64 "\",\n      \"if_index\": %" PRId64
          ",\n",
          idx, idx);
    o.fmt("      \"if_alias\": \"uplink %" PRIu64 "\",\n      \"if_type\": \"ethernetCsmacd\",\n",
          r.below(1000));
    // %.0f prints the double as a whole number with no exponent, so the largest speed comes out as
    // 100000000000.
    o.fmt("      \"if_speed\": %.0f,\n", speeds[r.below(5)]);
    // One draw supplies all six octets from its low 48 bits, lowest byte first.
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
    // A whole number of GiB from 1 to 2000. The cast makes the product 64 bit and signed, as the
    // format for size_bytes expects.
    int64_t size = int64_t(1 + r.below(2000)) * 1073741824;
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"node_id\": %" PRId64 ",\n", i,
          1 + (i - 1) % nodes);
    // Name and index come from the same remainder and so stay in step: volume 8 is /data1 with
    // index 31.
    o.fmt("      \"name\": \"/data%" PRId64 "\",\n      \"index\": %" PRId64 ",\n", i % 7,
          30 + i % 7);
    o.fmt("      \"type\": \"Fixed Disk\",\n      \"size_bytes\": %" PRId64 ",\n", size);
    // A third of the size, rounded down, with .5 added as text so that the value is a fraction: 1
    // GiB gives 357913941.5.
    o.fmt("      \"used_bytes\": %" PRId64 ".5\n", size / 3);
    o.put(i == n ? "    }\n" : "    },\n");
  }
  o.put("  ],\n");
}

// Takes no generator, so changing this section leaves the random values of the later ones alone.
void groups(Out& o, int64_t n, int64_t nodes) {
  o.put("  \"groups\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    o.fmt("    {\n      \"id\": %" PRId64 ",\n      \"name\": \"Group %" PRId64 "\",\n", i, i);
    // Groups 1 to 10 have parent 0 and the others hang under one of those ten (group 11 under 2,
    // group 20 under 1), so the tree is two levels deep and has no cycle.
    o.fmt("      \"kind\": \"container\",\n      \"parent_id\": %" PRId64 ",\n",
          i > 10 ? 1 + i % 10 : 0);
    o.put("      \"member_node_ids\": [\n");
    // Steps through the nodes n at a time and stops after 50 members. With 2,000 groups and
    // 100,000 nodes, group 1 lists 1, 2001 and so on up to 98001.
    for (int64_t m = i; m <= nodes && m < i + 50 * n; m += n) {
      // Tests the loop's own condition for the next member to decide on the comma; the two must be
      // changed together.
      o.fmt(
          m + n <= nodes && m + n < i + 50 * n ? "        %" PRId64 ",\n" : "        %" PRId64 "\n",
          m);
    }
    o.put(i == n ? "      ]\n    }\n" : "      ]\n    },\n");
  }
  o.put("  ],\n");
}

void pollers(Out& o, Rng& r, int64_t n, int64_t nodes) {
  o.put("  \"custom_pollers\": [\n");
  for (int64_t i = 1; i <= n; ++i) {
    // The counter fills the first eight hex digits and keeps the ids distinct; the mask cuts the
    // draw to 48 bits, which fit the last twelve.
    o.fmt("    {\n      \"id\": \"%08" PRIx64 "-0000-4000-8000-%012" PRIx64 "\",\n", i,
          r.next() & 0xFFFFFFFFFFFFull);
    o.fmt("      \"name\": \"poller%" PRId64
          "\",\n      \"oid\": \"1.3.6.1.4.1.9.9.13.1.3.1.%" PRId64 "\",\n",
          i, i);
    o.put(
        "      \"target_kind\": \"Node\",\n      \"value_type\": \"Raw Value\",\n      \"unit\": "
        "\"\",\n");
    // Each fifth poller has null in place of a list. The others get two independent draws, which
    // may name the same node.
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
    if (i % 2 == 0) {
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
    // About a quarter of the alerts are forced to 0. An alert with 0 has no last_fired member at
    // all, so the two members never contradict each other.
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

// Covers nodes 1 to n only; main asks for half as many records as there are nodes.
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

}  // namespace

int main(int argc, char** argv) {
  int64_t scale = 1;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    // A flag given last, with no value after it, fails this test and ends in the usage text with
    // exit code 2.
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::atoll(argv[++i]);
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      path = argv[++i];
    } else {
      std::fprintf(stderr, "usage: estate_gen [--scale N] [--out FILE]\n");
      return 2;
    }
  }
  // atoll gives 0 for text that is not a number, so such a scale becomes 1, as do 0 and negative
  // values.
  if (scale < 1) scale = 1;
  Out o{path ? std::fopen(path, "wb") : stdout};
  if (o.f == nullptr) {
    std::perror(path);
    return 1;
  }
  // The stream uses this buffer until it is closed, so it must outlive the writes; being static
  // also keeps 1 MiB off the stack. setvbuf has to come before the first output.
  static char buf[1 << 20];
  std::setvbuf(o.f, buf, _IOFBF, sizeof buf);
  // The fixed seed makes runs repeat. The sections share this one generator by reference, so the
  // order of the calls below is part of what decides the values.
  Rng r{20240514};
  const int64_t nodeCount = 100000 * scale;
  o.put("{\n  \"schema_version\": \"1.0\",\n  \"source\": {\n    \"product\": \"Orion\",\n");
  o.put(
      "    \"version\": \"2023.4.2\",\n    \"modules\": [\n      \"IPAM\",\n      \"NCM\",\n      "
      "\"NPM\"\n    ],\n");
  o.put("    \"extracted_at\": \"2024-05-14T09:30:00.12Z\",\n    \"redacted\": false\n  },\n");
  // Each section ends with a comma after its list, so another member has to follow it. The gaps
  // list comes last and closes the document.
  nodes(o, r, nodeCount, 2000 * scale);
  interfaces(o, r, 1000000 * scale, nodeCount);
  volumes(o, r, 200000 * scale, nodeCount);
  groups(o, 2000 * scale, nodeCount);
  pollers(o, r, 500 * scale, nodeCount);
  alerts(o, r, 10000 * scale);
  o.put("  \"alert_history_available\": true,\n");
  subnets(o, 5000 * scale);
  inventory(o, r, 50000 * scale);
  o.put(
      "  \"gaps\": [\n    {\n      \"kind\": \"missing_chassis_inventory\",\n      "
      "\"subject_ref\": \"node:7\",\n");
  o.put(
      "      \"detail\": \"no unique physical chassis; node-level model retained\"\n    }\n  "
      "]\n}\n");
  // fclose writes out what is still buffered, so a failure of that last write, such as a full
  // disk, shows only here.
  if (std::fclose(o.f) != 0) {
    std::perror("write");
    return 1;
  }
  return 0;
}
