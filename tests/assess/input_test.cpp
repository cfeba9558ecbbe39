// What the assessment accepts and refuses of a document, and the gap list's
// file form, in process. The command around it has its tests in tests/cli.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "support/run.hpp"

using assess_test::analyze;
using assess_test::doc;

namespace {

// Feeds estate documents as text to analyze and checks how each one ends: a report with its gap
// list, a refusal by the analysis with an exact message, or a refusal by the decoder. The accepted
// documents have plain tests, while the two kinds of refusal are tables run through parameterized
// suites. Most inputs are built with doc, which supplies a good schema_version so that the member
// under test decides the result; the schema cases spell out the whole object instead.
const std::string kSample = std::string(SOURCE_DIR) + "/samples/estate-sample.json";
// Ends in a slash because the file names are appended to it directly.
const std::string kGolden = std::string(SOURCE_DIR) + "/tests/assess/golden/";

TEST(Assessment, SampleMatchesReviewedReportAndGaps) {
  auto o = analyze(support::readFile(kSample));
  ASSERT_TRUE(o.ok()) << o.error();
  // Compared byte for byte, so a change of wording or spacing in the report needs the golden file
  // changed with it.
  EXPECT_EQ(o.report, support::readFile(kGolden + "estate-report.md"));
  EXPECT_EQ(o.gaps, support::readFile(kGolden + "gaps.json"));
}

TEST(Assessment, EmptyGapListIsWrittenAsEmptyArray) {
  // A null list in the input must still come out as an array, closed by a line feed.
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

class SchemaVersion : public testing::TestWithParam<SchemaCase> {};

TEST_P(SchemaVersion, IsRefusedByTheAnalysis) {
  auto o = analyze(GetParam().document);
  // The document must decode: a wrong version is refused only after that.
  EXPECT_FALSE(o.decodeError) << o.error();
  // Stops here when there is no error, since the next line dereferences it.
  ASSERT_TRUE(o.analyzeError);
  EXPECT_EQ(o.analyzeError->text, GetParam().error);
  EXPECT_EQ(o.report, "");
}

// A missing and a null version both read as the empty text. The match is exact, so "1" and "1.0 "
// fail. In the last case the message quotes the decoded text again: line feed, quote, bell and
// no-break space are escaped, while é stays as its two UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaVersion,
    testing::Values(
        SchemaCase{R"({"schema_version": "0.9"})",
                   R"(unsupported schema_version "0.9" (expected 1.0))"},
        SchemaCase{R"({"schema_version": "2.0", "nodes": []})",
                   R"(unsupported schema_version "2.0" (expected 1.0))"},
        SchemaCase{R"({"nodes": []})", R"(unsupported schema_version "" (expected 1.0))"},
        SchemaCase{R"({"schema_version": null})",
                   R"(unsupported schema_version "" (expected 1.0))"},
        SchemaCase{R"({"schema_version": "1.0 "})",
                   R"(unsupported schema_version "1.0 " (expected 1.0))"},
        SchemaCase{R"({"schema_version": "1"})",
                   R"(unsupported schema_version "1" (expected 1.0))"},
        SchemaCase{
            R"({"schema_version": "1.0\n\"x\"\u0007\u00a0é"})",
            "unsupported schema_version \"1.0\\n\\\"x\\\"\\a\\u00a0\xc3\xa9\" (expected 1.0)"}));

struct BadInput {
  // Becomes the test's name, so it must be unique in the table and hold no spaces or punctuation.
  std::string name;
  std::string document;
};

class InvalidDocument : public testing::TestWithParam<BadInput> {};

// The command prints the decoder's text after "invalid estate JSON: " as its one
// error line.
TEST_P(InvalidDocument, IsRefusedInOneLine) {
  auto o = analyze(GetParam().document);
  ASSERT_TRUE(o.decodeError) << o.report;
  EXPECT_NE(o.decodeError->text, "");
  EXPECT_EQ(o.decodeError->text.find('\n'), std::string::npos) << o.decodeError->text;
}

// The brackets balance, as in "x": [[]] for 2 levels, so depth alone is the reason for refusal.
std::string deep(int levels) {
  return doc("\"x\": " + std::string(size_t(levels), '[') + std::string(size_t(levels), ']'));
}

