// Reading and writing the estate document: exact bytes, null against empty, the
// time of extraction. (The reading rules are the reader's: tests/json/reader_test.cpp.)
#include <gtest/gtest.h>

#include "estate/document_json.hpp"
#include "estate/document_write.hpp"
#include "support/decoded_estate.hpp"
#include "support/run.hpp"

namespace {

using estate::Estate;

using support::decodedEstate;

TEST(EstateDocument, SampleReadsAndWritesBackIdentically) {
  const std::string text =
      support::readFile(std::string(SOURCE_DIR) + "/samples/estate-document.json");
  ASSERT_FALSE(text.empty());
  // The comparison is of bytes, so the sample must be kept in the writer's own layout: key order,
  // indentation, escapes and final line feed. A change to that layout needs the sample changed
  // with it.
  EXPECT_EQ(estate::encodeEstate(decodedEstate(text)), text);
}

// A document written field by field: every record, unset and empty lists, the
// three optional keys present and absent, escapes, numbers, the trimmed fraction.
const char* const kCanonical = R"({
  "schema_version": "1.0",
  "source": {
    "product": "Orion",
    "version": "2020.2.6",
    "modules": [],
    "extracted_at": "2024-05-14T09:30:00.12Z",
    "redacted": true
  },
  "nodes": [
    {
      "id": 1,
      "caption": "fw \u003ca\u003e \u0026 b",
      "ip_address": "10.0.0.1",
      "dns": "",
      "vendor": "Cisco",
      "machine_type": "",
      "sys_object_id": "",
      "object_subtype": "SNMP",
      "poller": "",
      "status": 9,
      "group_ids": [
        3,
        -4
      ],
      "custom_properties": {
        "City": "Leeds",
        "Z": "",
        "a": "line\nbreak\u2028",
        "é": "\u001b"
      },
      "location": "",
      "in_maintenance": true,
      "unmanage_from": "2024-05-01T00:00:00Z",
      "last_status_change": "2024-05-13T08:00:30Z"
    },
    {
      "id": -9223372036854775808,
      "caption": "",
      "ip_address": "",
      "dns": "",
      "vendor": "",
      "machine_type": "",
      "sys_object_id": "",
      "object_subtype": "",
      "poller": "",
      "status": 0,
      "group_ids": null,
      "custom_properties": {},
      "location": "",
      "in_maintenance": false
    },
    {
      "id": 9223372036854775807,
      "caption": "",
      "ip_address": "",
      "dns": "",
      "vendor": "",
      "machine_type": "",
      "sys_object_id": "",
      "object_subtype": "",
      "poller": "",
      "status": 2,
      "group_ids": [],
      "custom_properties": null,
      "location": "",
      "in_maintenance": false
    }
  ],
  "interfaces": [
    {
      "id": 10,
      "node_id": 1,
      "if_name": "Gi0/1",
      "if_index": 1,
      "if_alias": "",
      "if_type": "ethernetCsmacd",
      "if_speed": 1e+21,
      "mac": "",
      "admin_status": 1,
      "oper_status": 2
    },
    {
      "id": 11,
      "node_id": 1,
      "if_name": "",
      "if_index": 0,
      "if_alias": "",
      "if_type": "",
      "if_speed": 100000000000000000000,
      "mac": "",
      "admin_status": 0,
      "oper_status": 0
    }
  ],
  "volumes": [
    {
      "id": 20,
      "node_id": 1,
      "name": "C:\\",
      "index": 1,
      "type": "Fixed Disk",
      "size_bytes": 107372081152,
      "used_bytes": 1.5e-7
    }
  ],
  "groups": [
    {
      "id": 3,
      "name": "Core",
      "kind": "container",
      "parent_id": 0,
      "member_node_ids": [
        1
      ]
    },
    {
      "id": 4,
      "name": "",
      "kind": "",
      "parent_id": 3,
      "member_node_ids": null
    }
  ],
  "custom_pollers": null,
  "alert_definitions": [
    {
      "id": 7,
      "name": "Down",
      "enabled": false,
      "severity": 2,
      "object_kind": "Node",
      "trigger_conditions": [
        "\u003cx\u003e"
      ],
      "reset_conditions": null,
      "notification_actions": [
        {
          "medium": "settings",
          "recipient": "ops"
        }
      ],
      "last_fired": "2024-05-13T08:01:00Z",
      "fire_count_12_months": 3
    },
    {
      "id": 8,
      "name": "",
      "enabled": true,
      "severity": 0,
      "object_kind": "",
      "trigger_conditions": null,
      "reset_conditions": [],
      "notification_actions": null,
      "fire_count_12_months": 0
    }
  ],
  "alert_history_available": false,
  "subnets": null,
  "device_inventory": [],
  "gaps": [
    {
      "kind": "unsupported_module",
      "subject_ref": "IPAM",
      "detail": "module absent from source"
    }
  ]
}
)";

