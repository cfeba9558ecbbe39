#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "condition/text.hpp"
#include "output_check.hpp"
#include "redact/keyed.hpp"
#include "support/run.hpp"

namespace {

// Every message a condition may fail with; tokenizer errors carry a prefix.
bool definedFailure(const std::string& text) {
  static const std::set<std::string> exact = {"unsupported trailing alert condition XML",
                                              "unterminated alert condition literal",
                                              "unsupported alert condition XML construct",
                                              "unsupported alert condition XML namespace",
                                              "unsupported alert condition attribute namespace",
                                              "unsupported alert condition namespace declaration",
                                              "unsupported trailing embedded alert condition XML",
                                              "unsupported alert expression node type",
                                              "unsupported alert field reference",
                                              "unsupported alert expression operator",
                                              "incomplete alert condition XML"};
  if (exact.contains(text)) return true;
  if (text.starts_with("unsupported alert condition XML: ")) return true;
  constexpr std::string_view embedded = "unsupported embedded alert condition XML: ";
  return text.starts_with(embedded) && definedFailure(text.substr(embedded.size()));
}

TEST(Corpus, EveryRealConditionIsRedactedCleanlyOrRefused) {
  std::string dir = support::corpusDir();
  if (dir.empty() || !std::filesystem::is_directory(dir + "/alert-conditions"))
    GTEST_SKIP() << "no corpus";
  keyed::Tokens t;
  size_t redacted = 0, seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/alert-conditions")) {
    std::string input = support::readFile(entry.path().string());
    ++seen;
    auto got = condition::redactCondition(input, t.fn);
    std::string name = entry.path().filename().string();
    if (!got) {
      EXPECT_TRUE(definedFailure(got.error().text)) << name << ": " << got.error().text;
      continue;
    }
    ++redacted;
    EXPECT_EQ(checks::xmlLeak(*got), "") << name;
    // The same condition behind "Core.Dynamic " and followed by a text tail.
    auto wrapped =
        condition::redactCondition("Core.Dynamic " + input + " AND Nodes.Vendor = 'Cisco'", t.fn);
    ASSERT_TRUE(wrapped.has_value()) << name;
    EXPECT_EQ(*wrapped,
              "Core.Dynamic " + *got + " AND " + t("Nodes.Vendor") + " = '" + t("Cisco") + "'")
        << name;
  }
  EXPECT_GT(seen, 0u);
  // Real conditions use the structural values that the rules admit; most must pass.
  EXPECT_GE(redacted * 4, seen * 3) << redacted << " of " << seen;
}

TEST(Corpus, NoConstantOfARealConditionSurvives) {
  std::string dir = support::corpusDir();
  if (dir.empty() || !std::filesystem::is_directory(dir + "/alert-conditions"))
    GTEST_SKIP() << "no corpus";
  // A token function that records what it was given: none of those texts may
  // still stand as a whole value in the output.
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/alert-conditions")) {
    std::string input = support::readFile(entry.path().string());
    std::vector<std::string> given;
    keyed::Tokens t;
    condition::TokenFn recording = [&](std::string_view v) {
      given.emplace_back(v);
      return t(v);
    };
    auto got = condition::redactCondition(input, recording);
    if (!got) continue;
    for (const auto& v : given) {
      bool plain = v.find_first_not_of(
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._-:") ==
                   std::string::npos;
      // Vocabulary may stand in clear where it is structural and as a token elsewhere.
      if (v.size() < 2 || !plain || checks::keptValue(v) || checks::structural(v) || v == "true" ||
          v == "false") {
        continue;
      }
      // A whole text or attribute value, at the top level or inside an embedded document.
      for (const std::string& around :
           {">" + v + "<", "&gt;" + v + "&lt;", "\"" + v + "\"", "&#34;" + v + "&#34;"}) {
        EXPECT_EQ(got->find(around), std::string::npos) << entry.path().filename() << ": " << v;
      }
    }
  }
}

TEST(TextOutput, ScannerOutputHoldsOnlyKeptWordsAndTokens) {
  keyed::Tokens t;
  for (std::string_view input :
       {"Nodes.Caption LIKE 'core%' AND (Status<>2 OR Nodes.Vendor = \"Cisco\")",
        "x between 1 and 2, NOT y IS NULL", "'O''Brien' = a!b"}) {
    auto got = condition::redactTextCondition(input, t.fn);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(checks::textLeak(*got), "") << *got;
  }
  EXPECT_NE(checks::textLeak("Status = 1"), "");
}

}  // namespace
