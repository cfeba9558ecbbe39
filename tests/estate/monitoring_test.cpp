// The document's "monitoring" member: every field written and read back byte
// for byte, by every reader and writer of the document; left out whole when the
// document has none, so that such a document is the same bytes as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "estate/document_json.hpp"
#include "estate/document_read.hpp"
#include "estate/document_write.hpp"
#include "support/decoded_estate.hpp"
#include "support/run.hpp"

namespace {

using estate::Estate;
using support::decodedEstate;

// Every field of the member, unset and empty lists, a missing level, an
// unmanage end present and left out, escapes in texts.
const char* const kWithMonitoring = R"({
  "schema_version": "1.0",
  "source": {
    "product": "Orion",
    "version": "2024.2",
    "modules": [
      "NPM"
    ],
    "extracted_at": "2027-01-03T10:00:00Z",
    "redacted": false
  },
  "nodes": [],
  "interfaces": null,
  "volumes": null,
  "groups": null,
  "custom_pollers": null,
  "alert_definitions": null,
  "alert_history_available": false,
  "subnets": null,
  "device_inventory": null,
  "gaps": [],
  "monitoring": {
    "nodes": [
      {
        "node_id": 1,
        "snmp_version": 3,
        "agent_port": "161",
        "engine_id": 2,
        "poll_interval": 120,
        "credential_id": 7,
        "unmanage_until": "2027-02-01T00:00:00Z"
      },
      {
        "node_id": 2,
        "snmp_version": 0,
        "agent_port": "",
        "engine_id": 1,
        "poll_interval": 0,
        "credential_id": 0
      }
    ],
    "engines": [
      {
        "id": 1,
        "server_name": "ORION-MAIN",
        "ip": "10.0.0.5",
        "server_type": "Primary",
        "display_name": "Main \u0026 only",
        "nodes": 1200,
        "interfaces": 8000,
        "volumes": 900,
        "elements": 10100
      }
    ],
    "engine_pools": [
      {
        "id": 1,
        "name": "pool-a",
        "engine_ids": [
          2,
          3
        ]
      },
      {
        "id": 2,
        "name": "",
        "engine_ids": []
      }
    ],
    "credentials": [
      {
        "id": 7,
        "name": "v3 \"core\"",
        "type": "SolarWinds.Orion.Core.Models.Credentials.SnmpCredentialsV3",
        "owner": "Orion",
        "user_name": "monitor",
        "context": "ctx",
        "authentication_method": "SHA1",
        "privacy_method": "AES128"
      }
    ],
    "thresholds": [
      {
        "entity_type": "Orion.Nodes",
        "instance_id": 1,
        "name": "Nodes.Stats.CpuLoad",
        "threshold_type": 1,
        "warning": 80,
        "critical": 92.5
      },
      {
        "entity_type": "Orion.Volumes",
        "instance_id": 40,
        "name": "Volumes.Stats.PercentDiskUsed",
        "threshold_type": 1,
        "warning": null,
        "critical": 95
      }
    ],
    "poller_thresholds": null,
    "pollers": [
      {
        "custom_poller_id": "5b8e0c1e-0000-4000-8000-000000000001",
        "snmp_get_type": "GetTable",
        "poll_interval": 10,
        "enabled": false,
        "description": "line\nbreak",
        "mib": "CISCO-ENVMON-MIB"
      }
    ],
    "account": {
      "account_id": "DOMAIN\\reader",
      "allow_admin": false,
      "allow_node_management": true,
      "allow_alert_management": false,
      "limitations": [
        {
          "id": 4,
          "definition": "Group: Leeds"
        }
      ]
    },
    "missing": [
      {
        "part": "Orion.NPM.CustomPollerThresholds",
        "reason": "SWIS refused the query: no such entity"
      }
    ]
  }
}
)";

