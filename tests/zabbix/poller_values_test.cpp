// The classification of a custom poller's values by Orion's value type and
// unit, and its form by its OID.
#include "zabbix/poller_values.hpp"

#include "base/text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using zabbix::pollerValue;

TEST(ZabbixPollerValues, EveryValueTypeOrionWrites) {
  struct Case {
    const char *type, *unit;
    const char* valueType;  // nullptr: not known, listed
    bool perSecond;
    const char* multiplier;
    const char* units;  // what the item is given; "=" the poller's own
  };
  const Case cases[] = {
      {"Counter", "packets", "FLOAT", true, "", "="},
      {"counter", "", "FLOAT", true, "", "="},
      {"Rate", "bytes", "FLOAT", true, "", "="},
      {"Gauge", "Celsius", "FLOAT", false, "", "="},
      {" GAUGE ", "%", "FLOAT", false, "", "="},
      // A Raw Value with a unit is a number, with its unit.
      {"Raw Value", "celsius", "FLOAT", false, "", "="},
      {"Raw Value", "%", "FLOAT", false, "", "="},
      {"raw value", "bps", "FLOAT", false, "", "="},
      // With no unit, or a unit that says text, it may be text: characters.
      {"Raw Value", "", "CHAR", false, "", ""},
      {"Raw Value", "Text", "CHAR", false, "", ""},
      {"Raw Value", "string", "CHAR", false, "", ""},
      {"Enum", "", "UNSIGNED", false, "", ""},
      {"Enumeration", "states", "UNSIGNED", false, "", ""},
      // Timeticks by type or by unit: seconds, shown as an uptime.
      {"TimeTicks", "", "UNSIGNED", false, "0.01", "uptime"},
      {"Raw Value", "timeticks", "UNSIGNED", false, "0.01", "uptime"},
      {"Raw Value", "Ticks", "UNSIGNED", false, "0.01", "uptime"},
      {"Gauge", "timeticks", "UNSIGNED", false, "0.01", "uptime"},
      // A counter of ticks still counts.
      {"Counter", "timeticks", "FLOAT", true, "", "="},
      {"Text", "", "TEXT", false, "", ""},
      {"String", "", "TEXT", false, "", ""},
      {"", "", nullptr, false, "", ""},
      {"Absolute", "", nullptr, false, "", ""},
      {"MAC Address", "", nullptr, false, "", ""},
      {"Raw", "°C", "FLOAT", false, "", "="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " / " + c.unit);
    const auto* v = pollerValue(c.type, c.unit);
    if (c.valueType == nullptr) {
      EXPECT_EQ(v, nullptr);
      continue;
    }
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->valueType, c.valueType);
    EXPECT_EQ(v->perSecond, c.perSecond);
    EXPECT_EQ(v->multiplier, c.multiplier);
    EXPECT_EQ(v->keepUnit, std::string(c.units) == "=");
    if (!v->keepUnit) {
      EXPECT_EQ(v->units, c.units);
    }
    EXPECT_FALSE(v->told.empty());
    // Zabbix keeps no units on text.
    if (v->valueType == "CHAR" || v->valueType == "TEXT") {
      EXPECT_FALSE(v->keepUnit);
    }
  }
}

