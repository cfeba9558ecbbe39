// The JSON reader's rules, through the estate document's records: keys matched
// without regard to case, repeated keys, null, numbers, values no field takes,
// nesting, which fault is reported, escaped names, owned texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "estate/document_json.hpp"
#include "support/decoded_estate.hpp"

namespace {

using estate::Estate;

using support::decodedEstate;

// Field names fold case at every level, and a member without a field, here with a nested value, is
// skipped without disturbing its neighbours.
TEST(JsonReader, KeysMatchIgnoringLetterCase) {
  Estate e = decodedEstate(R"({"Schema_Version": "1.0", "SOURCE": {"Product": "Orion"},
      "Nodes": [{"Id": 5, "SYS_OBJECT_ID": "1.3", "Custom_Properties": {"Key": "v"}}], "unknown": [1, {"a": 2}]})");
  EXPECT_EQ(e.SchemaVersion, "1.0");
  EXPECT_EQ(e.Source.Product, "Orion");
  ASSERT_TRUE(e.Nodes && e.Nodes->size() == 1);
  EXPECT_EQ((*e.Nodes)[0].ID, 5);
  EXPECT_EQ((*e.Nodes)[0].SysObjectID, "1.3");
  EXPECT_EQ((*e.Nodes)[0].CustomProperties->at("Key"), "v");  // map keys keep their case
}

// What a repeated key does depends on its type: a scalar or list is replaced, while an object or
// map is decoded into the one already there.
TEST(JsonReader, RepeatedKeysDecodeOverEarlierOnes) {
  Estate e = decodedEstate(R"({"schema_version": "0.9", "schema_version": "1.0",
      "nodes": [{"id": 1}, {"id": 2}], "NODES": [{"id": 3,
        "custom_properties": {"a": "1", "b": "2"}, "vendor": "x",
        "custom_properties": {"b": "3", "c": null}, "vendor": "y", "group_ids": [1], "group_ids": [2, 3]}],
      "source": {"product": "Orion", "version": "1"}, "source": {"version": "2"}})");
  EXPECT_EQ(e.SchemaVersion, "1.0");
  // NODES names the same field as nodes, so its one record replaces the earlier two.
  ASSERT_TRUE(e.Nodes && e.Nodes->size() == 1);
  const auto& n = (*e.Nodes)[0];
  EXPECT_EQ(n.ID, 3);
  EXPECT_EQ(n.Vendor, "y");
  EXPECT_EQ(*n.GroupIDs, (std::vector<int64_t>{2, 3}));
  // The second map is merged into the first: a stays, b is overwritten, and the null under c still
  // makes an entry, with an empty text.
  EXPECT_EQ(*n.CustomProperties,
            (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}, {"c", ""}}));
  // The second source gives only a version, so the product from the first survives.
  EXPECT_EQ(e.Source.Product, "Orion");
  EXPECT_EQ(e.Source.Version, "2");
}

// Records hold hundreds of thousands of texts of 16 to 29 characters (host
// and interface names); each must take the room it needs, not the 30 that
// growing a short string would reserve.
TEST(JsonReader, ATextTakesOnlyTheRoomItNeeds) {
  const std::vector<std::string> texts = {
      "node-1.example.net",            // 18
      "0123456789abcdef",              // 16: the first length kept outside the string
      "GigabitEthernet0/1/0.100",      // 24
      R"(a\"quoted\" name, escaped)",  // 24 once unescaped
      "0123456789abcdefghijklmnopqr",  // 28
  };
  for (const auto& text : texts) {
    Estate e = decodedEstate(R"({"nodes": [{"caption": ")" + text + R"(", "dns": "x"}]})");
    ASSERT_TRUE(e.Nodes && e.Nodes->size() == 1) << text;
    // This must be a reference: a copied string would have a capacity of its own and say nothing
    // about what the reader reserved.
    const std::string& caption = (*e.Nodes)[0].Caption;
    EXPECT_EQ(caption.capacity(), caption.size()) << text;
  }
}

