// The sample fixture extracted whole and compared with the reviewed document;
// and, with redaction, searched for every identifying value of the fixture.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/time.hpp"
#include "extract_support.hpp"
#include "json/writer.hpp"

namespace {

// The rows of one fixture entity (an empty list when it has none).
simdjson::dom::array rowsOf(simdjson::dom::element root, const char* entity) {
  simdjson::dom::array a;
  if (root[entity].get_array().get(a) != simdjson::SUCCESS) ADD_FAILURE() << entity;
  return a;
}

int64_t intOf(simdjson::dom::element row, const char* column) {
  int64_t v = 0;
  if (row[column].get_int64().get(v) != simdjson::SUCCESS) return 0;
  return v;
}

const std::string kSample = SOURCE_DIR "/tools/fixtures/swis-fixture.json";
const std::string kGolden = SOURCE_DIR "/tests/extract/golden/expected-estate.json";

// The two things that depend on the clock are set aside: the extraction time,
// and the fire counts of the twelve months before it (checked on their own).
// Replaces every value that follows `key` and ends at the first of `stops`.
std::string replaceValues(const std::string& text, const std::string& key, const char* stops,
                          const std::string& with) {
  std::string out;
  size_t pos = 0;
  for (size_t at; (at = text.find(key, pos)) != std::string::npos;) {
    size_t end = text.find_first_of(stops, at + key.size());
    if (end == std::string::npos) end = text.size();
    out.append(text, pos, at - pos).append(key).append(with);
    pos = end;
  }
  return out.append(text, pos);
}

std::string clockFree(const std::string& text) {
  std::string out = replaceValues(text, "\"extracted_at\": \"", "\"", "(the extraction time)");
  return replaceValues(out, "\"fire_count_12_months\": ", ",\n",
                       "\"(counted from the extraction time)\"");
}

// The texts between every `open` and the next `close` in `s`.
std::vector<std::string> between(const std::string& s, const std::string& open, char close) {
  std::vector<std::string> out;
  for (size_t at = s.find(open); at != std::string::npos; at = s.find(open, at)) {
    size_t start = at + open.size();
    size_t end = s.find(close, start);
    if (end == std::string::npos) break;
    out.push_back(s.substr(start, end - start));
    at = end + 1;
  }
  return out;
}

support::RunResult extractSample(const std::string& out,
                                 const std::vector<std::string>& extra = {}) {
  support::SwisServiceOptions o;
  o.fixturePath = kSample;
  support::SwisService svc(o);
  std::vector<std::string> args{"extract", "--host", svc.host(), "--out", out};
  args.insert(args.end(), extra.begin(), extra.end());
  return support::tarnwick(args, extract_test::withEnv(svc.env()));
}

TEST(SampleGolden, WholeDocumentMatchesTheReviewedOne) {
  support::TempDir dir;
  auto r = extractSample(dir.file("estate.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = support::readFile(dir.file("estate.json"));
  std::string got = clockFree(text);
  if (std::getenv("TARNWICK_UPDATE_GOLDEN") != nullptr) support::writeFile(kGolden, got);
  EXPECT_EQ(got, support::readFile(kGolden))
      << "set TARNWICK_UPDATE_GOLDEN=1 to rewrite the golden file, then review it";

  // Fire counts: type-0 events of each definition's alert objects, at or after
  // one calendar year before the extraction time.
  auto doc = extract_test::decode(text);
  simdjson::dom::parser parser;
  simdjson::padded_string fixture(support::readFile(kSample));
  simdjson::dom::element root;
  ASSERT_EQ(parser.parse(fixture).get(root), simdjson::SUCCESS);
  std::map<int64_t, int64_t> objectAlert;
  for (auto o : rowsOf(root, "Orion.AlertObjects"))
    objectAlert[intOf(o, "AlertObjectID")] = intOf(o, "AlertID");
  base::Time start = base::addYears(doc.Source.ExtractedAt, -1);
  std::map<int64_t, int64_t> counts;
  for (auto h : rowsOf(root, "Orion.AlertHistory")) {
    if (intOf(h, "EventType") != 0) continue;
    auto obj = objectAlert.find(intOf(h, "AlertObjectID"));
    if (obj == objectAlert.end()) continue;
    std::string_view stamp;
    if (h["TimeStamp"].get_string().get(stamp) != simdjson::SUCCESS) continue;
    auto t = base::parseRFC3339(stamp);
    if (!t) continue;
    if (base::subNanos(*t, start) >= 0) ++counts[obj->second];
  }
  for (const auto& a : *doc.AlertDefinitions) EXPECT_EQ(a.FireCount12Months, counts[a.ID]) << a.ID;
}

// Every identifying text of the fixture, as it could appear in the document
// (JSON-escaped), must be gone after redaction.
TEST(SampleGolden, RedactedDocumentHidesEveryIdentifyingValue) {
  support::TempDir dir;
  auto r = extractSample(dir.file("estate.json"), {"--redact"});
  if (r.status != 0 && r.err.find("not built yet") != std::string::npos) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = support::readFile(dir.file("estate.json"));
  EXPECT_NE(text.find("\"redacted\": true"), std::string::npos);

  simdjson::dom::parser parser;
  simdjson::padded_string fixture(support::readFile(kSample));
  simdjson::dom::element root;
  ASSERT_EQ(parser.parse(fixture).get(root), simdjson::SUCCESS);
  std::set<std::string> secrets;
  auto add = [&](simdjson::dom::element v) {
    std::string_view s;
    if (v.get_string().get(s) == simdjson::SUCCESS && s.size() >= 3) secrets.insert(std::string(s));
  };
  auto columns = [&](const char* entity, std::vector<const char*> names) {
    for (auto row : rowsOf(root, entity)) {
      for (const char* n : names) {
        simdjson::dom::element v;
        if (row[n].get(v) == simdjson::SUCCESS) add(v);
      }
    }
  };
  columns("Orion.Nodes", {"Caption", "IPAddress", "DNS", "Location"});
  columns("Orion.NPM.Interfaces", {"IfName", "Alias", "MAC"});
  columns("Orion.Volumes", {"Caption"});
  columns("Orion.Container", {"Name"});
  columns("Orion.NPM.CustomPollers", {"UniqueName"});
  columns("Orion.AlertConfigurations", {"Name", "NotificationSettings"});
  columns("IPAM.Subnet", {"FriendlyName", "Location"});
  columns("NCM.EntityPhysical", {"Serial"});
  columns("Orion.NodesCustomProperties", {"City", "Owner"});
  for (auto row : rowsOf(root, "IPAM.Subnet")) {
    std::string_view address;
    if (row["Address"].get_string().get(address) != simdjson::SUCCESS) continue;
    secrets.insert(std::string(address) + "/" + std::to_string(intOf(row, "CIDR")));
  }
  // Condition literals: the constants of the XML conditions and the quoted
  // literals of the text conditions.
  for (auto row : rowsOf(root, "Orion.AlertConfigurations")) {
    for (const char* col : {"Trigger", "Reset"}) {
      std::string_view s;
      if (row[col].get_string().get(s) != simdjson::SUCCESS) continue;
      std::string cond(s);
      for (const auto& c :
           between(cond, "&lt;a:NodeType&gt;Constant&lt;/a:NodeType&gt;&lt;a:Value&gt;", '&')) {
        if (c.size() >= 3) secrets.insert(c);
      }
      for (const auto& q : between(cond, "'", '\'')) {
        if (!q.empty()) secrets.insert(q);
      }
    }
  }
  // Custom property values in their text forms (numbers included).
  for (const char* v : {"1e+06", "4711", "1250.75"}) secrets.insert(v);
  ASSERT_GT(secrets.size(), 150u);
  // The tokens themselves are random hexadecimal digits, and the extraction
  // instant is the clock's: either may spell a short secret such as 4711 by
  // chance, so both are taken out before the search.
  const std::string stampKey = "\"extracted_at\": \"";
  size_t stamp = text.find(stampKey);
  ASSERT_NE(stamp, std::string::npos);
  stamp += stampKey.size();
  size_t stampEnd = text.find('"', stamp);
  ASSERT_NE(stampEnd, std::string::npos);
  text.replace(stamp, stampEnd - stamp, " ");
  std::string outsideTokens;
  for (size_t at = 0; at < text.size();) {
    size_t token = text.find("redacted-", at);
    if (token == std::string::npos) token = text.size();
    outsideTokens.append(text, at, token - at);
    outsideTokens.push_back(' ');
    at = std::min(text.size(), token + 25);
  }
  for (const auto& s : secrets) {
    std::string escaped;
    json::appendString(escaped, s);
    escaped = escaped.substr(1, escaped.size() - 2);
    EXPECT_EQ(outsideTokens.find(escaped), std::string::npos) << "in clear: " << s;
  }
}

}  // namespace
