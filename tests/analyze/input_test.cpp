// What the assessment accepts and refuses of a document, and the gap list's
// file form, in process. The command around it has its tests in tests/cli.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "support/run.hpp"

namespace {

using analyze_test::analyze;
using analyze_test::doc;

// Both paths start from SOURCE_DIR rather than from the working directory of the test run.
const std::string kSample = std::string(SOURCE_DIR) + "/samples/estate-document.json";
const std::string kGolden = std::string(SOURCE_DIR) + "/tests/analyze/golden/";

// The comparison is byte for byte, so an intended change to wording, order or spacing needs the
// golden files changed along with it.
TEST(Assessment, SampleMatchesReviewedReportAndGaps) {
  auto o = analyze(support::readFile(kSample));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o.report, support::readFile(kGolden + "estate-report.md"));
  EXPECT_EQ(o.gaps, support::readFile(kGolden + "gaps.json"));
}

// A null gap list reads as no gaps, and the output is then a bare pair of brackets on one line,
// not null and not an opened-out array.
TEST(Assessment, EmptyGapListIsWrittenAsEmptyArray) {
  auto o = analyze(doc("\"nodes\": [], \"gaps\": null"));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o.gaps, "[]\n");
}

TEST(Assessment, OneGapLayout) {
  auto o = analyze(doc(R"("custom_pollers": [{"id": "p<1>", "assigned_node_ids": [4]}])"));
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o.gaps,
            "[\n"
            "  {\n"
            "    \"kind\": \"poller_not_emitted\",\n"
            "    \"subject_ref\": \"poller:p\\u003c1\\u003e\",\n"
            "    \"detail\": \"custom pollers are inventoried, not emitted in the pilot\"\n"
            "  }\n"
            "]\n");
}

struct SchemaCase {
  std::string document;
  std::string error;
};

TEST(SchemaVersion, IsRefusedByTheAnalysis) {
  // The version must match exactly: "1" and "1.0 " are refused, and a missing or null version
  // reads as the empty text. In the last case the line feed, the quotes, the bell and the no-break
  // space are escaped in the message, while é stays as it is.
  const SchemaCase cases[] = {
      {R"({"schema_version": "0.9"})", R"(unsupported schema_version "0.9" (expected 1.0))"},
      {R"({"schema_version": "2.0", "nodes": []})",
       R"(unsupported schema_version "2.0" (expected 1.0))"},
      {R"({"nodes": []})", R"(unsupported schema_version "" (expected 1.0))"},
      {R"({"schema_version": null})", R"(unsupported schema_version "" (expected 1.0))"},
      {R"({"schema_version": "1.0 "})", R"(unsupported schema_version "1.0 " (expected 1.0))"},
      {R"({"schema_version": "1"})", R"(unsupported schema_version "1" (expected 1.0))"},
      {R"({"schema_version": "1.0\n\"x\"\u0007\u00a0é"})",
       "unsupported schema_version \"1.0\\n\\\"x\\\"\\a\\u00a0\xc3\xa9\" (expected 1.0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    auto o = analyze(c.document);
    // The decoder must let these documents through, since the version is judged only by the
    // analysis after it.
    EXPECT_FALSE(o.decodeError) << o.error();
    EXPECT_EQ(o.analyzeError ? o.analyzeError->text : "(accepted)", c.error);
    EXPECT_EQ(o.report, "");
  }
}

// The name labels a failure in place of the document, which may hold invalid bytes or 200,000
// brackets.
struct BadInput {
  std::string name;
  std::string document;
};

// The brackets are balanced, so depth is the only ground for refusal: deep(2) puts [[]] under the
// unknown key "x". Unknown keys must therefore be depth-checked too.
std::string deep(int levels) {
  return doc("\"x\": " + std::string(size_t(levels), '[') + std::string(size_t(levels), ']'));
}