// Hands out the text in runs of at most n bytes and returns 0 once it is used up. The position is
// shared, so that it survives between calls of a lambda whose captures are const, and across
// copies of it.
json::PieceScanner::ReadFn readerOf(const std::string& text) {
  auto at = std::make_shared<size_t>(0);
  return [text, at](char* to, size_t n) -> base::Result<size_t> {
    size_t k = std::min(n, text.size() - *at);
    std::copy_n(text.data() + *at, k, to);
    *at += k;
    return k;
  };
}

TEST(MonitoringMember, EveryFieldRoundTrips) {
  Estate e = decodedEstate(kWithMonitoring);
  EXPECT_EQ(estate::encodeEstate(e), kWithMonitoring);
  ASSERT_TRUE(e.Monitoring.has_value());
  const estate::Monitoring& m = *e.Monitoring;
  // The lists are optional, so presence is asserted together with the size before anything is
  // dereferenced or indexed.
  ASSERT_TRUE(m.Nodes && m.Nodes->size() == 2);
  EXPECT_EQ((*m.Nodes)[0].UnmanageUntil, "2027-02-01T00:00:00Z");
  // An unmanage end left out is read as an empty text, and the writer leaves the key out again for
  // an empty one; the second node depends on both halves to come back unchanged.
  EXPECT_EQ((*m.Nodes)[1].UnmanageUntil, "");
  ASSERT_TRUE(m.Thresholds && m.Thresholds->size() == 2);
  EXPECT_EQ((*m.Thresholds)[0].Critical, 92.5);
  // A null level is read as no value, which keeps it apart from a threshold of 0.
  EXPECT_FALSE((*m.Thresholds)[1].Warning.has_value());
  // A null list has no value, while an empty one, such as the engine_ids of the second pool, is
  // written back as [].
  EXPECT_FALSE(m.PollerThresholds.has_value());
  ASSERT_TRUE(m.EnginePools && m.EnginePools->size() == 2);
  EXPECT_EQ((*m.EnginePools)[0].EngineIDs, (std::vector<int64_t>{2, 3}));
  ASSERT_TRUE(m.Account.has_value());
  // The raw literal holds two backslashes, the JSON escape for one. The C++ literal here is
  // escaped as well, so both stand for a single backslash.
  EXPECT_EQ(m.Account->AccountID, "DOMAIN\\reader");
  ASSERT_EQ(m.Account->Limitations.size(), 1u);
  EXPECT_EQ(m.Account->Limitations[0].Definition, "Group: Leeds");
  ASSERT_EQ(m.Missing.size(), 1u);
}

// Covers parts given as null and parts not given at all: engines, for example, does not appear in
// the input, yet is written as null. The empty missing list stays a list.
TEST(MonitoringMember, UnreadPartsStayNull) {
  const std::string text = R"({"monitoring": {"nodes": null, "account": null, "missing": []}})";
  Estate e = decodedEstate(text);
  ASSERT_TRUE(e.Monitoring.has_value());
  EXPECT_FALSE(e.Monitoring->Nodes.has_value());
  EXPECT_FALSE(e.Monitoring->Account.has_value());
  const std::string out = estate::encodeEstate(e);
  // The expected piece runs on to the brace that closes the document, so it also fixes monitoring
  // as the last member.
  EXPECT_NE(out.find(R"("monitoring": {
    "nodes": null,
    "engines": null,
    "engine_pools": null,
    "credentials": null,
    "thresholds": null,
    "poller_thresholds": null,
    "pollers": null,
    "account": null,
    "missing": []
  }
})"),
            std::string::npos)
      << out;
}