TEST(EstateDocument, CanonicalDocumentRoundTrips) {
  Estate e = decodedEstate(kCanonical);
  EXPECT_EQ(estate::encodeEstate(e), kCanonical);
  // The distinctions survive in memory too.
  ASSERT_TRUE(e.Nodes && e.Nodes->size() == 3);
  // The second and third nodes are opposites: one has null group_ids and empty custom_properties,
  // the other empty group_ids and null custom_properties. A reader that merged null with empty
  // would fail on one of each pair.
  EXPECT_FALSE((*e.Nodes)[1].GroupIDs.has_value());
  EXPECT_TRUE((*e.Nodes)[2].GroupIDs.has_value());
  EXPECT_TRUE((*e.Nodes)[1].CustomProperties.has_value());
  EXPECT_FALSE((*e.Nodes)[2].CustomProperties.has_value());
  EXPECT_FALSE(e.CustomPollers.has_value());
  // The fraction .12 is held in nanoseconds, 0.12 × 1,000,000,000 = 120000000, so its digits count
  // from the left and not as the number 12.
  EXPECT_EQ(e.Source.ExtractedAt.nsec, 120000000);
  // This speed is beyond the largest unsigned 64-bit integer, about 1.8e19, so it cannot pass
  // through one on its way in.
  EXPECT_EQ((*e.Interfaces)[1].IfSpeed, 1e20);
}

// The reviewed result of extracting the test service's fixture, with the
// placeholders for what the clock decides filled in.
std::string expectedExtraction() {
  std::string text =
      support::readFile(std::string(SOURCE_DIR) + "/tests/extract/golden/expected-estate.json");
  // Each search starts again from the beginning and the loop ends when nothing is found. The
  // replacement must therefore not contain the placeholder, or the loop would not end.
  auto fill = [&](std::string_view placeholder, std::string_view with) {
    for (size_t at; (at = text.find(placeholder)) != std::string::npos;)
      text.replace(at, placeholder.size(), with);
  };
  fill("\"(the extraction time)\"", "\"2026-12-15T10:00:00.5Z\"");
  // The quotes belong to the placeholder, so the string as a whole gives way to a bare 3 and the
  // member is read as a number. The time above brings its own quotes and stays a string.
  fill("\"(counted from the extraction time)\"", "3");
  return text;
}

