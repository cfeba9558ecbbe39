// The classification of a custom poller's values by Orion's value type and
// unit, and its form by its OID.
#include "zabbix/poller_values.hpp"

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
