// Reading the document in pieces from a file: the same document as the whole
// text gives, for every chunk size, and the same one-line error for a document
// that is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "estate/document_json.hpp"
#include "estate/document_read.hpp"
#include "support/run.hpp"

namespace {

const std::string kSample = std::string(SOURCE_DIR) + "/samples/estate-document.json";

// The lambda owns a copy of the text, so the reader may outlive the argument. The position sits
// behind a shared pointer because the lambda's own captures are const, and copies of the reader
// then advance one common position.
json::PieceScanner::ReadFn readerOf(const std::string& text) {
  auto at = std::make_shared<size_t>(0);
  return [text, at](char* to, size_t n) -> base::Result<size_t> {
    // A read is cut to what is left: 10 bytes asked for 4 at a time come as 4, 4, 2 and then 0.
    size_t k = std::min(n, text.size() - *at);
    std::copy_n(text.data() + *at, k, to);
    *at += k;
    // Zero marks the end of the text. This reader never returns an error, so a failure seen
    // through it comes from the content and not from reading.
    return k;
  };
}

// The whole text's answer: the document written back, or the error.
std::string whole(const std::string& text) {
  // Both outcomes become one string, so that a comparison covers the document or the exact error
  // text. The "error: " prefix is what fromFile writes too.
  auto d = estate::decodeEstate(text);
  return d ? estate::encodeEstate(*d) : "error: " + d.error().text;
}

// Any failure collapses into one marker and its error is dropped: the tests compare error texts
// through fromFile instead.
std::string inPieces(const std::string& text, size_t chunk) {
  auto d = estate::decodeInPieces(readerOf(text), chunk);
  return d ? estate::encodeEstate(*d) : "not in pieces";
}

// The file's answer through readEstateFile: the document written back, or the
// error, marked when it is one of reading.
std::string fromFile(const support::TempDir& tmp, const std::string& text) {
  const std::string path = tmp.file("estate.json");
  // The text goes through a real file under one fixed name, so each call has to write before it
  // reads.
  support::writeFile(path, text);
  auto d = estate::readEstateFile(path);
  if (d) return estate::encodeEstate(*d);
  // The two prefixes differ, so an error of content wrongly flagged as one of reading fails the
  // comparison with whole(), even if its text is right.
  return std::string(d.error().reading ? "read error: " : "error: ") + d.error().error.text;
}

// The members follow schema_version and its comma, so they must be non-empty and carry no comma at
// either end.
std::string doc(const std::string& members) {
  return R"({"schema_version": "1.0", )" + members + "}";
}

// Size 1 puts a boundary between every two bytes, and the other small sizes cut through names,
// escapes and multi-byte characters at shifting places. The 10000-character caption further down
// is longer than every size but the last.
const size_t kChunks[] = {1, 2, 3, 5, 8, 64, 4096, size_t(1) << 20};

// Each case must really decode in pieces at each chunk size: the "not in pieces" marker would not
// equal the expected document. The 50 nested brackets therefore have to fit within a piece, unlike
// the 100 in the next test.
TEST(DocumentInPieces, ValidDocumentsDecodeAsTheWholeText) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"Sample", support::readFile(kSample)},
      {"Empty", "{}"},
      {"Null", R"({"nodes": null, "interfaces": [], "gaps": null})"},
      {"BracketsAndEscapesInTexts",
       doc(R"("nodes": [{"id": 1, "caption": "a]}\"{[\\", "dns": "\u00e9\ud83d\ude00 \"]"},
           {"id": 2, "caption": "\\\\\"", "custom_properties": {"k]": "v{", "k]": "w"}}])")},
      {"LetterCaseAndEscapedNames",
       doc(R"("Nodes": [{"ID": 3}], "no\u0064es": [{"id": 4}], "VOLUMES": [{"id": 5}])")},
      {"RepeatedListTakesTheLater",
       doc(R"("nodes": [{"id": 1}, {"id": 2}], "nodes": [{"id": 3}], "gaps": [], "gaps": null)")},
      {"NullRecordsAndUnknownMembers",
       doc(R"("nodes": [null, {"id": 1, "extra": [[{"x": [1, "]"]}]]}], "extra": [{"a": [1, 2]},
           [3], "s", null], "other": {"nodes": [1]})")},
      {"AllLists", doc(R"("source": {"product": "Orion", "modules": ["NPM"], "extracted_at":
           "2024-05-14T10:00:00.12Z"}, "interfaces": [{"id": 1, "if_speed": 1e21}],
           "volumes": [{"size_bytes": 0.5}], "groups": [{"member_node_ids": [1, 2]}],
           "custom_pollers": [{"id": "p", "assigned_node_ids": []}],
           "alert_definitions": [{"trigger_conditions": ["a [b] {c}"], "notification_actions":
           [{"medium": "settings"}]}], "alert_history_available": true, "subnets": [{"cidr":
           "10.0.0.0/8"}], "device_inventory": [{"node_id": 1}], "gaps": [{"kind": "x"}])")},
      {"RecordLargerThanTheChunks",
       doc(R"("nodes": [{"caption": ")" + std::string(10000, 'c') + R"("}, {"id": 2}])")},
      {"WhitespaceEverywhere",
       " \n{ \"nodes\" \t:\r\n [ \n{ \"id\" : 1 } \n, \n{ } \n] \n, "
       "\"schema_version\":\"1.0\"\n}\n\t "},
      {"DeepInsideAPieceAllowed",
       doc(R"("nodes": [{"extra": )" + std::string(50, '[') + std::string(50, ']') + "}]")},
  };
  for (const auto& c : cases) {
    const std::string expected = whole(c.text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It stops the test if a case meant to be valid is refused by the whole-text decoder, as there
    // would be no document to compare with.
    ASSERT_EQ(expected.rfind("error: ", 0), std::string::npos) << c.name << ": " << expected;
    for (size_t chunk : kChunks) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(inPieces(c.text, chunk), expected);
    }
  }
}