// Ids must be written as integers: 12.0 and 1e2 are refused although their values are whole. The
// two limit cases lie one beyond each end of int64, and 1e400 is beyond the largest double, about
// 1.8e308. 2023 was no leap year, so its 29 February does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidDocument,
    testing::Values(
        BadInput{"EmptyFile", ""}, BadInput{"OnlyWhitespace", " \n\t "},
        BadInput{"SecondObject", doc("") + " {}"},
        BadInput{"SecondObjectOnNextLine", doc("") + "\n" + doc("") + "\n"},
        BadInput{"TrailingComma", doc("") + ","}, BadInput{"TrailingText", doc("") + " x"},
        BadInput{"Truncated", R"({"schema_version": "1.0", "nodes": [{"id": 1, "capt)"},
        BadInput{"TruncatedAfterValue", R"({"schema_version": "1.0")"},
        BadInput{"DeepNesting", deep(100000)}, BadInput{"NotAnObject", "[]"},
        BadInput{"String", "\"1.0\""},
        BadInput{"InvalidUtf8", doc("\"nodes\": [{\"caption\": \"a\xff\xfe\"}]")},
        BadInput{"IdWithFraction", doc(R"("nodes": [{"id": 12.0}])")},
        BadInput{"IdWithExponent", doc(R"("nodes": [{"id": 1e2}])")},
        BadInput{"IdAboveInt64", doc(R"("nodes": [{"id": 9223372036854775808}])")},
        BadInput{"IdBelowInt64", doc(R"("nodes": [{"id": -9223372036854775809}])")},
        BadInput{"IdHuge", doc(R"("nodes": [{"id": 100000000000000000000000}])")},
        BadInput{"SpeedBeyondDouble", doc(R"("interfaces": [{"if_speed": 1e400}])")},
        BadInput{"IdAsString", doc(R"("nodes": [{"id": "7"}])")},
        BadInput{"NodesAsObject", doc(R"("nodes": {})")},
        BadInput{"SourceAsList", doc(R"("source": [])")},
        BadInput{"EnabledAsNumber", doc(R"("alert_definitions": [{"enabled": 1}])")},
        BadInput{"SchemaAsNumber", R"({"schema_version": 1.0})"},
        BadInput{"CustomPropertyNumber", doc(R"("nodes": [{"custom_properties": {"a": 1}}])")},
        BadInput{"TriggerNotText", doc(R"("alert_definitions": [{"trigger_conditions": [1]}])")},
        BadInput{"ExtractedAtWords", doc(R"("source": {"extracted_at": "yesterday"}})")},
        BadInput{"ExtractedAtWithoutZone",
                 doc(R"("source": {"extracted_at": "2024-05-14T10:00:00"}})")},
        BadInput{"ExtractedAtNumber", doc(R"("source": {"extracted_at": 0}})")},
        BadInput{"ExtractedAtBadDay",
                 doc(R"("source": {"extracted_at": "2023-02-29T10:00:00Z"}})")}),
    [](const auto& info) { return info.param.name; });

TEST(Assessment, AcceptedEdgesOfTheReadingRules) {
  // Unknown keys, letter case, nulls, wide numbers and white space around the value.
  auto o = analyze(
      " \n" +
      doc(R"("extra": {"deep": [1, 2, {"x": null}]}, "NODES": [{"ID": 4, "Vendor": "Cisco"}],
                   "interfaces": [{"if_speed": 100000000000000000000}, {"if_speed": -1e300}],
                   "source": null, "volumes": null, "groups": [{"id": null}])") +
      "\n\t ");
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(assess_test::hasLine(o.report, "Nodes: 1"));
  // Both speeds are accepted: 100000000000000000000 is too wide for int64, but unlike an id a
  // speed may be that large.
  EXPECT_TRUE(assess_test::hasLine(o.report, "Interfaces: 2"));
  // The two absent fields print as empty text, which leaves the doubled space between the slashes.
  EXPECT_TRUE(assess_test::hasLine(o.report, "- Cisco /  / : 1"));
}

}  // namespace
