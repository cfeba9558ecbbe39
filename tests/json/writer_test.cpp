// The JSON writer's number and string forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/writer.hpp"

namespace {

// Appends into an empty string, so the result is exactly what appendNumber wrote.
std::string number(double v) {
  std::string out;
  json::appendNumber(out, v);
  return out;
}

std::string jsonString(std::string_view s) {
  std::string out;
  json::appendString(out, s);
  return out;
}

TEST(Writer, NumbersInTheShortestEcmaScriptForm) {
  struct Case {
    double v;
    const char* text;
  };
  // The rows sit on both sides of the points where the form changes: 1e20 is still written out as
  // 21 digits while 1e21 takes an exponent, and 1e-6 is plain while 1e-7 is not. 9007199254740993
  // is 2^53 + 1, which no double can hold, so the literal itself already rounds to ...992.
  // Negative zero loses its sign.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {0.5, "0.5"},
      {1000000000, "1000000000"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1e21, "-1e+21"},
      {1.2345678901234568e20, "123456789012345680000"},
      {9007199254740993.0, "9007199254740992"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {1.5e-7, "1.5e-7"},
      {-2.5e-9, "-2.5e-9"},
      {1e-7, "1e-7"},
      {1e100, "1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {123456789012.5, "123456789012.5"},
      {20480000000.5, "20480000000.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.v), c.text) << c.text;
}

TEST(Writer, StringEscapes) {
  struct Case {
    std::string in, out;
  };
  // The row that starts with a zero byte passes its length, 4, because a plain literal would end
  // there and give an empty string. Some literals are split in two because a hex escape takes in
  // every hex digit after it: "\xa8b" would be read as one escape.
  const Case cases[] = {
      {"plain text", R"("plain text")"},
      {"\"\\", R"("\"\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\x1b", R"("\u001b")"},
      {"fw <DMZ> & core", R"("fw \u003cDMZ\u003e \u0026 core")"},
      {"a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       R"("a\u2028b\u2029")"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xaa",
       "\"caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xaa\""},
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xc3", R"("\ufffd")"},                                // truncated at the end
      {"\xe2\x80", R"("\ufffd\ufffd")"},                      // each stray byte
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // encoded surrogate
      {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.out;
}

TEST(Writer, IndentedLayout) {
  json::Writer w(true);
  w.beginObject();
  w.key("a");
  w.beginArray();
  w.endArray();
  w.key("b");
  w.beginObject();
  w.endObject();
  w.key("c");
  w.beginArray();
  w.integer(-1);
  w.beginObject();
  w.key("d");
  w.null();
  w.endObject();
  w.endArray();
  w.endObject();
  // Empty containers close on the line they open on; others indent two blanks a level. The literal
  // is split inside the last indent, so its two blanks come from both halves.
  EXPECT_EQ(w.take(),
            "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    -1,\n    {\n      \"d\": null\n    }\n "
            " ]\n}");
}

}  // namespace