// The extraction writes the document in two parts on two threads: the leading
// members once the groups are read (handed over by takeLeading), the rest at
// the end. Whatever the pieces, the bytes are those of the one-piece writer.
TEST(EstateDocument, TwoPartsWriteTheSameBytesAsOne) {
  struct Case {
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {"sample", support::readFile(std::string(SOURCE_DIR) + "/samples/estate-document.json")},
      {"expected extraction", expectedExtraction()},
      {"canonical", kCanonical},
      {"zero", estate::encodeEstate(Estate{})},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.text.empty()) << c.name;
    const Estate whole = decodedEstate(c.text);
    // The expected bytes come from the one-piece writer and not from c.text, so a case need not be
    // laid out as the writer would lay it out.
    const std::string expected = estate::encodeEstate(whole);
    for (size_t chunk : {size_t(1), size_t(4096), estate::kWriteChunk}) {
      // The returned function holds a reference to the string, which must outlive the writer using
      // it. It appends a copy of each piece, so the view need only last for the call.
      auto collect = [](std::string& into) {
        return [&into](std::string_view piece) { into.append(piece); };
      };
      std::string oneWriter;
      estate::encodeEstateTo(whole, collect(oneWriter), chunk);
      EXPECT_EQ(oneWriter, expected) << c.name << ", chunk " << chunk;

      // As the extraction does it: the leading lists moved out, written first.
      std::string twoParts;
      // takeLeading empties the lists of its argument, so it works on a copy; whole is needed
      // again for the next chunk size.
      Estate rest = whole;
      Estate lead = estate::takeLeading(rest);
      // Only the five lists that go first are checked. The alert definitions, subnets, inventory
      // and gaps belong to the second part and stay in rest.
      EXPECT_FALSE(rest.Nodes || rest.Interfaces || rest.Volumes || rest.Groups ||
                   rest.CustomPollers)
          << c.name;
      // One writer takes both parts, leading before rest, because the second call carries on the
      // document the first one began.
      estate::DocumentWriter w(collect(twoParts), chunk);
      w.leading(lead);
      // Were the writer still to need these records in rest(), for bytes not yet handed over, the
      // comparison below could show it.
      lead = Estate{};  // the leading records are let go before the rest is written
      w.rest(rest);
      // The writer is still alive here, so rest() itself must have handed over the last bytes;
      // leaving them to a destructor would make twoParts too short.
      EXPECT_EQ(twoParts, expected) << c.name << ", chunk " << chunk;
    }
  }
}

// Unset members are written, not left out: lists as null, texts as empty, and the time as the
// first instant of year 1. The schema version stays empty too, with no default put in its place.
TEST(EstateDocument, ZeroDocumentIsWrittenInFull) {
  EXPECT_EQ(
      estate::encodeEstate(Estate{}),
      "{\n  \"schema_version\": \"\",\n  \"source\": {\n    \"product\": \"\",\n    \"version\": "
      "\"\",\n"
      "    \"modules\": null,\n    \"extracted_at\": \"0001-01-01T00:00:00Z\",\n    \"redacted\": "
      "false\n  },\n"
      "  \"nodes\": null,\n  \"interfaces\": null,\n  \"volumes\": null,\n  \"groups\": null,\n"
      "  \"custom_pollers\": null,\n  \"alert_definitions\": null,\n  \"alert_history_available\": "
      "false,\n"
      "  \"subnets\": null,\n  \"device_inventory\": null,\n  \"gaps\": null\n}\n");
}

// The offset is kept and the time is not converted: 09:30 at +05:30 does not become 04:00Z. Only
// trailing zeros of the fraction go, and the point goes with them when no digit is left.
TEST(EstateDocument, ExtractedAtKeepsItsZoneAndTrimsTheFraction) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"2024-05-14T09:30:00.120000000Z", "2024-05-14T09:30:00.12Z"},
      {"2024-05-14T09:30:00.000000001Z", "2024-05-14T09:30:00.000000001Z"},
      {"2024-05-14T09:30:00.000Z", "2024-05-14T09:30:00Z"},
      {"2024-05-14T09:30:00+05:30", "2024-05-14T09:30:00+05:30"},
      {"2024-05-14T09:30:00.5-08:00", "2024-05-14T09:30:00.5-08:00"},
      {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59Z"},
  };
  for (const auto& c : cases) {
    Estate e = decodedEstate(std::string(R"({"source": {"extracted_at": ")") + c.in + "\"}}");
    std::string out = estate::encodeEstate(e);
    // The search takes in the key and both quotes, so the value has to match from end to end.
    EXPECT_NE(out.find(std::string("\"extracted_at\": \"") + c.out + "\""), std::string::npos)
        << c.in;
  }
}

TEST(EstateDocument, ErrorsNameTheField) {
  // The id is a string of digits, which is refused and not converted to the number 7.
  auto d = estate::decodeEstate(R"({"nodes": [{"id": "7"}]})");
  ASSERT_FALSE(d);
  EXPECT_NE(d.error().text.find("id"), std::string::npos) << d.error().text;
  // The error has to stay on one line.
  EXPECT_EQ(d.error().text.find('\n'), std::string::npos);
}

}  // namespace