// A document without the member (or with null) writes what it wrote before the
// member existed: no key, not even null.
TEST(MonitoringMember, LeftOutWholeWhenUnset) {
  // The expected text is cut from the same constant rather than written out again, so the two
  // cannot drift apart.
  Estate e = decodedEstate(kWithMonitoring);
  e.Monitoring.reset();
  std::string without = kWithMonitoring;
  // The search starts at the comma before the member, so the cut leaves no trailing comma behind
  // gaps. The line "\n}\n" added afterwards restores the closing brace and the final newline.
  const size_t at = without.find(",\n  \"monitoring\"");
  ASSERT_NE(at, std::string::npos);
  without = without.substr(0, at) + "\n}\n";
  EXPECT_EQ(estate::encodeEstate(e), without);
  // Reading the shorter document must not bring the member back: a missing key has to stay unset
  // through a full round trip.
  EXPECT_EQ(estate::encodeEstate(decodedEstate(without)), without);

  // An explicit null counts as unset. With gaps null too, the result must write the same bytes as
  // a default Estate, whose output does not contain the key.
  Estate nulled = decodedEstate(R"({"gaps": null, "monitoring": null})");
  EXPECT_FALSE(nulled.Monitoring.has_value());
  EXPECT_EQ(estate::encodeEstate(nulled), estate::encodeEstate(Estate{}));
  EXPECT_EQ(estate::encodeEstate(Estate{}).find("monitoring"), std::string::npos);
}

// Each case puts one wrong JSON type at a different depth, from the member itself to a list inside
// a record. Numbers in quotes are refused rather than converted: "80" is no warning level.
TEST(MonitoringMember, RefusedValuesNameTheField) {
  struct Case {
    const char* text;
    const char* names;
  } cases[] = {
      {R"({"monitoring": []})", "monitoring"},
      {R"({"monitoring": {"nodes": [{"snmp_version": "3"}]}})", "snmp_version"},
      {R"({"monitoring": {"thresholds": [{"warning": "80"}]}})", "warning"},
      {R"({"monitoring": {"account": []}})", "account"},
      {R"({"monitoring": {"engine_pools": [{"engine_ids": {}}]}})", "engine_ids"},
  };
  for (const auto& c : cases) {
    auto d = estate::decodeEstate(c.text);
    ASSERT_FALSE(d) << c.text;
    // Only the field's name is looked for, so the rest of the error's wording may change without
    // breaking this test.
    EXPECT_NE(d.error().text.find(c.names), std::string::npos) << d.error().text;
  }
}

// The file reader (record at a time), the two-part writer of the extraction
// and the one-piece writer agree byte for byte on a document with the member.
TEST(MonitoringMember, FileReaderAndTwoPartWriterAgree) {
  const std::string text = kWithMonitoring;
  // A size of 1 splits every token, and 7 makes the boundaries drift against the regular
  // indentation. Failing to decode in pieces is an error here, not an allowed answer.
  for (size_t chunk : {size_t(1), size_t(7), size_t(4096), size_t(1) << 20}) {
    auto d = estate::decodeInPieces(readerOf(text), chunk);
    ASSERT_TRUE(d) << "chunk " << chunk << ": " << d.error().text;
    EXPECT_EQ(estate::encodeEstate(*d), text) << "chunk " << chunk;
  }
  support::TempDir tmp;
  const std::string path = tmp.file("estate.json");
  support::writeFile(path, text);
  // The same text now goes through the file, and the document read from it is the source for the
  // writer checks below.
  auto fromFile = estate::readEstateFile(path);
  ASSERT_TRUE(fromFile) << fromFile.error().error.text;
  EXPECT_EQ(estate::encodeEstate(*fromFile), text);

  for (size_t chunk : {size_t(1), size_t(4096)}) {
    std::string twoParts;
    // Pieces are appended in the order they arrive, so the result shows the order of output as
    // well as its content.
    auto collect = [&twoParts](std::string_view piece) { twoParts.append(piece); };
    // The split works on a copy, which leaves fromFile complete for the next chunk size.
    Estate rest = *fromFile;
    Estate lead = estate::takeLeading(rest);
    // The member comes last in the document, so it has to stay with the rest and not move into the
    // leading part.
    EXPECT_TRUE(rest.Monitoring.has_value());
    estate::DocumentWriter w(collect, chunk);
    // The leading part must be written first, because the output is only ever appended to.
    w.leading(lead);
    w.rest(rest);
    // The writer is still alive at this point, so rest() must already have handed over everything,
    // the final newline included, without waiting for the destructor.
    EXPECT_EQ(twoParts, text) << "chunk " << chunk;
  }
}

}  // namespace
