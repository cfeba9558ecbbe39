// Finding where an object or a list ends with the vector scan: every way this
// processor has gives the end (or the fault) that a walk a byte at a time
// gives, wherever the chunks are cut: through escapes, runs of backslashes,
// quotes, multi-byte characters and 64-byte blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "json/structure_scan.hpp"

namespace {

using json::ScanEnd;
using json::ScanPath;

// "closed N" (N bytes up to and including the closing bracket), "more",
// "mismatch N", "too deep N" (N: the offset of the bracket at fault).
std::string describe(ScanEnd end, size_t at) {
  switch (end) {
    case ScanEnd::Closed:
      return "closed " + std::to_string(at);
    case ScanEnd::Mismatch:
      return "mismatch " + std::to_string(at);
    case ScanEnd::TooDeep:
      return "too deep " + std::to_string(at);
    case ScanEnd::More:
      break;
  }
  return "more";
}

// A byte at a time: the plain reading of the rules (a backslash escapes the
// next byte wherever it stands: outside a text it is malformed, and the parse
// of the piece refuses it).
std::string walked(const std::string& text) {
  std::string closers;
  bool inText = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (escaped) {
      escaped = false;
      continue;
    }
    if (c == '\\') {
      escaped = true;
      continue;
    }
    if (inText) {
      if (c == '"') inText = false;
      continue;
    }
    if (c == '"') {
      inText = true;
    } else if (c == '{' || c == '[') {
      if (closers.size() == json::kMaxScanDepth) return describe(ScanEnd::TooDeep, i);
      closers.push_back(c == '{' ? '}' : ']');
    } else if (c == '}' || c == ']') {
      if (closers.empty() || closers.back() != c) return describe(ScanEnd::Mismatch, i);
      closers.pop_back();
      if (closers.empty()) return describe(ScanEnd::Closed, i + 1);
    }
  }
  return "more";
}

// The vector scan of `text` fed in chunks of `chunk` bytes.
std::string scanned(ScanPath path, const std::string& text, size_t chunk) {
  json::StructureScan s;
  for (size_t at = 0; at < text.size(); at += chunk) {
    const size_t n = std::min(chunk, text.size() - at);
    // Each chunk in a buffer of its own, exactly its size, so that a read past
    // its end shows under the address sanitizer.
    std::vector<char> part(text.begin() + long(at), text.begin() + long(at + n));
    const json::ScanStep step = json::scanStructure(path, s, part.data(), n);
    if (step.end != ScanEnd::More) return describe(step.end, at + step.at);
  }
  return "more";
}

std::vector<ScanPath> paths() {
  std::vector<ScanPath> out;
  for (ScanPath p : {ScanPath::Portable, ScanPath::Sse2, ScanPath::Avx2}) {
    if (json::scanPathAvailable(p)) out.push_back(p);
  }
  return out;
}

const char* pathName(ScanPath p) {
  return p == ScanPath::Portable ? "portable" : p == ScanPath::Sse2 ? "SSE2" : "AVX2";
}

// Every path, in chunks of every size from 1 to past two blocks, and whole.
void expectEveryCut(const std::string& text, const std::string& want) {
  ASSERT_EQ(walked(text), want) << text;
  for (ScanPath path : paths()) {
    for (size_t chunk = 1; chunk <= 140; ++chunk) {
      ASSERT_EQ(scanned(path, text, chunk), want)
          << pathName(path) << ", chunk " << chunk << ": " << text;
    }
    ASSERT_EQ(scanned(path, text, text.size() + 1), want) << pathName(path) << ": " << text;
  }
}