TEST(JsonReader, NullLeavesTheZeroValue) {
  Estate e =
      decodedEstate(R"({"schema_version": null, "source": null, "alert_history_available": null,
      "nodes": [{"id": null, "caption": null, "in_maintenance": null, "group_ids": null, "custom_properties": null,
                 "unmanage_from": null}, null],
      "interfaces": [{"if_speed": null}], "gaps": null})");
  EXPECT_EQ(e.SchemaVersion, "");
  EXPECT_TRUE(e.Source.ExtractedAt.isZero());
  // A null in a list still counts as an element, so the second node exists with zero values. A
  // null in place of a list or map leaves it unset, which differs from an empty one.
  ASSERT_TRUE(e.Nodes && e.Nodes->size() == 2);
  EXPECT_EQ((*e.Nodes)[0].ID, 0);
  EXPECT_FALSE((*e.Nodes)[0].GroupIDs);
  EXPECT_FALSE((*e.Nodes)[0].CustomProperties);
  EXPECT_EQ((*e.Nodes)[1].ID, 0);
  EXPECT_EQ((*e.Interfaces)[0].IfSpeed, 0);
  EXPECT_FALSE(e.Gaps);
}

TEST(JsonReader, NumberFieldsTakeAnyNumberAndIntegerFieldsOnlyIntegers) {
  Estate e = decodedEstate(
      R"({"interfaces": [{"if_speed": 100000000000000000000}, {"if_speed": -100000000000000000000},
      {"if_speed": 18446744073709551615}, {"if_speed": 1.5E3}, {"if_speed": -0}, {"if_speed": 1e-400}],
      "nodes": [{"id": -0}, {"id": -9223372036854775808}]})");
  ASSERT_TRUE(e.Interfaces && e.Interfaces->size() == 6);
  // Both values of 1e20 lie outside the 64-bit integer range, so an integer literal in a number
  // field must be read as floating point.
  EXPECT_EQ((*e.Interfaces)[0].IfSpeed, 1e20);
  EXPECT_EQ((*e.Interfaces)[1].IfSpeed, -1e20);
  // The nearest double is 2^64, and the expected literal rounds to it in the same way.
  EXPECT_EQ((*e.Interfaces)[2].IfSpeed, 18446744073709551615.0);
  EXPECT_EQ((*e.Interfaces)[3].IfSpeed, 1500);
  // 1e-400 is too small for a double and becomes 0 without an error, whereas 1e309 below is too
  // large and is refused.
  EXPECT_EQ((*e.Interfaces)[5].IfSpeed, 0);
  // The lowest 64-bit integer is accepted; the value one below it is among the refusals that
  // follow.
  EXPECT_EQ((*e.Nodes)[1].ID, INT64_MIN);

  // For an integer field the spelling counts, not the value: 12.0 and 1E2 are whole numbers yet
  // are refused. Texts and booleans are not converted to numbers either.
  for (const char* bad :
       {R"({"nodes": [{"id": 12.0}]})", R"({"nodes": [{"id": 1E2}]})",
        R"({"nodes": [{"id": 9223372036854775808}]})",
        R"({"nodes": [{"id": 100000000000000000000}]})",
        R"({"nodes": [{"id": -9223372036854775809}]})", R"({"interfaces": [{"if_speed": 1e309}]})",
        R"({"interfaces": [{"if_speed": "1"}]})", R"({"interfaces": [{"if_speed": true}]})"}) {
    EXPECT_FALSE(estate::decodeEstate(bad).has_value()) << bad;
  }
}

// The caption holds long digit runs and escaped quotes around 1e999, which look like oversized
// numbers to anything that scans the raw text without tracking strings. The real oversized number
// beside it must still be read.
TEST(JsonReader, BigIntegersInsideStringsAreLeftAlone) {
  Estate e = decodedEstate(
      R"({"nodes": [{"caption": "99999999999999999999999 \"1e999\" -99999999999999999999"}],
      "interfaces": [{"if_speed": 99999999999999999999999}]})");
  EXPECT_EQ((*e.Nodes)[0].Caption, "99999999999999999999999 \"1e999\" -99999999999999999999");
  EXPECT_EQ((*e.Interfaces)[0].IfSpeed, 99999999999999999999999.0);
}

// The text is moved into the decoder, so every check through this helper takes the path for owned
// texts. The marker in parentheses stands for success, so a table can compare one string either
// way.
std::string errorOf(std::string text) {
  auto d = estate::decodeEstate(std::move(text));
  return d ? std::string("(accepted)") : d.error().text;
}