TEST(ZabbixPollerValues, TheOidTellsAColumnFromAnInstance) {
  struct Case {
    const char* oid;
    bool column;
  };
  const Case cases[] = {
      {"1.3.6.1.4.1.318.1.1.1.2.2.3.0", false},  // a scalar
      {"1.3.6.1.2.1.1.3.0", false},
      {"1.3.6.1.4.1.9.9.13.1.3.1.3", true},   // ciscoEnvMonTemperatureStatusValue
      {"1.3.6.1.4.1.2636.3.1.13.1.8", true},  // jnxOperatingCPU
      {"1.3.6.1.2.1.2.2.1.10", true},         // ifInOctets
      {".1.3.6.1.2.1.2.2.1.10", true},
      {"1.3.6.1.2.1.2.2.1.10.1", false},           // ifInOctets of row 1
      {"1.3.6.1.4.1.9.9.109.1.1.1.1.8.1", false},  // cpmCPUTotal5minRev.1
      {"1.3.6.1.4.1.9.9.13.1.3.1.3.1004", false},  // a row of the temperatures
      {"1.3.6.1.2.1.4.20.1.2.10.0.0.1", false},    // a row indexed by an address
      {"1.3.6.1.2.1.1.3.10", false},               // ends in 0, not in the instance .0
      {"1.3.6.1.2.1.1.0.1", false},
      {"1", false},
      {"1.1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(zabbix::columnOid(c.oid), c.column) << c.oid;
}

}  // namespace

namespace {

TEST(ZabbixPollerValues, TheTargetKindTellsANodeFromAnInterface) {
  using zabbix::PollerTarget;
  struct Case {
    const char* kind;
    std::optional<PollerTarget> target;
  };
  const Case cases[] = {
      {"N", PollerTarget::Node},
      {"Node", PollerTarget::Node},
      {" node ", PollerTarget::Node},
      {"I", PollerTarget::Interface},
      {"INTERFACE", PollerTarget::Interface},
      {"", std::nullopt},
      {"Volume", std::nullopt},
      {"Nodes", std::nullopt},
      {"n\t", PollerTarget::Node},
  };
  for (const auto& c : cases) EXPECT_EQ(zabbix::pollerTargetOf(c.kind), c.target) << c.kind;
}

}  // namespace

namespace {

// Orion's get type against the OID's shape: a scalar, a discovery rule of the
// rows, or listed.
TEST(ZabbixPollerValues, TheGetTypeAndTheOidTellTheForm) {
  using zabbix::PollerForm;
  constexpr const char* kScalar = "1.3.6.1.4.1.318.1.1.1.2.2.3.0";
  constexpr const char* kColumn = "1.3.6.1.4.1.9.9.13.1.3.1.3";
  constexpr const char* kRow = "1.3.6.1.2.1.2.2.1.10.7";
  constexpr const char* kTable = "1.3.6.1.2.1.2.2";  // ifTable itself, not a column
  struct Case {
    const char *getType, *oid;
    PollerForm form;
  };
  const Case cases[] = {
      {"Get", kScalar, PollerForm::Scalar},
      {"Get", kRow, PollerForm::Scalar},
      // A GET of a column without instance finds nothing: its rows are discovered.
      {"Get", kColumn, PollerForm::Table},
      {"GetNext", kColumn, PollerForm::Table},
      {"GetTable", kColumn, PollerForm::Table},
      {"GetSubtree", kColumn, PollerForm::Table},
      {"Get Table", kColumn, PollerForm::Table},
      {"GET_TABLE", kColumn, PollerForm::Table},
      {" gettable ", kColumn, PollerForm::Table},
      {"GetBulk", kColumn, PollerForm::Table},
      // GetNext of an instance reads the object after it: neither a GET nor a walk.
      {"GetNext", kScalar, PollerForm::Listed},
      {"GetNext", kRow, PollerForm::Listed},
      // A walk of what is no column mixes the columns below it.
      {"GetTable", kScalar, PollerForm::Listed},
      {"GetTable", kTable, PollerForm::Listed},
      {"GetSubtree", kRow, PollerForm::Listed},
      // Told from the OID alone, as without the facts.
      {"", kColumn, PollerForm::Table},
      {"  ", kScalar, PollerForm::Scalar},
      {"Set", kScalar, PollerForm::Listed},
      {"Getx", kColumn, PollerForm::Listed},
      {"Inform", kColumn, PollerForm::Listed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.getType) + " on " + c.oid);
    const auto f = zabbix::pollerForm(c.getType, c.oid);
    EXPECT_EQ(f.form, c.form);
    EXPECT_FALSE(f.told.empty());
    // The told text names the get type Orion gave, or says it is empty.
    const std::string_view given = base::trimAsciiSpace(c.getType);
    if (given.empty()) {
      EXPECT_NE(f.told.find("get type is empty"), std::string::npos) << f.told;
    } else {
      EXPECT_NE(f.told.find("\"" + std::string(given) + "\""), std::string::npos) << f.told;
    }
  }
}

TEST(ZabbixPollerValues, TheIntervalInMinutesIsTheDelay) {
  struct Case {
    int64_t minutes;
    const char* delay;
  };
  const Case cases[] = {{10, "10m"}, {1, "1m"},       {5, "5m"},       {0, "5m"},
                        {-3, "5m"},  {1440, "1440m"}, {1441, "1440m"}, {100000, "1440m"}};
  for (const auto& c : cases) EXPECT_EQ(zabbix::pollerDelay(c.minutes), c.delay) << c.minutes;
}

// A threshold that compares a Raw Value with a number makes it a number;
// a unit that says text keeps it text, and no other type changes.
TEST(ZabbixPollerValues, ANumericThresholdMakesARawValueANumber) {
  struct Case {
    const char *type, *unit, *without, *with;
  };
  const Case cases[] = {
      {"Raw Value", "", "CHAR", "FLOAT"},   {"Raw Value", "text", "CHAR", "CHAR"},
      {"Raw Value", "%", "FLOAT", "FLOAT"}, {"Text", "", "TEXT", "TEXT"},
      {"Enum", "", "UNSIGNED", "UNSIGNED"}, {"TimeTicks", "", "UNSIGNED", "UNSIGNED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " / " + c.unit);
    ASSERT_NE(pollerValue(c.type, c.unit, false), nullptr);
    ASSERT_NE(pollerValue(c.type, c.unit, true), nullptr);
    EXPECT_EQ(pollerValue(c.type, c.unit, false)->valueType, c.without);
    EXPECT_EQ(pollerValue(c.type, c.unit, true)->valueType, c.with);
  }
}

}  // namespace
