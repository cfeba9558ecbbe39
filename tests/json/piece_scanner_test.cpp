// Cutting a text into its members and elements while it comes in chunks: the
// pieces are the same whatever the chunk size, brackets and quotes inside texts
// do not count, and a malformed or cut layout is a fault, not a piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "json/piece_scanner.hpp"

namespace {

// Reads `text` in chunks of `chunk` bytes.
json::PieceScanner scannerOf(const std::string& text, size_t chunk) {
  // The position lives on the heap because the lambda cannot change a value it captured by copy;
  // every copy of the lambda also advances this one position. The text itself is copied into the
  // lambda, so the caller's string need not outlive the scanner.
  auto at = std::make_shared<size_t>(0);
  return json::PieceScanner(
      [text, at](char* to, size_t n) -> base::Result<size_t> {
        // At the end of the text this gives 0 bytes, which is how the scanner learns that the
        // input is over.
        size_t k = std::min(n, text.size() - *at);
        std::copy_n(text.data() + *at, k, to);
        *at += k;
        return k;
      },
      chunk);
}

// "name=value" for a member read whole, "name[a|b|c]" for a member read as a
// list (the member named "list"), or the first fault.
std::string piecesOf(const std::string& text, size_t chunk) {
  auto s = scannerOf(text, chunk);
  std::string out, name, piece;
  std::string_view element;
  if (auto st = s.open(); !st) return "fault";
  for (;;) {
    auto more = s.nextMember(name);
    if (!more) return out + "fault";
    if (!*more) return out;
    auto first = s.peekValue();
    if (!first) return out + "fault";
    if (name == "list" && *first == '[') {
      if (auto st = s.beginList(); !st) return out + "fault";
      out += name + "[";
      bool firstElement = true;
      for (;;) {
        auto el = s.nextElement(element);
        if (!el) return out + "fault";
        if (!*el) break;
        out += (firstElement ? "" : "|") + std::string(element);
        firstElement = false;
      }
      out += "] ";
      continue;
    }
    piece.clear();
    if (auto st = s.value(piece); !st) return out + "fault";
    out += name + "=" + piece + " ";
  }
}

TEST(PieceScanner, PiecesAreTheSameForEveryChunkSize) {
  struct Case {
    const char* name;
    std::string text;
    std::string pieces;
  } cases[] = {
      {"Empty", "{}", ""},
      {"WhitespaceAround", " \n\t{ \r\n} \n", ""},
      {"Scalars", R"({"a":1,"b" : -2.5e3 ,"c":true,"d":null})", "a=1 b=-2.5e3 c=true d=null "},
      {"ObjectValue", R"({"source": {"x": [1, {"y": "}"}]}})", R"(source={"x": [1, {"y": "}"}]} )"},
      {"BracketsInTexts", R"({"list": ["]", "[{", "}\"]", {"k": "]]"}]})",
       R"(list["]"|"[{"|"}\"]"|{"k": "]]"}] )"},
      {"EscapedBackslashBeforeQuote", R"({"list": ["a\\", "b\\\"c"], "n": "\\"})",
       R"(list["a\\"|"b\\\"c"] n="\\" )"},
      {"EscapedNameKeptRaw", R"({"no\u0064es": 1, "q\"": 2})", R"(no\u0064es=1 q\"=2 )"},
      {"EmptyAndNestedLists", R"({"list": [[], [[]], {}, 0], "list": []})",
       "list[[]|[[]]|{}|0] list[] "},
      {"RecordLargerThanTheChunk",
       R"({"list": [{"caption": ")" + std::string(300, 'c') + R"("}, 7]})",
       R"(list[{"caption": ")" + std::string(300, 'c') + R"("}|7] )"},
      // Faults.
      {"NotAnObject", "[1]", "fault"},
      {"CutInAText", R"({"list": ["ab)", "list[fault"},
      {"CutInARecord", R"({"list": [{"a": 1)", "list[fault"},
      {"CutAfterAList", R"({"list": [1])", "list[1] fault"},
      {"CutAfterTheName", R"({"a")", "fault"},
      {"TrailingComma", R"({"a": 1,})", "a=1 fault"},
      {"TrailingCommaInList", R"({"list": [1,]})", "list[1fault"},
      {"MissingComma", R"({"a": 1 "b": 2})", "a=1 fault"},
      {"MissingValue", R"({"a": })", "fault"},
      {"MismatchedBrackets", R"({"a": [1}]})", "fault"},
      {"SecondValue", R"({"a": 1} {})", "a=1 fault"},
      {"TextAfter", "{} x", "fault"},
      {"TooDeep",
       R"({"a": )" + std::string(json::kMaxPieceDepth + 1, '[') +
           std::string(json::kMaxPieceDepth + 1, ']') + "}",
       "fault"},
  };
  for (const auto& c : cases) {
    // A chunk of 1 breaks every escape and literal across reads, 64 is smaller than the
    // 300-character caption, and 1 << 20 takes in each text with one read.
    for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(1) << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(piecesOf(c.text, chunk), c.pieces);
    }
  }
}

// Escaped quotes, runs of backslashes and brackets in texts at every offset
// from a chunk's or a 64-byte block's start: each element is cut where it ends.
TEST(PieceScanner, EscapesAtEveryChunkBoundary) {
  for (size_t lead = 0; lead <= 70; ++lead) {
    const std::string pad(lead, 'p');
    const std::string a = R"({"t": ")" + pad + R"(\\"})";
    const std::string b = R"({"t": ")" + pad + R"(\\\"}]\\", "u": ["x"]})";
    const std::string c = R"(["\u00e9\u0022", ")" + pad + R"(\\\\"])";
    const std::string text = R"({"list": [)" + a + ", " + b + ",\n" + c + "], \"n\": 1}";
    const std::string want = "list[" + a + "|" + b + "|" + c + "] n=1 ";
    for (size_t chunk = 1; chunk <= 80; ++chunk) {
      SCOPED_TRACE("lead " + std::to_string(lead) + ", chunk " + std::to_string(chunk));
      ASSERT_EQ(piecesOf(text, chunk), want);
    }
  }
}

// The enclosing object does not count towards the limit: exactly kMaxPieceDepth brackets pass
// here, and one more is the TooDeep fault above.
TEST(PieceScanner, DeepestPieceAllowed) {
  const std::string deep =
      std::string(json::kMaxPieceDepth, '[') + std::string(json::kMaxPieceDepth, ']');
  EXPECT_EQ(piecesOf("{\"a\": " + deep + "}", 5), "a=" + deep + " ");
}

// The source's own error must come through unchanged, not reworded as a layout fault.
TEST(PieceScanner, ReadErrorIsTheFault) {
  json::PieceScanner s(
      [](char*, size_t) -> base::Result<size_t> { return base::fail("read x: i/o error"); });
  auto st = s.open();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "read x: i/o error");
}

}  // namespace