// Skipping a value must not mean skipping its checks: literals, numbers, escapes and separators
// under unknown keys follow the same rules as those under known ones.
TEST(JsonReader, ValuesNoFieldTakesAreCheckedInFull) {
  for (const char* bad : {
           R"({"x": tru})",
           R"({"x": [1, nul]})",
           R"({"x": {"a": 01}})",
           R"({"x": "\q"})",
           R"({"x": 1e400})",
           R"({"x\q": 1})",
           R"({"x": -})",
           R"({"x": [1 2]})",
           R"({"x": {"a" 1}})",
           R"({"x": falsey})",
           R"({"nodes": [{"extra": [tru]}]})",
           R"({"nodes": [{"custom_properties": {"a\x": "b"}}]})",
           R"(null x)",
           R"({"x": 1} {})",
       }) {
    // Only the refusal is checked here; the exact messages belong to the table of refused values
    // further down.
    EXPECT_NE(errorOf(bad), "(accepted)") << bad;
  }
  // A bare null is accepted as a whole document. Underflow passes even with an exponent of many
  // digits, while the overflow of 1e400 is refused above.
  for (const char* good :
       {R"({"x": [true, false, null, -0, 1e-400, 100000000000000000000, "\u00e9\n"]})",
        R"({"x": {"": {}}, "y": [], "z": [[[]]]})", R"({"x": 1e-4000000000000000000000})", "null",
        // A surrogate escape without its other half is text cut in the middle of a
        // character: it reads as U+FFFD.
        R"({"x": "\ud800"})", R"({"x": "\udc00\ud83d"})", " null \n", " \n{}\t "}) {
    EXPECT_EQ(errorOf(good), "(accepted)") << good;
  }
}

TEST(JsonReader, NestingIsLimitedLikeTheTreeParser) {
  // The top-level object counts as one level; 1024 levels are allowed.
  auto nested = [](int levels) {
    // The object takes one level, so 1024 levels means 1023 lists inside it.
    return R"({"x": )" + std::string(size_t(levels - 1), '[') +
           std::string(size_t(levels - 1), ']') + "}";
  };
  EXPECT_EQ(errorOf(nested(1024)), "(accepted)");
  EXPECT_EQ(errorOf(nested(1025)),
            "The JSON document was too deep (too many nested objects and arrays)");
  // A depth far past the limit must end in the same error and not exhaust the stack.
  EXPECT_EQ(errorOf(nested(100000)),
            "The JSON document was too deep (too many nested objects and arrays)");
  // An object holding a value counts where an empty list does not.
  auto objects = [](int levels) {
    // Opens as many objects as levels says: one here and the rest in the loop, with the number
    // sitting in the innermost. That number needs a level of its own, so 1023 objects pass and
    // 1024 do not.
    std::string text = "{";
    for (int i = 1; i < levels; ++i) text += R"("a": {)";
    return text + R"("b": 1)" + std::string(size_t(levels), '}');
  };
  EXPECT_EQ(errorOf(objects(1023)), "(accepted)");
  EXPECT_EQ(errorOf(objects(1024)),
            "The JSON document was too deep (too many nested objects and arrays)");
  // The value is also of the wrong type, a list where a map of texts takes a string. The depth
  // error must win over that refusal, even inside a record's map.
  std::string deepRecords = R"({"nodes": [{"custom_properties": {"a": )" + std::string(2000, '[') +
                            std::string(2000, ']') + "}}]}";
  EXPECT_EQ(errorOf(deepRecords),
            "The JSON document was too deep (too many nested objects and arrays)");
}

