// The rule for estate texts in the fields of an import file: no '{' where
// Zabbix expands macros, no control character but tab, LF and CR anywhere.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "zabbix/safe_text.hpp"

namespace {

using namespace zabbix;

const std::string kBrace = "\xef\xbd\x9b";  // U+FF5B

TEST(ZabbixSafeText, EveryMacroFormAndEveryControlCharacter) {
  struct Case {
    std::string text;
    std::string macros, plain;  // the text in a field of macros, and in a visible name
    unsigned macroChanges, plainChanges;
  } cases[] = {
      {"", "", "", 0, 0},
      {"core-sw-01 Leeds", "core-sw-01 Leeds", "core-sw-01 Leeds", 0, 0},
      // Each macro form of Zabbix 6.0 and 7.0 opens with '{'.
      {"{$SNMP_COMMUNITY}", kBrace + "$SNMP_COMMUNITY}", "{$SNMP_COMMUNITY}", kBraceChanged, 0},
      {"{$A:\"ctx\"}", kBrace + "$A:\"ctx\"}", "{$A:\"ctx\"}", kBraceChanged, 0},
      {"{HOST.NAME}", kBrace + "HOST.NAME}", "{HOST.NAME}", kBraceChanged, 0},
      {"{?last(/h/k)}", kBrace + "?last(/h/k)}", "{?last(/h/k)}", kBraceChanged, 0},
      {"{#IFNAME}", kBrace + "#IFNAME}", "{#IFNAME}", kBraceChanged, 0},
      {"{{ITEM.VALUE}.regsub(\"a\",\"b\")}", kBrace + kBrace + "ITEM.VALUE}.regsub(\"a\",\"b\")}",
       "{{ITEM.VALUE}.regsub(\"a\",\"b\")}", kBraceChanged, 0},
      {"{12345}", kBrace + "12345}", "{12345}", kBraceChanged, 0},
      {"a{b", "a" + kBrace + "b", "a{b", kBraceChanged, 0},
      // A closing brace opens nothing; nor does '$' alone.
      {"a}b $1 $SNMP", "a}b $1 $SNMP", "a}b $1 $SNMP", 0, 0},
      // Tab, LF and CR stay; every other control character and DEL become
      // their symbols, in both kinds of field.
      {"one\ttwo\nthree\r", "one\ttwo\nthree\r", "one\ttwo\nthree\r", 0, 0},
      {std::string("dup\0a", 5),
       "dup\xe2\x90\x80"
       "a",
       "dup\xe2\x90\x80"
       "a",
       kControlChanged, kControlChanged},
      {"\x01\x08\x0b\x0c\x0e\x1b\x1f\x7f",
       "\xe2\x90\x81\xe2\x90\x88\xe2\x90\x8b\xe2\x90\x8c\xe2\x90\x8e\xe2\x90\x9b\xe2\x90\x9f\xe2"
       "\x90\xa1",
       "\xe2\x90\x81\xe2\x90\x88\xe2\x90\x8b\xe2\x90\x8c\xe2\x90\x8e\xe2\x90\x9b\xe2\x90\x9f\xe2"
       "\x90\xa1",
       kControlChanged, kControlChanged},
      {std::string("{\0}", 3), kBrace + "\xe2\x90\x80}", "{\xe2\x90\x80}",
       kBraceChanged | kControlChanged, kControlChanged},
      // Characters of more than one byte stay, whatever their bytes.
      {"caf\xc3\xa9 \xf0\x9f\x94\xa5 \xef\xbd\x9b", "caf\xc3\xa9 \xf0\x9f\x94\xa5 \xef\xbd\x9b",
       "caf\xc3\xa9 \xf0\x9f\x94\xa5 \xef\xbd\x9b", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(safeText(c.text, Field::Macros), c.macros);
    EXPECT_EQ(safeText(c.text, Field::Plain), c.plain);
    EXPECT_EQ(unsafeParts(c.text, Field::Macros), c.macroChanges);
    EXPECT_EQ(unsafeParts(c.text, Field::Plain), c.plainChanges);
    // A text keeps its length in characters, so cutting it before or after
    // gives the same text.
    EXPECT_EQ(base::charCount(c.macros), base::charCount(c.text));
    EXPECT_EQ(safeText(c.macros, Field::Macros), c.macros);
    EXPECT_EQ(c.macros.find('{'), std::string::npos);
  }
}

TEST(ZabbixSafeText, AViewOfTheTextUnlessItChanges) {
  std::deque<std::string> store;
  unsigned changes = 0;
  const std::string plain = "Leeds";
  const std::string_view same = safeIn(plain, Field::Macros, store, changes);
  EXPECT_EQ(same.data(), plain.data());
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(changes, 0u);
  const std::string macro = "{$X}";
  EXPECT_EQ(safeIn(macro, Field::Plain, store, changes), macro);
  EXPECT_EQ(changes, 0u);
  EXPECT_EQ(safeIn(macro, Field::Macros, store, changes), kBrace + "$X}");
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(changes, kBraceChanged);
  EXPECT_EQ(safeIn(std::string("a\0", 2), Field::Plain, store, changes), "a\xe2\x90\x80");
  EXPECT_EQ(changes, kBraceChanged | kControlChanged);
}

TEST(ZabbixSafeText, Notes) {
  EXPECT_EQ(changeNote("tag \"Owner\"", kBraceChanged),
            "tag \"Owner\": '{' written as '\xef\xbd\x9b' (Zabbix would read a macro)");
  EXPECT_EQ(changeNote("visible name", kControlChanged),
            "visible name: control characters written as their symbols (\xe2\x90\x80 for NUL, at "
            "which Zabbix cuts a text)");
  EXPECT_EQ(changeNote("x", kBraceChanged | kControlChanged),
            "x: '{' written as '\xef\xbd\x9b' (Zabbix would read a macro), control characters "
            "written as their symbols (\xe2\x90\x80 for NUL, at which Zabbix cuts a text)");
}

}  // namespace