TEST(DocumentInPieces, RefusedDocumentsGiveTheWholeTextsError) {
  support::TempDir tmp;
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"EmptyFile", ""},
      {"OnlyWhitespace", " \n\t "},
      {"SecondObject", doc("\"nodes\": []") + " {}"},
      {"TrailingComma", doc("\"nodes\": []") + ","},
      {"TruncatedInARecord", R"({"schema_version": "1.0", "nodes": [{"id": 1, "capt)"},
      {"TruncatedAfterAList", R"({"nodes": [{"id": 1}])"},
      {"TruncatedInAText", R"({"nodes": [{"caption": "a\")"},
      {"CommaMissingBetweenRecords", R"({"nodes": [{"id": 1} {"id": 2}]})"},
      {"TrailingCommaInList", R"({"nodes": [{"id": 1},]})"},
      {"MismatchedBrackets", R"({"nodes": [{"id": 1]}])"},
      {"NotAnObject", "[]"},
      {"NullDocument", "null"},
      {"InvalidUtf8InARecord", doc("\"nodes\": [{\"caption\": \"a\xff\xfe\"}]")},
      {"InvalidUtf8InAName", doc("\"no\xff"
                                 "des\": [{\"id\": 1}]")},
      {"IdWithFraction", doc(R"("nodes": [{"id": 12.0}])")},
      {"IdAsStringInTheLastRecord", doc(R"("nodes": [{"id": 1}, {"id": "7"}])")},
      {"WrongTypeThenMalformed", doc(R"("nodes": [{"id": "7"}], "volumes": [{"id": 1,}])")},
      {"RecordNotAnObject", doc(R"("nodes": [1])")},
      {"NodesAsObject", doc(R"("nodes": {})")},
      {"SpeedBeyondDouble", doc(R"("interfaces": [{"if_speed": 1e400}])")},
      {"UnknownMemberMalformed", doc(R"("extra": [{"a": tru}])")},
      {"DeeperThanTheReaderTakes",
       doc(R"("extra": )" + std::string(2000, '[') + std::string(2000, ']'))},
      // Deeper than a piece, within the reader's limit: read whole, and accepted.
      {"DeeperThanAPiece",
       doc(R"("nodes": [{"extra": )" + std::string(100, '[') + std::string(100, ']') + "}]")},
  };
  // Each text goes first through the file reader, which must match the whole-text answer, then
  // through the pieces alone, which may also decline.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = whole(c.text);
    // Equality also proves that the error is not marked as one of reading, since that would add
    // "read error: ". For DeeperThanAPiece the expected value is a document, not an error.
    EXPECT_EQ(fromFile(tmp, c.text), expected);
    // The pieces never give a document the whole text refuses, nor another one.
    for (size_t chunk : kChunks) {
      // Declining is allowed at any chunk size, and sizes need not agree on it.
      const std::string pieces = inPieces(c.text, chunk);
      if (pieces != "not in pieces") {
        EXPECT_EQ(pieces, expected) << "chunk " << chunk;
      }
    }
  }
}

// Every cut of a document, at every byte: the pieces give either no document or
// the whole text's, and the file's error is the whole text's.
TEST(DocumentInPieces, EveryTruncationIsRefusedAlike) {
  support::TempDir tmp;
  // The caption holds an escaped quote and closing brackets, and the list has a nested array and a
  // null record, so cuts fall inside escapes, texts, records and lists as well as between members.
  const std::string text = doc(
      R"("nodes": [{"id": 1, "caption": "a\"]}", "group_ids": [2]}, null], "gaps": [{"kind": "k"}])");
  // The cuts run from the empty text to the text without its last brace. The full text is left
  // out, so every part is an incomplete document.
  for (size_t cut = 0; cut < text.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string part = text.substr(0, cut);
    const std::string expected = whole(part);
    EXPECT_EQ(fromFile(tmp, part), expected);
    // One small chunk size is enough here, since the cut itself moves through every position
    // relative to the chunk boundaries.
    const std::string pieces = inPieces(part, 3);
    if (pieces != "not in pieces") {
      EXPECT_EQ(pieces, expected);
    }
  }
}

// The error carries the step that failed: a missing file fails with "open", a folder with "read".
// Both must set the reading flag, which separates them from a document that was read and refused.
TEST(DocumentInPieces, FileErrorsAreReadErrors) {
  support::TempDir tmp;
  auto missing = estate::readEstateFile(tmp.file("missing.json"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().reading);
  EXPECT_EQ(missing.error().error.text,
            "open " + tmp.file("missing.json") + ": no such file or directory");
  auto folder = estate::readEstateFile(tmp.path());
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().reading);
  EXPECT_EQ(folder.error().error.text, "read " + tmp.path() + ": is a directory");
}

}  // namespace