// Field names are appended from the inside out, so id comes before nodes, and a fault at the top
// level names none. Of two refusals in one record, the first in the text is reported.
TEST(JsonReader, RefusedValuesNameTheirFieldsAndMalformedTextWins) {
  struct Case {
    const char* in;
    const char* error;
  };
  // An integer literal just out of range is quoted in its message, while 1e2 gets the other
  // wording because it is no integer literal at all. The date fails because 2023 is not a leap
  // year.
  const Case cases[] = {
      {R"({"nodes": [{"id": "7"}]})",
       "json: cannot unmarshal string into integer (field id) (field nodes)"},
      {R"({"nodes": [{"id": "7", "status": true}]})",
       "json: cannot unmarshal string into integer (field id) (field nodes)"},
      {R"({"nodes": [{"id": 9223372036854775808}]})",
       "json: cannot unmarshal number 9223372036854775808 into integer: out of range (field id) "
       "(field nodes)"},
      {R"({"nodes": [{"id": 1e2}]})",
       "json: cannot unmarshal number into integer: not an integer literal within the 64-bit "
       "signed range "
       "(field id) (field nodes)"},
      {R"({"nodes": [{"custom_properties": {"a": 1}}]})",
       "json: cannot unmarshal number into string (field custom_properties) (field nodes)"},
      {R"({"source": {"extracted_at": "2023-02-29T10:00:00Z"}})",
       R"(parsing time "2023-02-29T10:00:00Z" as RFC 3339: invalid date-time (field extracted_at) (field source))"},
      {R"({"nodes": {}})", "json: cannot unmarshal object into list (field nodes)"},
      {R"({"source": [1]})", "json: cannot unmarshal array into object (field source)"},
      {"[]", "json: cannot unmarshal array into object"},
      {R"("1.0")", "json: cannot unmarshal string into object"},
      // A fault in the text anywhere outranks a value of the wrong type before it.
      {R"({"nodes": [{"id": "7"}], "x": tru})",
       "Problem while parsing an atom starting with the letter 't'"},
      {R"({"nodes": [{"id": 1.5}], "x": [1 2]})",
       "The JSON document has an improper structure: missing or superfluous commas, braces, "
       "missing keys, etc."},
      {R"({"nodes": [{"id": "7", "caption": "\q"}]})", "Problem while parsing a string"},
      {R"(["x", tru])", "Problem while parsing an atom starting with the letter 't'"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.in), c.error) << c.in;
}

TEST(JsonReader, LongNumbersReadExactly) {
  Estate e = decodedEstate(
      R"({"interfaces": [{"if_speed": 0.0100000000000000000000}, {"if_speed": -0.1000000000000000000000001},
      {"if_speed": 123456789012345678901234567890e-10}, {"if_speed": 1.7976931348623157e308}]})");
  ASSERT_TRUE(e.Interfaces && e.Interfaces->size() == 4);
  // These comparisons are exact, with no tolerance: surplus digits must not shift the result by
  // even the last bit.
  EXPECT_EQ((*e.Interfaces)[0].IfSpeed, 0.01);
  EXPECT_EQ((*e.Interfaces)[1].IfSpeed, -0.1);
  // The exponent moves the point ten places left in the 30-digit number, which leaves 20 digits
  // before it.
  EXPECT_EQ((*e.Interfaces)[2].IfSpeed, 12345678901234567890.123456789);
  EXPECT_EQ((*e.Interfaces)[3].IfSpeed, 1.7976931348623157e308);
  // The value accepted just above is the largest finite double. This one is far enough beyond it
  // to round to infinity, so it is refused as a malformed number would be.
  EXPECT_EQ(errorOf(R"({"interfaces": [{"if_speed": 1.7976931348623159e308}]})"),
            "Problem while parsing a number");
}

TEST(JsonReader, EscapedNamesMatchAfterUnescaping) {
  Estate e = decodedEstate(
      R"({"schema_\u0076ersion": "1.0", "SOURCE": {"PRODUCT\u0020": "x", "\u0050roduct": "Orion"},
      "nodes": [{"custom_properties": {"a\"b\u00e9": "c\\d", "plain": "\ud83d\ude00"}}]})");
  EXPECT_EQ(e.SchemaVersion, "1.0");
  EXPECT_EQ(e.Source.Product, "Orion");
  ASSERT_TRUE(e.Nodes && e.Nodes->size() == 1);
  EXPECT_EQ(*(*e.Nodes)[0].CustomProperties,
            (std::map<std::string, std::string>{{"a\"b\xc3\xa9", "c\\d"},
                                                {"plain", "\xf0\x9f\x98\x80"}}));
}

// A document of many interfaces, large enough (over 32 MB) for the reader to
// hand back the text it has read while it decodes a text it owns. Most of the
// size is a long alias per interface rather than a great number of records: a
// decode under the sanitizers costs by the record, and this one runs five
// times. Built by appending in place, not through temporaries.
constexpr int kLargeInterfaces = 25000;
// This is the decoded form of the escaped alias in largeDocument; the two must be changed
// together.
const std::string kLongAlias = "uplink \"a\" \xc3\xa9 " + std::string(1380, 'x');