// The command prints the decoder's text after "invalid estate JSON: " as its one
// error line.
TEST(InvalidDocument, IsRefusedInOneLine) {
  // An id is judged by how it is written: 12.0 and 1e2 are refused although their values are
  // whole. The two out-of-range ids lie just one past either end of int64, and 2023-02-29 fails
  // because 2023 is no leap year.
  const BadInput cases[] = {
      {"EmptyFile", ""},
      {"OnlyWhitespace", " \n\t "},
      {"SecondObject", doc("") + " {}"},
      {"SecondObjectOnNextLine", doc("") + "\n" + doc("") + "\n"},
      {"TrailingComma", doc("") + ","},
      {"TrailingText", doc("") + " x"},
      {"Truncated", R"({"schema_version": "1.0", "nodes": [{"id": 1, "capt)"},
      {"TruncatedAfterValue", R"({"schema_version": "1.0")"},
      {"DeepNesting", deep(100000)},
      {"NotAnObject", "[]"},
      {"String", "\"1.0\""},
      {"InvalidUtf8", doc("\"nodes\": [{\"caption\": \"a\xff\xfe\"}]")},
      {"IdWithFraction", doc(R"("nodes": [{"id": 12.0}])")},
      {"IdWithExponent", doc(R"("nodes": [{"id": 1e2}])")},
      {"IdAboveInt64", doc(R"("nodes": [{"id": 9223372036854775808}])")},
      {"IdBelowInt64", doc(R"("nodes": [{"id": -9223372036854775809}])")},
      {"IdHuge", doc(R"("nodes": [{"id": 100000000000000000000000}])")},
      {"SpeedBeyondDouble", doc(R"("interfaces": [{"if_speed": 1e400}])")},
      {"IdAsString", doc(R"("nodes": [{"id": "7"}])")},
      {"NodesAsObject", doc(R"("nodes": {})")},
      {"SourceAsList", doc(R"("source": [])")},
      {"EnabledAsNumber", doc(R"("alert_definitions": [{"enabled": 1}])")},
      {"SchemaAsNumber", R"({"schema_version": 1.0})"},
      {"CustomPropertyNumber", doc(R"("nodes": [{"custom_properties": {"a": 1}}])")},
      {"TriggerNotText", doc(R"("alert_definitions": [{"trigger_conditions": [1]}])")},
      {"ExtractedAtWords", doc(R"("source": {"extracted_at": "yesterday"}})")},
      {"ExtractedAtWithoutZone", doc(R"("source": {"extracted_at": "2024-05-14T10:00:00"}})")},
      {"ExtractedAtNumber", doc(R"("source": {"extracted_at": 0}})")},
      {"ExtractedAtBadDay", doc(R"("source": {"extracted_at": "2023-02-29T10:00:00Z"}})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = analyze(c.document);
    // The checks below dereference decodeError, so an accepted document is recorded as a failure
    // and skipped, and the remaining cases still run.
    if (!o.decodeError) {
      ADD_FAILURE() << "accepted; report:\n" << o.report;
      continue;
    }
    EXPECT_NE(o.decodeError->text, "");
    EXPECT_EQ(o.decodeError->text.find('\n'), std::string::npos) << o.decodeError->text;
  }
}

// if_speed is read as a floating-point number, so 100000000000000000000 passes here although an id
// of that size would be refused; only values beyond a double, such as 1e400, fail.
TEST(Assessment, AcceptedEdgesOfTheReadingRules) {
  // Unknown keys, letter case, nulls, wide numbers and white space around the value.
  auto o = analyze(
      " \n" +
      doc(R"("extra": {"deep": [1, 2, {"x": null}]}, "NODES": [{"ID": 4, "Vendor": "Cisco"}],
                   "interfaces": [{"if_speed": 100000000000000000000}, {"if_speed": -1e300}],
                   "source": null, "volumes": null, "groups": [{"id": null}])") +
      "\n\t ");
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(analyze_test::hasLine(o.report, "Nodes: 1"));
  EXPECT_TRUE(analyze_test::hasLine(o.report, "Interfaces: 2"));
  // The vendor was given under "Vendor" inside "NODES", so this line shows that keys match
  // whatever their letter case. The two missing parts of the device type stay blank between the
  // slashes.
  EXPECT_TRUE(analyze_test::hasLine(o.report, "- Cisco /  / : 1"));
}

}  // namespace
