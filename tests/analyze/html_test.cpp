// The parts of the HTML assessment page that decide what a reader sees: the
// escaper and the Zabbix host name check.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <tuple>

#include "analyze/html_escape.hpp"
#include "analyze/html_names.hpp"

namespace {

TEST(HtmlEscape, MarkupQuotesAndBrokenBytesBecomeText) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a \"b\" & 'c'", "a &quot;b&quot; &amp; &#39;c&#39;"},
      {"&amp;", "&amp;amp;"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("nul\0x", 5), "nul\xef\xbf\xbdx"},
      {"\x1b[31m\x7f", "\xef\xbf\xbd[31m\xef\xbf\xbd"},
      {"c1 \xc2\x85", "c1 \xef\xbf\xbd"},
      {"bad \xff\xfe end", "bad \xef\xbf\xbd\xef\xbf\xbd end"},
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x94\xa5 caf\xc3\xa9",
       "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x94\xa5 caf\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(analyze::escapeHTML(c.in), c.out) << c.in;
}

TEST(HtmlEscape, CutKeepsWholeCharacters) {
  EXPECT_EQ(analyze::cutText("abc", 3), "abc");
  EXPECT_EQ(analyze::cutText("abcd", 3), "abc\xe2\x80\xa6");
  EXPECT_EQ(analyze::cutText("\xf0\x9f\x94\xa5\xf0\x9f\x94\xa5", 1),
            "\xf0\x9f\x94\xa5\xe2\x80\xa6");
  EXPECT_EQ(analyze::charCount("a\xf0\x9f\x94\xa5\xff"), 3u);
}

TEST(ZabbixNames, AllowedCharactersAndLength) {
  struct Case {
    std::string caption;
    bool ok;
    std::string becomes;
  } cases[] = {
      {"core-sw-01.corp_example 2", true, "core-sw-01.corp_example 2"},
      {"", false, ""},
      {"sw/01", false, "sw_01"},
      {"a:b@c#d", false, "a_b_c_d"},
      {"caf\xc3\xa9", false, "caf_"},                       // one character, one underscore
      {"\xf0\x9f\x94\xa5x", false, "_x"},                   // an emoji is one character
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", false, "____"},  // right-to-left letters
      {"bad\xff", false, "bad_"},                           // a byte that is not UTF-8
      {"tab\there", false, "tab_here"},
      {std::string(128, 'a'), true, std::string(128, 'a')},
      {std::string(129, 'a'), false, std::string(128, 'a')},
      {std::string(127, 'a') + "\xc3\xa9\xc3\xa9", false, std::string(127, 'a') + "_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(analyze::zabbixHostNameOk(c.caption), c.ok);
    EXPECT_EQ(analyze::zabbixHostName(c.caption), c.becomes);
  }
}

estate::List<estate::Node> nodes(const std::vector<std::string>& captions) {
  std::vector<estate::Node> out;
  for (size_t i = 0; i < captions.size(); ++i) {
    estate::Node n;
    n.ID = int64_t(i + 1);
    n.Caption = captions[i];
    out.push_back(n);
  }
  return out;
}

TEST(ZabbixNames, ClashesAfterReplacementAndEqualCaptions) {
  struct Case {
    std::vector<std::string> captions;
    // Each clash as its host name, its node indices and whether the captions are equal.
    std::vector<std::tuple<std::string, std::vector<size_t>, bool>> clashes;
    size_t refused;
  } cases[] = {
      {{"a", "b", "c"}, {}, 0},
      {{"dup", "x", "dup", "dup"}, {{"dup", {0, 2, 3}, true}}, 0},
      {{"sw/01", "sw_01", "sw:01"}, {{"sw_01", {0, 1, 2}, false}}, 2},
      {{"r\xc3\xa9seau", "r\xc3\xa9seau"}, {{"r_seau", {0, 1}, true}}, 2},
      {{std::string(129, 'a'), std::string(128, 'a')}, {{std::string(128, 'a'), {0, 1}, false}}, 1},
      {{"", ""}, {{"", {0, 1}, true}}, 2},
      {{"x/1", "y", "x_1", "y"}, {{"x_1", {0, 2}, false}, {"y", {1, 3}, true}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captions.front());
    auto check = analyze::checkHostNames(nodes(c.captions));
    EXPECT_EQ(check.refused.size(), c.refused);
    ASSERT_EQ(check.clashes.size(), c.clashes.size());
    for (size_t i = 0; i < c.clashes.size(); ++i) {
      EXPECT_EQ(check.clashes[i].name, std::get<0>(c.clashes[i]));
      EXPECT_EQ(check.clashes[i].nodes, std::get<1>(c.clashes[i]));
      EXPECT_EQ(check.clashes[i].sameCaption, std::get<2>(c.clashes[i]));
    }
  }
  EXPECT_TRUE(analyze::checkHostNames(std::nullopt).refused.empty());
}

}  // namespace