std::string largeDocument(const std::string& tail) {
  // The escapes make each alias need rewriting as it is read, not just copying. The x's alone give
  // 25000 * 1380 = 34,500,000 bytes, already above the 33,554,432 of 32 MB, so lowering either
  // number can drop the text below the threshold.
  const std::string alias = R"(uplink \"a\" \u00e9 )" + std::string(1380, 'x');
  std::string text = R"({"schema_version": "1.0", "interfaces": [)";
  // Enough for the whole document, so appending never moves the text to a larger buffer.
  text.reserve(size_t(48) << 20);
  for (int i = 1; i <= kLargeInterfaces; ++i) {
    const std::string n = std::to_string(i);
    if (i > 1) text += ",\n";
    text.append(R"({"id": )").append(n);
    text.append(R"(, "node_id": 7, "if_name": "GigabitEthernet1/0/)").append(n);
    text.append(R"(", "if_alias": ")").append(alias).append(R"(", "if_type": "ethernetCsmacd",)");
    text.append(
        R"( "if_speed": 1e9, "mac": "00:11:22:33:44:55", "admin_status": 1, "oper_status": 2})");
  }
  // The tail goes after the interfaces and inside the top-level object, so a fault in it is met
  // only after all the records.
  text.append("]").append(tail).append("}");
  return text;
}

TEST(JsonReader, OwnedTextReadsLikeBorrowedText) {
  const std::string text = largeDocument("");
  // Guards the test itself: a smaller document would pass without reaching the behaviour meant
  // here.
  ASSERT_GT(text.size(), size_t(32) << 20);
  const std::string copy = text;
  std::string owned;
  // The spare room past the end is reserved before the assignment, which keeps it; the move below
  // then hands over the buffer with that room.
  owned.reserve(text.size() + 128);
  owned = text;
  auto borrowed = estate::decodeEstate(text);
  ASSERT_TRUE(borrowed) << borrowed.error().text;
  // A borrowed text belongs to the caller, so the decoder may neither release nor rewrite any of
  // it.
  EXPECT_EQ(text, copy);  // the caller's text is left as it was
  auto fromOwned = estate::decodeEstate(std::move(owned));
  ASSERT_TRUE(fromOwned) << fromOwned.error().text;
  ASSERT_TRUE(fromOwned->Interfaces && fromOwned->Interfaces->size() == kLargeInterfaces);
  const auto& last = fromOwned->Interfaces->back();
  // The last record is checked because it is read after most of the text has gone by, when a
  // wrongly released part would show.
  EXPECT_EQ(last.ID, kLargeInterfaces);
  EXPECT_EQ(last.IfName, "GigabitEthernet1/0/" + std::to_string(kLargeInterfaces));
  EXPECT_EQ(last.IfAlias, kLongAlias);
  // Encoding both results compares every record without listing the fields.
  EXPECT_EQ(estate::encodeEstate(*fromOwned), estate::encodeEstate(*borrowed));
}

TEST(JsonReader, FaultsAtTheEndOfALargeOwnedText) {
  struct Case {
    const char* tail;
    const char* error;
  };
  const Case cases[] = {
      {R"(, "nodes": [{"id": "7"}])",
       "json: cannot unmarshal string into integer (field id) (field nodes)"},
      {R"(, "x": tru)", "Problem while parsing an atom starting with the letter 't'"},
  };
  // By the time the tail is read, 25000 good records have been decoded. The wrong type and the
  // malformed literal must still give the same messages as in a small document.
  for (const auto& c : cases) {
    std::string text = largeDocument(c.tail);
    text.reserve(text.size() + 128);
    EXPECT_EQ(errorOf(std::move(text)), c.error) << c.tail;
  }
  std::string text = largeDocument("");
  text.reserve(text.size() + 128);
  // The second value stands after the closing brace, where the document is already complete, and
  // fits in the room just reserved. The decoder must look past the end of the first value even in
  // a large text.
  text += " {}";
  EXPECT_NE(errorOf(std::move(text)), "(accepted)");
}

}  // namespace