TEST(StructureScan, EndsWhereAWalkAByteAtATimeEnds) {
  const std::string deep(json::kMaxScanDepth, '[');
  const std::string closeDeep(json::kMaxScanDepth, ']');
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"EmptyObject", "{}", "closed 2"},
      {"EmptyList", "[] trailing", "closed 2"},
      {"BracketsInTexts", R"({"a": "}]", "b": ["[{"]} )", "closed 24"},
      {"EscapedQuote", R"(["a\"]"] x)", "closed 8"},
      {"EscapedBackslashThenQuote", R"(["a\\"] x)", "closed 7"},
      {"ThreeBackslashes", R"(["\\\"]"] x)", "closed 9"},
      {"FourBackslashes", R"(["\\\\"] x)", "closed 8"},
      {"BackslashOutsideATextEscapesToo", R"([1\"] x)", "closed 5"},
      {"Utf8",
       "{\"caf\xc3\xa9\": \"\xe6\x97\xa5\xe6\x9c\xac\xe2\x80\x9d}\", "
       "\"\xf0\x9f\x98\x80\": [\xdb\xfb\xdd\xfd]}",
       "closed 39"},
      {"DeepestAllowed", deep + closeDeep, "closed " + std::to_string(2 * json::kMaxScanDepth)},
      {"TooDeep", deep + "[" + "]" + closeDeep, "too deep " + std::to_string(json::kMaxScanDepth)},
      {"Mismatch", R"({"a": [1}])", "mismatch 8"},
      {"CloseTooMany", "[]]", "closed 2"},
      {"CutInAText", R"({"a": "}})", "more"},
      {"CutAfterABackslash", R"(["\)", "more"},
      {"LongTextAcrossBlocks",
       "[\"" + std::string(200, 'x') + "\\\"" + std::string(70, ']') + "\", 1]",
       "closed " + std::to_string(2 + 200 + 2 + 70 + 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectEveryCut(c.text, c.want);
  }
}

// A run of 1 to 9 backslashes and a quote at every position across two
// blocks: the run may straddle a block or a chunk at any of its bytes.
TEST(StructureScan, BackslashRunsAtEveryPosition) {
  for (size_t run = 1; run <= 9; ++run) {
    for (size_t lead = 0; lead <= 130; ++lead) {
      const std::string text =
          "[\"" + std::string(lead, 'a') + std::string(run, '\\') + "\"]\", \"]\"]{";
      SCOPED_TRACE("run " + std::to_string(run) + ", lead " + std::to_string(lead));
      // An odd run escapes the quote: the text goes on to the next quote.
      const size_t close = run % 2 == 1 ? 2 + lead + run + 9 : 2 + lead + run + 2;
      expectEveryCut(text, "closed " + std::to_string(close));
    }
  }
}

// Quotes and brackets at every position, the text opened in one block and
// closed in the next.
TEST(StructureScan, QuotesAndBracketsAtEveryPosition) {
  for (size_t lead = 0; lead <= 130; ++lead) {
    const std::string text = "{" + std::string(lead, ' ') + "\"k\":[\"}\",{}]}";
    SCOPED_TRACE("lead " + std::to_string(lead));
    expectEveryCut(text, "closed " + std::to_string(lead + 14));
  }
}

// Texts made at random of the bytes that matter, against the plain walk.
TEST(StructureScan, RandomTextsAgreeWithTheWalk) {
  const char alphabet[] = {'"', '\\', '{', '}', '[', ']', 'x', ' ', char(0xdb), char(0xfd)};
  uint64_t state = 36;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  };
  for (int i = 0; i < 400; ++i) {
    std::string text = next() % 2 == 0 ? "[" : "{";
    const size_t len = next() % 300;
    for (size_t k = 0; k < len; ++k) text.push_back(alphabet[next() % sizeof alphabet]);
    const std::string want = walked(text);
    for (ScanPath path : paths()) {
      for (size_t chunk : {size_t(1), size_t(5), size_t(63), size_t(64), size_t(65), size_t(97),
                           text.size() + 1}) {
        ASSERT_EQ(scanned(path, text, chunk), want)
            << pathName(path) << ", chunk " << chunk << ": " << text;
      }
    }
  }
}

TEST(StructureScan, FindsTheFirstQuoteOrBackslash) {
  for (ScanPath path : paths()) {
    for (size_t at = 0; at <= 40; ++at) {
      for (char c : {'"', '\\'}) {
        std::string text(at, 'x');
        text.push_back(c);
        text.append(20, '"');
        const char* p = text.data();
        EXPECT_EQ(json::findQuoteOrBackslash(path, p, p + text.size()) - p, long(at))
            << pathName(path);
        // Not past the end it is given.
        EXPECT_EQ(json::findQuoteOrBackslash(path, p, p + at) - p, long(at)) << pathName(path);
      }
    }
  }
}

}  // namespace
